// The parts of the trainer screen that every program shares, run against the
// profile of the program that this test binary is linked with.

#include "DesignedDisplay.h"
#include "DesignedNetwork.h"
#include "ScreenFixture.h"

#include <algorithm>
#include <chrono>
#include <limits>

using ScreenFrame = ScreenTest;

TEST_F (ScreenFrame, ShowsTheTrainingControlsAtTheirPlaces)
{
    const auto& p = program_variant();

    struct Case { const char* what; juce::Component& widget; juce::String text; juce::Rectangle<int> bounds; };

    const Case cases[] = {
        { "epochs caption",        screen.epochs_caption,        "Epochs to Train:", { 290,  30, 90, 25 } },
        { "epochs editor",         screen.epochs_editor,         "10",               { 380,  30, 90, 25 } },
        { "train button",          screen.train_button,          "Train some more",  { 380,  60, 90, 25 } },
        { "error caption",         screen.error_caption,         "Training Error:",  { 290,  90, 90, 25 } },
        { "error value",           screen.error_value,           "---",              { 380,  90, 90, 25 } },
        { "epochs so far caption", screen.epochs_so_far_caption, "Epochs so far:",   { 290, 120, 90, 25 } },
        { "epochs so far value",   screen.epochs_so_far_value,   "0",                { 380, 120, 90, 25 } },
        { "reset button",          screen.reset_button,          "Reset",            p.reset_bounds },
    };

    for (const auto& c : cases)
    {
        juce::String text;

        if (auto* label = dynamic_cast<juce::Label*> (&c.widget))          text = label->getText();
        else if (auto* editor = dynamic_cast<juce::TextEditor*> (&c.widget)) text = editor->getText();
        else if (auto* button = dynamic_cast<juce::Button*> (&c.widget))    text = button->getButtonText();

        EXPECT_EQ (text, c.text) << c.what;
        EXPECT_EQ (c.widget.getBounds(), c.bounds) << c.what;
        EXPECT_TRUE (c.widget.isVisible()) << c.what;
        EXPECT_EQ (c.widget.getParentComponent(), &screen) << c.what;
    }

    EXPECT_EQ (screen.error_value.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (screen.epochs_so_far_value.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (screen.getWidth(), p.screen_width);
    EXPECT_EQ (screen.getHeight(), p.screen_height);
}

TEST_F (ScreenFrame, KeepsItsSizeAndLayout)
{
    const auto& p = program_variant();

    for (const auto& size : { juce::Point<int> { 300, 250 }, juce::Point<int> { 1200, 900 } })
    {
        screen.setSize (size.x, size.y);

        EXPECT_EQ (screen.getWidth(), p.screen_width);
        EXPECT_EQ (screen.getHeight(), p.screen_height);
        EXPECT_EQ (screen.reset_button.getBounds(), p.reset_bounds);
        EXPECT_EQ (screen.segment_sliders[1].getBounds(), juce::Rectangle<int> (192, 70, 72, 100));
    }
}

TEST_F (ScreenFrame, SetsTheLightFlatColours)
{
    auto& lf = screen.getLookAndFeel();
    const auto light = rgb (230, 230, 230), background = rgb (240, 240, 240);

    const std::pair<int, juce::Colour> cases[] = {
        { juce::Slider::thumbColourId,          rgb (110, 110, 110) },
        { juce::Slider::textBoxOutlineColourId, background },
        { juce::Slider::textBoxTextColourId,    juce::Colours::black },
        { juce::Slider::backgroundColourId,     light },
        { juce::Slider::trackColourId,          light },
        { juce::TextButton::buttonColourId,     light },
        { juce::TextButton::textColourOffId,    juce::Colours::black },
        { juce::TextButton::textColourOnId,     juce::Colours::black },
        { juce::Label::textColourId,            juce::Colours::black },
        { juce::Label::backgroundColourId,      background },
        { juce::TextEditor::textColourId,       juce::Colours::black },
        { juce::TextEditor::backgroundColourId, juce::Colours::white },
    };

    for (const auto& [id, colour] : cases)
    {
        EXPECT_EQ (lf.findColour (id), colour) << "colour id 0x" << std::hex << id;
        EXPECT_EQ (&lf, &juce::LookAndFeel::getDefaultLookAndFeel());
    }
}

// Where "Train some more" fits on one line, as in Liberation Sans, the face the
// programs are designed with, the button looks exactly as JUCE's own: the
// button keeps its text on one line only where JUCE's would wrap it.
TEST_F (ScreenFrame, DrawsTrainSomeMoreAsJuceDoesWhereItFits)
{
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    look.setDefaultSansSerifTypefaceName ("Liberation Sans");
    ASSERT_TRUE (juce::Font::findAllTypefaceNames().contains ("Liberation Sans"));

    juce::TextButton stock;
    stock.setButtonText ("Train some more");
    stock.setBounds (screen.train_button.getBounds());

    for (const bool down : { false, true })
    {
        stock.setState (down ? juce::Button::buttonDown : juce::Button::buttonNormal);
        screen.train_button.setState (stock.getState());
        const auto ours = screen.train_button.createComponentSnapshot (screen.train_button.getLocalBounds());
        const auto theirs = stock.createComponentSnapshot (stock.getLocalBounds());

        int differing = 0;
        for (int y = 0; y < ours.getHeight(); ++y)
            for (int x = 0; x < ours.getWidth(); ++x)
                differing += ours.getPixelAt (x, y) != theirs.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << (down ? "pressed" : "not pressed");
    }

    screen.train_button.setState (juce::Button::buttonNormal);
    look.setDefaultSansSerifTypefaceName ({});
}

//==============================================================================
using SegmentPanel = ScreenTest;

TEST (SegmentColour, RunsFromLightGreyToRed)
{
    struct Case { double value; int r, g, b; };

    const Case cases[] = {
        // red 230 + trunc (25 v), green and blue 230 - trunc (230 v)
        { 0.0,  230, 230, 230 },
        { 0.1,  232, 207, 207 },
        { 0.25, 236, 173, 173 }, // 25 * 0.25 = 6.25, 230 * 0.25 = 57.5
        { 0.3,  237, 161, 161 },
        { 0.5,  242, 115, 115 },
        { 0.9,  252,  23,  23 },
        { 0.99, 254,   3,   3 }, // 24.75 and 227.7, truncated
        { 1.0,  255,   0,   0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (segment_colour (c.value), rgb (c.r, c.g, c.b)) << "value " << c.value;
}

TEST_F (SegmentPanel, SlidersAreConfiguredAsTheSegmentsOfADisplay)
{
    for (std::size_t s = 0; s < screen.segment_sliders.size(); ++s)
    {
        auto& slider = screen.segment_sliders[s];

        EXPECT_EQ (slider.getBounds(), designed_segments[s].slider) << "segment " << designed_segments[s].letter;
        EXPECT_TRUE (segment_places[s].slider_bounds.contains (segment_places[s].rectangle));
        EXPECT_EQ (slider.getSliderStyle(), segment_places[s].style);
        EXPECT_EQ (slider.getTextBoxPosition(), segment_places[s].text_box);
        EXPECT_FALSE (slider.isTextBoxEditable());
        EXPECT_EQ (slider.getMinimum(), 0.0);
        EXPECT_EQ (slider.getMaximum(), 0.0 + 1.0);
        EXPECT_EQ (slider.getInterval(), 0.0);
        EXPECT_EQ (slider.getValue(), 0.0);
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "0.00");
    }
}

TEST_F (SegmentPanel, PaintsEachSegmentInTheColourOfItsSlider)
{
    auto start = snapshot();
    EXPECT_EQ (start.getPixelAt (5, 5), rgb (240, 240, 240));

    for (const auto& place : segment_places)
        EXPECT_EQ (start.getPixelAt (place.rectangle.getX() + 3, place.rectangle.getY() + 3), rgb (230, 230, 230));

    struct Case { double value; juce::Colour colour; };

    for (const auto& c : { Case { 1.0, rgb (255, 0, 0) }, Case { 0.5, rgb (242, 115, 115) } })
    {
        screen.segment_sliders[1].setValue (c.value, juce::sendNotificationSync);
        auto image = snapshot();

        // Segment b is the rectangle 192, 70, 25 x 100; the slider's own track shares its colour.
        EXPECT_EQ (image.getPixelAt (195, 80), c.colour) << "value " << c.value;
        EXPECT_EQ (image.getPixelAt (195, 165), c.colour) << "value " << c.value;
        EXPECT_EQ (screen.segment_sliders[1].findColour (juce::Slider::trackColourId), c.colour);
        EXPECT_EQ (screen.segment_sliders[1].findColour (juce::Slider::backgroundColourId), c.colour);
        EXPECT_EQ (image.getPixelAt (95, 43), rgb (230, 230, 230)) << "segment a must stay unlit";
    }
}

TEST_F (SegmentPanel, PaintsEverySegmentAtItsDesignedRectangle)
{
    const auto lit = rgb (255, 0, 0), background = rgb (240, 240, 240);

    for (auto& slider : screen.segment_sliders)
        slider.setValue (1.0, juce::sendNotificationSync);

    const auto image = snapshot();

    for (const auto& segment : designed_segments)
        EXPECT_TRUE (paintedExactlyAt (image, segment.rectangle, lit, background)) << "segment " << segment.letter;
}

TEST_F (SegmentPanel, EverySliderMoveRunsTheNetworkOnTheSevenValues)
{
    showDigit (1);
    EXPECT_EQ (screen.ann->values[0], (std::vector<double> { 0, 1, 1, 0, 0, 0, 0 }));

    showDigit (8);
    EXPECT_EQ (screen.ann->values[0], std::vector<double> (7, 1.0));

    screen.segment_sliders[6].setValue (0.25, juce::sendNotificationSync);
    EXPECT_EQ (screen.ann->values[0], (std::vector<double> { 1, 1, 1, 1, 1, 1, 0.25 }));
}

//==============================================================================
using Training = ScreenTest;

TEST_F (Training, EachClickTrainsTheSameNetworkFurther)
{
    train ("10");
    EXPECT_EQ (screen.epochs_so_far_value.getText(), "10");

    const auto firstError = screen.error_value.getText();
    EXPECT_EQ (firstError.length(), 8) << firstError;
    EXPECT_TRUE (firstError.startsWith ("0.")) << firstError;
    EXPECT_TRUE (firstError.substring (2).containsOnly ("0123456789")) << firstError;

    train ("10");
    EXPECT_EQ (screen.epochs_so_far_value.getText(), "20");
    EXPECT_LT (screen.error_value.getText().getDoubleValue(), firstError.getDoubleValue());
}

TEST (ErrorInWords, NeverSoundsLikeZeroWhereTheLabelsSixDecimalsWould)
{
    struct Case { double error; const char* shown; const char* said; };

    const Case cases[] = {
        { 0.213457,  "0.213457", "0.213457" },   // said as shown where six decimals give two digits
        { 0.00001,   "0.000010", "0.000010" },
        { 0.0000025, "0.000003", "0.0000025" },  // %f rounds 2.5000000000000002e-06 up
        { 2.5e-7,    "0.000000", "0.00000025" },
        { 9.96e-7,   "0.000001", "0.00000100" },
        { 1.234e-11, "0.000000", "0.000000000012" },
        { 1e-13,     "0.000000", "below 0.000000000001" },
        { 0.0,       "0.000000", "0.000000" },   // zero only where it is
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (six_decimals (c.error), c.shown) << c.error;
        EXPECT_EQ (error_in_words (c.error), c.said) << c.error;
    }

    // Across the range a training reaches, what is said is the error to within
    // its second significant digit, or says that it is below the smallest said.
    for (double error = 0.5; error > 1e-14; error *= 0.83)
    {
        const auto said = error_in_words (error);

        if (said.startsWith ("below "))
            EXPECT_LT (error, said.substring (6).getDoubleValue()) << said;
        else
            EXPECT_NEAR (said.getDoubleValue(), error, std::max (error * 0.05, 5e-7)) << said;
    }
}

TEST_F (Training, ShowsTheMeanErrorOfTheLastEpochAlone)
{
    // Replay the last of three epochs on a copy of the network.
    train ("2");
    auto copy = *screen.ann;
    double expected = 0.0;

    for (std::size_t digit = 0; digit < 10; ++digit)
        expected = expected + copy.bp ({ digit_segments[digit].begin(), digit_segments[digit].end() },
                                       program_variant().training_targets[digit]);

    train ("1");
    EXPECT_EQ (screen.error_value.getText(), six_decimals (expected / 10.0));
    EXPECT_EQ (screen.epochs_so_far_value.getText(), "3");
}

TEST_F (Training, TrainsOnTheTenDigitsAsADisplayShowsThem)
{
    // Two epochs replayed on a copy of the network, from the digits as designed.
    auto replay = *screen.ann;
    train ("2");

    for (int epoch = 0; epoch < 2; ++epoch)
        for (std::size_t digit = 0; digit < 10; ++digit)
            replay.bp (designed_pattern (digit), program_variant().training_targets[digit]);

    for (std::size_t layer = 1; layer < replay.neurons.size(); ++layer)
        for (std::size_t n = 0; n < replay.neurons[layer].size(); ++n)
            EXPECT_EQ (screen.ann->neurons[layer][n].weights, replay.neurons[layer][n].weights)
                << "layer " << layer << " neuron " << n;
}

TEST_F (Training, TrainsTheDesignedNetworkBitForBit)
{
    // The network the program is designed with, started from the same weights
    // (the same seed draws them in the same order), learns beside the screen's
    // through its own training step, on the design's digits and targets.
    const auto design = designed_network (program_variant().name.toStdString());
    constexpr unsigned int seed = 4711;

    std::srand (seed);
    screen.reset_ann();
    std::srand (seed);
    MultiLayerPerceptron designed (design.layer_sizes, designed_bias, designed_learning_rate);

    // Both answer every digit alike, the screen as its sliders show the digit.
    const auto expectTheSameAnswers = [&] (const char* when)
    {
        for (std::size_t digit = 0; digit < 10; ++digit)
        {
            showDigit (digit);
            EXPECT_EQ (screen.ann->values.back(), designed.run (designed_pattern (digit))) << when << ", digit " << digit;
        }
    };

    expectTheSameAnswers ("untrained");

    train ("1");
    double error = 0.0;

    for (std::size_t digit = 0; digit < 10; ++digit)
        error = error + designed.bp (designed_pattern (digit), design.targets[digit]);

    EXPECT_EQ (screen.error_value.getText(), six_decimals (error / 10.0));
    expectTheSameAnswers ("after one epoch");

    ASSERT_EQ (screen.ann->neurons.size(), designed.neurons.size());

    for (std::size_t layer = 1; layer < designed.neurons.size(); ++layer)
    {
        ASSERT_EQ (screen.ann->neurons[layer].size(), designed.neurons[layer].size()) << "layer " << layer;

        for (std::size_t n = 0; n < designed.neurons[layer].size(); ++n)
            EXPECT_EQ (screen.ann->neurons[layer][n].weights, designed.neurons[layer][n].weights)
                << "layer " << layer << " neuron " << n;
    }
}

TEST_F (Training, ReadsTheEpochCountLikeAtoi)
{
    struct Case { juce::String text; int epochs; };

    // Other scripts' digits are not digits here: only 0 to 9 count.
    const auto arabicIndicThree = juce::String::fromUTF8 ("\xd9\xa3");
    const auto fullWidthFive = juce::String::fromUTF8 ("\xef\xbc\x95");

    const Case cases[] = {
        { " 25", 25 }, { "12abc", 12 }, { "3.7", 3 }, { "+4", 4 }, { "\t7", 7 }, { "007", 7 },
        { "abc", 0 }, { "", 0 }, { "  ", 0 }, { "-5", 0 }, { "-0", 0 }, { "+", 0 }, { "+-3", 0 }, { "0x10", 0 },
        { "000000000000000000000000012", 12 }, { " +6 ", 6 }, { "1e3", 1 }, { "-00", 0 }, { "- 5", 0 }, { "+ 5", 0 },
        { "-2147483648", 0 }, { "-99999999999", 0 }, // far below zero still trains nothing
        { arabicIndicThree, 0 }, { arabicIndicThree + "7", 0 }, { "7" + arabicIndicThree, 7 },
        { fullWidthFive, 0 }, { juce::String::fromUTF8 ("\xc2\xb2"), 0 }, // superscript two
    };

    for (const auto& c : cases)
    {
        screen.reset_ann();
        const auto weightsBefore = screen.ann->neurons[1][0].weights;

        train (c.text);

        EXPECT_EQ (screen.epochs_so_far_value.getText(), juce::String (c.epochs)) << '"' << c.text << '"';
        EXPECT_EQ (screen.epochs_so_far, c.epochs) << '"' << c.text << '"';
        EXPECT_EQ (screen.epochs_editor.getText(), c.text);

        if (c.epochs == 0)
        {
            EXPECT_EQ (screen.ann->neurons[1][0].weights, weightsBefore) << '"' << c.text << '"';
            EXPECT_EQ (screen.error_value.getText(), "---") << '"' << c.text << '"';
        }
    }
}

namespace
{
    // The screen's network after `epochs` epochs from `start` in one run, and
    // the mean error of the last, as the label shows it.
    struct OneRun
    {
        MultiLayerPerceptron network;
        juce::String error = "---";

        OneRun (const MultiLayerPerceptron& start, int epochs)
            : network (start)
        {
            double sum = 0.0;

            for (int epoch = 0; epoch < epochs; ++epoch)
            {
                sum = 0.0;

                for (std::size_t digit = 0; digit < 10; ++digit)
                    sum = sum + network.bp (designed_pattern (digit), program_variant().training_targets[digit]);
            }

            if (epochs > 0)
                error = six_decimals (sum / 10.0);
        }
    };

    ::testing::AssertionResult sameWeights (const MultiLayerPerceptron& actual, const MultiLayerPerceptron& expected)
    {
        for (std::size_t layer = 1; layer < expected.neurons.size(); ++layer)
            for (std::size_t n = 0; n < expected.neurons[layer].size(); ++n)
                if (actual.neurons[layer][n].weights != expected.neurons[layer][n].weights)
                    return ::testing::AssertionFailure() << "layer " << layer << " neuron " << n << " differs";

        return ::testing::AssertionSuccess();
    }

    // Paced so that every run is long: judged after the first few epochs, and
    // its total shown at every turn of the message loop.
    const TrainingPace everyRunIsLong { {}, {}, {} };

    // A count no test waits for: the run goes on until it is ended.
    const juce::String endless = "2000000000";
}

TEST_F (Training, ALongRunGoesOnBesideTheMessageLoopAndEndsExactlyAsOneRun)
{
    screen.training_pace = everyRunIsLong;
    showDigit (3);
    const auto errorBefore = screen.error_value.getText();
    constexpr int epochs = 100000;
    OneRun replay (*screen.ann, epochs);

    screen.epochs_editor.setText (juce::String (epochs));
    screen.buttonClicked (&screen.train_button);
    ASSERT_TRUE (screen.is_training());

    // Meanwhile the total climbs; the error waits for the end.
    std::vector<int> totals;

    while (screen.is_training())
    {
        totals.push_back (screen.epochs_so_far_value.getText().getIntValue());
        EXPECT_EQ (screen.error_value.getText(), errorBefore);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    EXPECT_TRUE (std::is_sorted (totals.begin(), totals.end()));
    EXPECT_GT (totals.front(), 0);
    EXPECT_LT (totals.back(), epochs);
    totals.erase (std::unique (totals.begin(), totals.end()), totals.end());
    EXPECT_GE (totals.size(), 3u) << "the total must climb as the run goes on";

    EXPECT_EQ (screen.epochs_so_far_value.getText(), juce::String (epochs));
    EXPECT_EQ (screen.error_value.getText(), replay.error);
    EXPECT_EQ (screen.ann->values.back(), replay.network.run (designed_pattern (3)))
        << "the answer of the trained network";
    EXPECT_TRUE (sameWeights (*screen.ann, replay.network));

    // A click during a run leaves it to go on alone.
    screen.epochs_editor.setText (endless);
    screen.buttonClicked (&screen.train_button);
    ASSERT_TRUE (screen.is_training());
    screen.epochs_editor.setText ("1");
    screen.buttonClicked (&screen.train_button);
    EXPECT_TRUE (screen.is_training());
    EXPECT_TRUE (screen.stop_training());
    EXPECT_FALSE (screen.stop_training()) << "nothing left to stop";
}

TEST_F (Training, SegmentMovesDuringALongRunAreAnsweredAndTheRunEndsExactlyAsOneRun)
{
    screen.training_pace = everyRunIsLong;
    const auto start = *screen.ann;
    screen.epochs_editor.setText (endless);
    screen.buttonClicked (&screen.train_button);
    ASSERT_TRUE (screen.is_training());

    // Every move runs the network on the new segments while the run goes on;
    // each recognition pass writes the values that a training step works on.
    for (int move = 0; move < 300; ++move)
    {
        showDigit (static_cast<std::size_t> (move % 10));
        ASSERT_TRUE (screen.is_training()) << "a move waited for the run to end";
    }

    showDigit (8);
    const auto answerDuringTheRun = screen.answer();
    EXPECT_TRUE (screen.stop_training());

    const auto trained = screen.epochs_so_far;
    EXPECT_GT (trained, 0);
    EXPECT_EQ (screen.epochs_so_far_value.getText(), juce::String (trained));

    OneRun replay (start, trained);
    EXPECT_EQ (screen.error_value.getText(), replay.error);
    EXPECT_TRUE (sameWeights (*screen.ann, replay.network));
    EXPECT_EQ (screen.ann->values.back(), replay.network.run (designed_pattern (8))) << "the answer after the run";
    EXPECT_FALSE (answerDuringTheRun.isEmpty());
}

TEST_F (Training, ResetDuringALongRunEndsItAndStartsAFreshNetwork)
{
    screen.training_pace = everyRunIsLong;
    screen.epochs_editor.setText (endless);
    screen.buttonClicked (&screen.train_button);
    ASSERT_TRUE (screen.is_training());

    const auto first = screen.epochs_so_far;
    while (screen.epochs_so_far <= first)
        runMessageLoop();

    // The network that "Reset" makes is the one the same seed makes.
    constexpr unsigned int seed = 99;
    std::srand (seed);
    screen.buttonClicked (&screen.reset_button);
    std::srand (seed);
    const MultiLayerPerceptron fresh (program_variant().layer_sizes, 1.0, 0.5);

    EXPECT_FALSE (screen.is_training());
    EXPECT_EQ (screen.epochs_so_far, 0);
    EXPECT_EQ (screen.epochs_so_far_value.getText(), "0");
    EXPECT_EQ (screen.error_value.getText(), "---");
    EXPECT_TRUE (sameWeights (*screen.ann, fresh));

    // Nothing of the old run trains the new network, or counts.
    runMessageLoop();
    EXPECT_TRUE (sameWeights (*screen.ann, fresh));
    EXPECT_EQ (screen.epochs_so_far_value.getText(), "0");

    train ("1");
    EXPECT_EQ (screen.epochs_so_far_value.getText(), "1");
}

TEST_F (Training, AScreenClosedDuringALongRunEndsTheRunFirst)
{
    // Under the sanitizers, a run that outlived its screen would train a
    // network that is gone; without them, the close would hang or crash.
    for (int round = 0; round < 3; ++round)
    {
        auto other = std::make_unique<MainContentComponent>();
        other->training_pace = everyRunIsLong;
        other->epochs_editor.setText (endless);
        other->buttonClicked (&other->train_button);
        ASSERT_TRUE (other->is_training());

        const auto first = other->epochs_so_far;
        while (other->epochs_so_far <= first)
            runMessageLoop();

        const auto closing = std::chrono::steady_clock::now();
        other.reset();
        EXPECT_LT (std::chrono::duration_cast<std::chrono::seconds> (std::chrono::steady_clock::now() - closing).count(), 5);
    }
}

TEST_F (Training, ARunThatEndsWithinAShortWhileEndsInTheClick)
{
    using std::chrono::milliseconds;
    struct Case { TrainingPace pace; const char* epochs; bool long_run; };

    const Case cases[] = {
        // The designed pace: fifty epochs are well under a second even in a
        // sanitizer build on a busy machine.
        { {}, "50", false },
        // Judged after a first look: a run expected to end within the short
        // while trains on in the click, a longer one goes on beside it.
        { { milliseconds (0), milliseconds (60000), milliseconds (0) }, "2000", false },
        { { milliseconds (0), milliseconds (0), milliseconds (0) }, "2000", true },
    };

    for (const auto& c : cases)
    {
        screen.reset_ann();
        screen.training_pace = c.pace;
        screen.epochs_editor.setText (c.epochs);
        screen.buttonClicked (&screen.train_button);

        EXPECT_EQ (screen.is_training(), c.long_run) << c.epochs;
        EXPECT_EQ (screen.epochs_so_far_value.getText() == c.epochs, ! c.long_run) << c.epochs;
        EXPECT_EQ (screen.error_value.getText() == "---", c.long_run) << c.epochs;
        screen.stop_training();
    }
}

TEST (TrainingJudge, ARunIsLongByTheTimeItIsExpectedToTakeInAll)
{
    using std::chrono::milliseconds;
    const TrainingPace designed;
    struct Case { milliseconds so_far; int trained, asked; bool long_run; };

    const Case cases[] = {
        // A hundred million epochs at a thousand in the first look: some 83
        // minutes in all, though the first look took a twentieth of a second.
        { milliseconds (50), 1000, 100000000, true },
        // 60,000 of a million in 50 ms: 833 ms in all, within the short while.
        { milliseconds (50), 60000, 1000000, false },
        // Exactly the short while is short; a little over it is long.
        { milliseconds (50), 50000, 1000000, false },
        { milliseconds (50), 49999, 1000000, true },
        { milliseconds (500), 1, 2, false },
        { milliseconds (501), 1, 2, true },
        // Slow so far, but nearly done: short. Quick so far, but far to go: long.
        { milliseconds (900), 999, 1000, false },
        { milliseconds (1), 16, 2147483647, true },
        // Done in the first look, however long it took.
        { milliseconds (5000), 10, 10, false },
        // The first look over before an epoch ended: no pace to go by.
        { milliseconds (50), 0, 10, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (is_long_run (c.so_far, c.trained, c.asked, designed), c.long_run)
            << c.so_far.count() << " ms for " << c.trained << " of " << c.asked;

    // The short while is the pace's own.
    TrainingPace patient;
    patient.short_run = std::chrono::minutes (100);
    EXPECT_FALSE (is_long_run (milliseconds (50), 1000, 100000000, patient));
}

TEST_F (Training, ALongRunLeavesTheClickAtOnce)
{
    // At the designed pace, a run of hours is judged long after the first look
    // and goes on beside the window: the click returns long before a short
    // run's second would be up.
    showDigit (0);
    screen.epochs_editor.setText ("100000000");
    const auto clicked = std::chrono::steady_clock::now();
    screen.buttonClicked (&screen.train_button);
    const auto inTheClick = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - clicked);

    EXPECT_TRUE (screen.is_training());
    EXPECT_LT (inTheClick.count(), screen.training_pace.short_run.count()) << "milliseconds in the click";
    screen.stop_training();
}

TEST (EpochCount, SaturatesBeyondThe32BitRange)
{
    constexpr auto max = std::numeric_limits<int>::max();
    constexpr auto min = std::numeric_limits<int>::min();

    struct Case { juce::String text; int count; };

    const Case cases[] = {
        { "2147483647", max },
        { "2147483648", max },
        { "99999999999", max },
        { juce::String::repeatedString ("9", 1000000), max },
        { "-2147483648", min },
        { "-99999999999", min },
        { juce::String::fromUTF8 ("\xd9\xa3"), 0 }, // Arabic-Indic three: not an ASCII digit
        { juce::String::fromUTF8 ("12\xd9\xa3"), 12 },
        // Where 32- and 64-bit arithmetic would wrap, and beyond.
        { "4294967295", max }, { "4294967296", max }, { "4294967298", max },
        { "9223372036854775808", max }, { "18446744073709551617", max },
        { "-2147483649", min }, { "-4294967296", min }, { "-18446744073709551617", min },
        { "+2147483648", max }, { " \t\n\v\f\r2147483648", max },
        { juce::String::repeatedString ("0", 1000) + "2147483647", max },
        { juce::String::repeatedString ("0", 1000) + "42", 42 },
        { "-" + juce::String::repeatedString ("9", 1000000), min },
        { juce::String::repeatedString ("9", 1000000) + "abc", max },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parse_epoch_count (c.text), c.count) << c.text.substring (0, 20);
}

TEST_F (Training, AZeroOrNegativeCountKeepsTheLastErrorAndTheTotal)
{
    train ("3");
    const auto error = screen.error_value.getText();

    for (const char* text : { "0", "-7", "nothing" })
    {
        train (text);
        EXPECT_EQ (screen.error_value.getText(), error) << text;
        EXPECT_EQ (screen.epochs_so_far_value.getText(), "3") << text;
    }
}

TEST_F (Training, TheEpochTotalSaturatesInsteadOfWrapping)
{
    constexpr auto max = std::numeric_limits<int>::max();

    // A total at the top stands for "2147483647" clicked once already (that
    // many epochs would take hours to train here); the next click must not wrap.
    struct Case { int total; const char* text; };

    const Case cases[] = {
        { max - 5, "10" }, { max - 1, "1" }, { max, "1" }, { max, "7" }, { max, "0" }, { max, "-3" }, { max, "x" },
    };

    for (const auto& c : cases)
    {
        screen.epochs_so_far = c.total;
        train (c.text);

        EXPECT_EQ (screen.epochs_so_far, max) << c.total << " + " << c.text;
        EXPECT_EQ (screen.epochs_so_far_value.getText(), "2147483647") << c.total << " + " << c.text;
    }
}

TEST_F (Training, TypingInTheEditorChangesNothingElse)
{
    const auto out = screen.ann->values.back();
    screen.epochs_editor.setText ("500", true);
    screen.epochs_editor.insertTextAtCaret ("0");

    EXPECT_EQ (screen.epochs_so_far_value.getText(), "0");
    EXPECT_EQ (screen.error_value.getText(), "---");
    EXPECT_EQ (screen.ann->values.back(), out);
}

TEST_F (Training, ResetStartsAgainFromAFreshNetworkAndKeepsTheSegments)
{
    showDigit (4);
    train ("20");
    screen.epochs_editor.setText ("33");
    const auto outBefore = screen.ann->values.back();

    screen.buttonClicked (&screen.reset_button);

    EXPECT_EQ (screen.error_value.getText(), "---");
    EXPECT_EQ (screen.epochs_so_far_value.getText(), "0");
    EXPECT_EQ (screen.epochs_so_far, 0);
    EXPECT_EQ (screen.epochs_editor.getText(), "33");
    EXPECT_EQ (screen.segment_sliders[5].getValue(), 1.0);
    EXPECT_EQ (screen.segment_sliders[0].getValue(), 0.0);
    EXPECT_EQ (screen.segment_sliders[5].findColour (juce::Slider::trackColourId), rgb (255, 0, 0));
    EXPECT_NE (screen.ann->values.back(), outBefore) << "the panel must show the new network's answer";
    EXPECT_EQ (screen.ann->values[0], (std::vector<double> { 0, 1, 1, 0, 0, 1, 1 }));

    train ("1");
    EXPECT_EQ (screen.epochs_so_far_value.getText(), "1");
}

//==============================================================================
namespace
{
    // Counts what the screen tells a companion view, and when.
    struct Watcher : TrainerState::Listener
    {
        explicit Watcher (MainContentComponent& s) : screen (s)  { screen.add_listener (*this); }
        ~Watcher() override                                     { screen.remove_listener (*this); }

        void training_progressed() override
        {
            ++progress;

            if (screen.is_training())
                epochsSeenDuringTheRun.push_back (screen.learning_curve().epoch_count());
        }

        void network_replaced() override    { ++replaced; }
        void inputs_changed() override      { ++inputs; answersSeen.push_back (screen.answer()); }

        MainContentComponent& screen;
        int progress = 0, replaced = 0, inputs = 0;
        std::vector<juce::String> answersSeen;
        std::vector<std::int64_t> epochsSeenDuringTheRun;
    };

    // The mean error of each epoch from `start`, replayed on a copy as the
    // screen trains: the ten digits' errors summed, then divided by ten.
    std::vector<double> epochErrors (const MultiLayerPerceptron& start, int epochs)
    {
        auto network = start;
        std::vector<double> errors;

        for (int epoch = 0; epoch < epochs; ++epoch)
        {
            double sum = 0.0;

            for (std::size_t digit = 0; digit < 10; ++digit)
                sum = sum + network.bp (designed_pattern (digit), program_variant().training_targets[digit]);

            errors.push_back (sum / 10.0);
        }

        return errors;
    }
}

TEST_F (Training, TheLearningCurveHoldsEveryEpochsMeanErrorInShortAndLongRuns)
{
    Watcher watcher (screen);
    const auto errors = epochErrors (*screen.ann, 20000);

    train ("30");
    EXPECT_EQ (watcher.progress, 1);

    screen.training_pace = everyRunIsLong;
    train ("19970");
    EXPECT_FALSE (watcher.epochsSeenDuringTheRun.empty()) << "the curve must grow while the run goes on";
    EXPECT_TRUE (std::is_sorted (watcher.epochsSeenDuringTheRun.begin(), watcher.epochsSeenDuringTheRun.end()));

    const auto curve = screen.learning_curve();
    ASSERT_EQ (curve.epoch_count(), 20000);
    EXPECT_EQ (six_decimals (curve.last_error()), screen.error_value.getText()) << "the label's error is the curve's last";

    // Every bin's first and last epoch as the replay had them; in between,
    // within its lowest and highest.
    for (const auto& bin : curve.recorded())
    {
        const auto at = [&] (std::int64_t epoch) { return errors[static_cast<std::size_t> (epoch - 1)]; };
        ASSERT_EQ (bin.first, at (bin.first_epoch)) << "epoch " << bin.first_epoch;
        ASSERT_EQ (bin.last, at (bin.last_epoch)) << "epoch " << bin.last_epoch;

        for (auto epoch = bin.first_epoch; epoch <= bin.last_epoch; ++epoch)
            ASSERT_TRUE (bin.lowest <= at (epoch) && at (epoch) <= bin.highest) << "epoch " << epoch;
    }
}

TEST_F (Training, ResetStartsANewCurveAndKeepsTheLastOneThatHasPoints)
{
    Watcher watcher (screen);
    train ("5");
    const auto trained = screen.learning_curve();

    screen.buttonClicked (&screen.reset_button);
    EXPECT_EQ (watcher.replaced, 1);
    EXPECT_EQ (screen.learning_curve().epoch_count(), 0);
    EXPECT_EQ (screen.previous_learning_curve().epoch_count(), 5);
    EXPECT_EQ (screen.previous_learning_curve().last_error(), trained.last_error());

    // A Reset before any training leaves the run to compare with as it was.
    screen.buttonClicked (&screen.reset_button);
    EXPECT_EQ (watcher.replaced, 2);
    EXPECT_EQ (screen.previous_learning_curve().epoch_count(), 5);

    train ("2");
    screen.buttonClicked (&screen.reset_button);
    EXPECT_EQ (screen.previous_learning_curve().epoch_count(), 2);
}

TEST_F (ScreenFrame, TheContextMenusKeysAreInTheScreensHelp)
{
    // What a screen reader gives as the screen's help: the menu's key, and each item's.
    EXPECT_EQ (screen.getHelpText(), "");
    screen.add_companion_view ("Learning curve", juce::KeyPress ('l', juce::ModifierKeys::ctrlModifier, 0), [] {});
    EXPECT_EQ (screen.getHelpText(), "Shift+F10 opens the context menu. Learning curve: Ctrl+L.");
    screen.add_companion_view ("Inside the network", juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier, 0), [] {});
    EXPECT_EQ (screen.getHelpText(), "Shift+F10 opens the context menu. Learning curve: Ctrl+L. Inside the network: Ctrl+I.");
    EXPECT_EQ (ScreenMenu::key_text (juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)),
               "Ctrl+Shift+I");
}

TEST_F (Training, EachSliderMoveIsToldOnceItsAnswerShows)
{
    Watcher watcher (screen);
    showDigit (8);
    EXPECT_EQ (watcher.inputs, 7) << "one per segment moved";
    EXPECT_EQ (watcher.answersSeen.back(), screen.answer()) << "told after the answer to the last move shows";

    // Training and Reset run the network too, and say so in news of their own.
    train ("3");
    screen.reset_ann();
    EXPECT_EQ (watcher.inputs, 7);
}

TEST_F (Training, TheNetworksSnapshotIsTakenBetweenTwoEpochsAndTheRunEndsExactlyAsOneRun)
{
    // The snapshot's values are those of the network's own pass on the
    // segments as they are set, on the weights it copied at the same moment.
    showDigit (2);
    const auto idle = screen.network_snapshot();
    EXPECT_EQ (idle.layers, program_variant().layer_sizes);
    EXPECT_EQ (idle.bias, 1.0);
    EXPECT_EQ (idle.values[0], designed_pattern (2));
    EXPECT_EQ (idle.values.back(), screen.ann->run (designed_pattern (2)));
    EXPECT_EQ (idle.weights[1][0], screen.ann->neurons[2][0].weights);

    screen.training_pace = everyRunIsLong;
    const auto start = *screen.ann;
    screen.epochs_editor.setText (endless);
    screen.buttonClicked (&screen.train_button);
    ASSERT_TRUE (screen.is_training());

    auto network = start;

    for (int look = 0; look < 20000; ++look)
    {
        const auto snapshot = screen.network_snapshot();
        network.set_weights (snapshot.weights);
        ASSERT_EQ (network.run (designed_pattern (2)), snapshot.values.back()) << "weights and values of two moments";
        ASSERT_TRUE (screen.is_training()) << "a snapshot waited for the run to end";
    }

    EXPECT_TRUE (screen.stop_training());
    OneRun replay (start, screen.epochs_so_far);
    EXPECT_TRUE (sameWeights (*screen.ann, replay.network)) << "snapshots changed what the run learned";
}
