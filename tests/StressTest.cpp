// A learner let loose on the real trainer screen, and a very long training run:
// whatever happens, every output stays finite and within [0, 1], the labels are
// well-formed and tell the truth, and the epoch total counts exactly the epochs
// trained since the last "Reset".
//
// One source for all three programs: GLIMT_OUTPUT_PANEL names the panel type of
// the program this binary is linked with, and PanelReader reads that panel back.

#include "Glimt_7to1.h"
#include "Glimt_7to7.h"
#include "Glimt_7to10.h"
#include "ScreenFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

namespace
{
    using Panel = GLIMT_OUTPUT_PANEL;

    bool isDecimalDigits (const juce::String& text)
    {
        return text.isNotEmpty() && text.containsOnly ("0123456789");
    }

    // Fixed-point with exactly six decimals, as %f writes a finite value.
    bool isSixDecimals (const juce::String& text)
    {
        const auto point = text.indexOfChar ('.');
        return point > 0
            && isDecimalDigits (text.substring (0, point))
            && text.length() == point + 7
            && isDecimalDigits (text.substring (point + 1));
    }

    bool isUnitValue (double value)
    {
        return std::isfinite (value) && value >= 0.0 && value <= 1.0;
    }

    std::string describe (const std::vector<double>& values)
    {
        std::ostringstream text;
        text.precision (17);

        for (auto v : values)
            text << v << ' ';

        return text.str();
    }

    //==========================================================================
    // What each program's panel shows, checked against the network's answer:
    // misreading() gives "" when the panel shows exactly `out`, or what is wrong.
    template <typename P> struct PanelReader;

    template <> struct PanelReader<TenOutputPanel>
    {
        static std::string misreading (const TenOutputPanel& panel, const std::vector<double>& out)
        {
            for (std::size_t i = 0; i < panel.output_values.size(); ++i)
                if (panel.output_values[i].getText() != six_decimals (out[i]))
                    return "output " + std::to_string (i) + " shows " + panel.output_values[i].getText().toStdString();

            // The first of the largest scores names the digit.
            const auto best = std::max_element (out.begin(), out.end()) - out.begin();

            if (panel.number_value.getText() != juce::String (best))
                return "the digit shows " + panel.number_value.getText().toStdString();

            return {};
        }

        static std::vector<juce::Slider*> draggableOutputs (TenOutputPanel&)   { return {}; }
    };

    template <> struct PanelReader<OneOutputPanel>
    {
        static std::string misreading (const OneOutputPanel& panel, const std::vector<double>& out)
        {
            if (panel.raw_value.getText() != six_decimals (out[0]))
                return "the raw value shows " + panel.raw_value.getText().toStdString();

            const auto digit = panel.number_value.getText();

            if (digit.length() != 1 || ! isDecimalDigits (digit) || digit.getIntValue() != OneOutputPanel::digit_of (out[0]))
                return "the digit shows " + digit.toStdString();

            return {};
        }

        static std::vector<juce::Slider*> draggableOutputs (OneOutputPanel&)   { return {}; }
    };

    template <> struct PanelReader<SevenSegmentOutputPanel>
    {
        // Holds once the message loop has delivered the sliders' notifications.
        static std::string misreading (const SevenSegmentOutputPanel& panel, const std::vector<double>& out)
        {
            for (std::size_t s = 0; s < panel.output_sliders.size(); ++s)
            {
                const auto& slider = panel.output_sliders[s];

                if (slider.getValue() != out[s])
                    return "output slider " + std::to_string (s) + " holds " + std::to_string (slider.getValue());

                if (slider.findColour (juce::Slider::trackColourId) != segment_colour (out[s]))
                    return "output slider " + std::to_string (s) + " has the colour of another value";
            }

            return {};
        }

        static std::vector<juce::Slider*> draggableOutputs (SevenSegmentOutputPanel& panel)
        {
            std::vector<juce::Slider*> sliders;

            for (auto& slider : panel.output_sliders)
                sliders.push_back (&slider);

            return sliders;
        }
    };

    //==========================================================================
    // An epochs text and the number of epochs it trains: small counts only, so
    // that a hundred thousand events still run in seconds.
    struct EpochsText { juce::String text; int epochs; };

    const EpochsText epochsTexts[] = {
        { "1", 1 }, { "2", 2 }, { "10", 10 }, { " 3", 3 }, { "007", 7 }, { "4abc", 4 }, { "+2", 2 }, { "1.9", 1 },
        { "", 0 }, { "0", 0 }, { "-0", 0 }, { "-5", 0 }, { "  ", 0 }, { "abc", 0 }, { "+", 0 }, { "+-3", 0 },
        { "0x10", 0 }, { "- 4", 0 }, { "-2147483648", 0 }, { "-99999999999", 0 },
        { juce::String::fromUTF8 ("\xd9\xa3"), 0 },          // Arabic-Indic three
        { juce::String::fromUTF8 ("\xef\xbc\x95"), 0 },      // full-width five
    };

    int environmentNumber (const char* name, int fallback)
    {
        const auto* value = std::getenv (name);
        return value != nullptr ? juce::String (value).getIntValue() : fallback;
    }

    //==========================================================================
    class Stress : public ScreenTest
    {
    protected:
        Panel& panel()    { return dynamic_cast<Panel&> (*screen.output_panel); }

        // Delivers the notifications that clicks and output sliders post. The
        // posted no-op keeps the loop from sleeping when nothing else is pending.
        static void deliverMessages()
        {
            juce::MessageManager::callAsync ([] {});
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
        }

        std::vector<double> segmentValues() const
        {
            std::vector<double> values;

            for (const auto& slider : screen.segment_sliders)
                values.push_back (slider.getValue());

            return values;
        }

        // Types text into the epochs editor key by key, over a selection of all it held.
        void typeEpochs (const juce::String& text)
        {
            screen.epochs_editor.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
            screen.epochs_editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));

            for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
                screen.epochs_editor.keyPressed (juce::KeyPress (0, juce::ModifierKeys(), *c));
        }

        // "Train some more", with the network replayed on a copy: the click must
        // train exactly `epochs` epochs of the same network and show the mean
        // error of the last one. Returns what went wrong, or "".
        std::string clickTrain (int epochs)
        {
            auto replay = *screen.ann;
            double error = 0.0;

            for (int epoch = 0; epoch < epochs; ++epoch)
            {
                error = 0.0;

                for (std::size_t digit = 0; digit < digit_segments.size(); ++digit)
                    error = error + replay.train (digit_segments[digit].data(), program_variant().training_targets[digit].data());
            }

            screen.train_button.triggerClick();
            deliverMessages();

            for (std::size_t layer = 1; layer < replay.neurons.size(); ++layer)
                for (std::size_t n = 0; n < replay.neurons[layer].size(); ++n)
                    if (replay.neurons[layer][n].weights != screen.ann->neurons[layer][n].weights)
                        return "the network was not trained " + std::to_string (epochs) + " epochs";

            if (epochs > 0)
            {
                expectedError = six_decimals (error / 10.0);
                epochsTrained += epochs;
            }

            return {};
        }

        // Everything the screen shows, against what the test knows.
        std::string problem()
        {
            if (screen.epochs_so_far != epochsTrained || screen.epochs_so_far_value.getText() != juce::String (epochsTrained))
                return "the total shows " + screen.epochs_so_far_value.getText().toStdString()
                     + " after " + std::to_string (epochsTrained) + " epochs";

            const auto error = screen.error_value.getText();

            if (error != expectedError || ! (error == "---" || isSixDecimals (error)))
                return "the error shows '" + error.toStdString() + "', not '" + expectedError.toStdString() + "'";

            if (segmentValues() != segmentsSet)
                return "the segment sliders hold " + describe (segmentValues());

            for (const auto& layer : screen.ann->neurons)
                for (const auto& neuron : layer)
                    for (auto w : neuron.weights)
                        if (! std::isfinite (w))
                            return "a weight is " + std::to_string (w);

            const auto out = screen.ann->run (segmentValues());

            if (! std::all_of (out.begin(), out.end(), isUnitValue))
                return "the outputs are " + describe (out);

            return PanelReader<Panel>::misreading (panel(), out);
        }

        // The network after `epochs` more epochs of one run from `start`; the
        // last epoch's mean error becomes the one expected on the screen.
        MultiLayerPerceptron replay (MultiLayerPerceptron start, int epochs)
        {
            double error = 0.0;

            for (int epoch = 0; epoch < epochs; ++epoch)
            {
                error = 0.0;

                for (std::size_t digit = 0; digit < digit_segments.size(); ++digit)
                    error = error + start.train (digit_segments[digit].data(), program_variant().training_targets[digit].data());
            }

            if (epochs > 0)
                expectedError = six_decimals (error / 10.0);

            epochsTrained += epochs;
            return start;
        }

        static std::string weightsDiffer (const MultiLayerPerceptron& actual, const MultiLayerPerceptron& expected)
        {
            for (std::size_t layer = 1; layer < expected.neurons.size(); ++layer)
                for (std::size_t n = 0; n < expected.neurons[layer].size(); ++n)
                    if (actual.neurons[layer][n].weights != expected.neurons[layer][n].weights)
                        return "layer " + std::to_string (layer) + " neuron " + std::to_string (n) + " differs from one run";

            return {};
        }

        std::vector<double> segmentsSet = std::vector<double> (segment_count, 0.0);
        juce::String expectedError = "---";
        std::int64_t epochsTrained = 0;
    };

    using RandomEvents = Stress;
    using LongTraining = Stress;
}

// Replay a failure with GLIMT_STRESS_SEED set to the seed it printed; under the
// sanitizers GLIMT_STRESS_EVENTS runs fewer events.
TEST_F (RandomEvents, NeverShowAnythingButTheTruth)
{
    const auto seed = static_cast<unsigned int> (environmentNumber ("GLIMT_STRESS_SEED", 20261217));
    const auto events = environmentNumber ("GLIMT_STRESS_EVENTS", 100000);
    std::mt19937 random (seed);

    auto chance = [&random] (int n) { return static_cast<int> (random() % static_cast<unsigned int> (n)); };
    auto unitValue = [&] {
        // The ends of the range, where a slider stops, as often as the inside.
        switch (chance (4))
        {
            case 0:  return 0.0;
            case 1:  return 1.0;
            default: return std::uniform_real_distribution<double> (0.0, 1.0) (random);
        }
    };

    const auto outputs = PanelReader<Panel>::draggableOutputs (panel());
    juce::String epochsText = "10"; // the editor's text at start
    auto epochsTyped = 10;
    deliverMessages();

    for (int event = 0; event < events; ++event)
    {
        std::string what, problemFound;
        const auto kind = chance (100);

        if (kind < 40 || (kind >= 90 && outputs.empty()))
        {
            const auto segment = static_cast<std::size_t> (chance (segment_count));
            const auto value = unitValue();
            what = "segment " + std::to_string (segment) + " set to " + std::to_string (value);
            screen.segment_sliders[segment].setValue (value, juce::sendNotificationSync);
            segmentsSet[segment] = value;
        }
        else if (kind < 60)
        {
            what = "train " + std::to_string (epochsTyped);
            problemFound = clickTrain (epochsTyped);
        }
        else if (kind < 65)
        {
            what = "reset";
            screen.reset_button.triggerClick();
            expectedError = "---";
            epochsTrained = 0;
        }
        else if (kind < 90)
        {
            const auto& typed = epochsTexts[static_cast<std::size_t> (chance (static_cast<int> (std::size (epochsTexts))))];
            what = "epochs text '" + typed.text.toStdString() + "'";

            if (chance (2) == 0)
                typeEpochs (typed.text);
            else
                screen.epochs_editor.setText (typed.text);

            epochsText = typed.text;
            epochsTyped = typed.epochs;
        }
        else
        {
            auto* slider = outputs[static_cast<std::size_t> (chance (static_cast<int> (outputs.size())))];
            const auto value = unitValue();
            what = "output slider dragged to " + std::to_string (value);
            slider->setValue (value, juce::sendNotificationSync);
        }

        // As between any two things a learner does, the message loop runs.
        deliverMessages();

        if (problemFound.empty() && screen.epochs_editor.getText() != epochsText)
            problemFound = "the editor holds '" + screen.epochs_editor.getText().toStdString() + "'";

        if (problemFound.empty())
            problemFound = problem();

        ASSERT_EQ (problemFound, "") << "seed " << seed << ", event " << event << " (" << what << ")";
    }
}

TEST_F (LongTraining, AMillionEpochsLeaveEveryWeightFiniteAndTheLabelsWellFormed)
{
    deliverMessages();
    const auto start = *screen.ann;
    train ("1000000");
    deliverMessages();

    // Trained beside the message loop, exactly as in one run.
    EXPECT_EQ (weightsDiffer (*screen.ann, replay (start, 1000000)), "");

    const auto error = screen.error_value.getText();
    ASSERT_TRUE (isSixDecimals (error)) << error;
    EXPECT_LE (error.getDoubleValue(), 1.0);

    // Every training input, and the extremes in between, read back from the panel.
    for (std::size_t digit = 0; digit <= digit_segments.size(); ++digit)
    {
        for (std::size_t s = 0; s < segment_count; ++s)
        {
            segmentsSet[s] = digit < digit_segments.size() ? digit_segments[digit][s] : 0.5;
            screen.segment_sliders[s].setValue (segmentsSet[s], juce::sendNotificationSync);
        }

        deliverMessages();
        EXPECT_EQ (problem(), "") << "digit " << digit;
    }
}

// A learner drags the segments about while long runs go on, and stops one or
// starts again midway: each run trains the network exactly as one run of the
// epochs it got to, and the screen tells the truth throughout.
TEST_F (LongTraining, SegmentMovesStopAndResetDuringLongRunsKeepEachRunExactlyAsOneRun)
{
    std::mt19937 random (20261218);
    deliverMessages();

    for (int round = 0; round < 4; ++round)
    {
        const auto start = *screen.ann;
        const auto totalBefore = screen.epochs_so_far;
        screen.epochs_editor.setText ("100000000");
        screen.train_button.triggerClick();
        deliverMessages(); // the click arrives through the message loop
        ASSERT_TRUE (screen.is_training()) << "round " << round;

        for (int move = 0; move < 2000; ++move)
        {
            const auto segment = static_cast<std::size_t> (random() % segment_count);
            const auto value = std::uniform_real_distribution<double> (0.0, 1.0) (random);
            screen.segment_sliders[segment].setValue (value, juce::sendNotificationSync);
            segmentsSet[segment] = value;

            if (move % 100 == 0)
                deliverMessages();
        }

        ASSERT_TRUE (screen.is_training()) << "round " << round;

        if (round % 2 == 0)
        {
            EXPECT_TRUE (screen.stop_training());
            const auto trained = screen.epochs_so_far - totalBefore;
            EXPECT_GT (trained, 0);
            EXPECT_EQ (weightsDiffer (*screen.ann, replay (start, trained)), "") << "round " << round;
        }
        else
        {
            screen.reset_button.triggerClick();
            deliverMessages();
            EXPECT_FALSE (screen.is_training());
            expectedError = "---";
            epochsTrained = 0;
        }

        deliverMessages();
        EXPECT_EQ (problem(), "") << "round " << round;
    }
}
