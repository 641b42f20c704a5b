/*
 * Checks the answer panel made of seven sliders: its layout, painting, wording, behaviour and what
 * a screen reader finds there. showDigit() moves the input segments, and the recognition pass that
 * follows gives the output sliders their values at once. Their change notifications wait in the
 * message loop, so a track colour is right only after runMessageLoop(), and the tests that compare
 * colours or count notifications drain the loop first. Expected values come from the screen's own
 * network, through ann->run() or ann->values.back(), and are compared exactly.
 */
#include "DesignedDisplay.h"
#include "Glimt_7to7.h"
#include "ScreenReaderFixture.h"

namespace
{
    // Counts the slider notifications the screen receives.
    struct NotificationCounter : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override    { ++count; }
        int count = 0;
    };
}

using SevenOutputs = ScreenTest;

TEST_F (SevenOutputs, LaysOutASecondDisplayToTheRight)
{
    auto& panel = panelOf<SevenSegmentOutputPanel> (screen);

    // One table of places serves both displays: a place shifted by 470 pixels must give the output
    // slider with the same index.
    for (std::size_t s = 0; s < panel.output_sliders.size(); ++s)
    {
        const auto& slider = panel.output_sliders[s];
        EXPECT_EQ (slider.getBounds(), segment_places[s].slider_bounds.translated (470, 0));
        EXPECT_EQ (slider.getSliderStyle(), segment_places[s].style);
        EXPECT_EQ (slider.getTextBoxPosition(), segment_places[s].text_box);
        EXPECT_FALSE (slider.isTextBoxEditable());
        EXPECT_EQ (slider.getNumDecimalPlacesToDisplay(), 2);
    }

    // Index 4 is segment e. Its slider must start at x = 490, 45 pixels left of its rectangle,
    // which is 20 + 470.
    EXPECT_EQ (panel.output_sliders[4].getX() + 45, 535);  // left segments' rectangles start at 535
    EXPECT_EQ (panel.output_sliders[1].getX(), 662);       // right ones at 662
    EXPECT_EQ (screen.getWidth(), 750);
    EXPECT_EQ (screen.getHeight(), 350);
    EXPECT_EQ (screen.reset_button.getBounds(), juce::Rectangle<int> (290, 150, 90, 25));
}

TEST_F (SevenOutputs, PaintsTheSecondDisplay470PixelsToTheRight)
{
    auto& panel = panelOf<SevenSegmentOutputPanel> (screen);

    for (std::size_t s = 0; s < 7; ++s)
    {
        // With all seven set to 1.0, the painted picture can't tell one segment from another, so
        // this check is what ties each index to its place. The values are set without a
        // notification because a notified change to an output slider is undone again.
        EXPECT_EQ (panel.output_sliders[s].getBounds(), designed_segments[s].slider.translated (470, 0));

        // Until the network next runs, the output display shows what its sliders hold.
        panel.output_sliders[s].setValue (1.0, juce::dontSendNotification);
    }

    const auto image = snapshot();

    for (const auto& segment : designed_segments)
        EXPECT_TRUE (paintedExactlyAt (image, segment.rectangle.translated (470, 0), rgb (255, 0, 0), rgb (240, 240, 240)))
            << "output segment " << segment.letter;
}

TEST_F (SevenOutputs, RecoloursItsSlidersOnlyWhenTheMessageLoopRuns)
{
    // Each output slider reports its change later, through the message loop, so
    // the screen's handler never runs inside the recognition pass that moved it.
    auto& panel = panelOf<SevenSegmentOutputPanel> (screen);
    showDigit (8);

    // The message loop has not run since the screen was built, so no slider has a track colour of
    // its own yet. findColour() would not show that, as it falls back to the look and feel's
    // colour.
    for (auto& slider : panel.output_sliders)
        EXPECT_FALSE (slider.isColourSpecified (juce::Slider::trackColourId));

    runMessageLoop();

    for (auto& slider : panel.output_sliders)
        EXPECT_EQ (slider.findColour (juce::Slider::trackColourId), segment_colour (slider.getValue()));
}

TEST (SevenOutputPanel, SaysTheDigitItsLitSegmentsDrawOrWhichAreLit)
{
    // The panel stands alone, without a screen or a network: the words depend on nothing but the
    // vector passed in.
    SevenSegmentOutputPanel panel;

    // Lit means past the middle of the range.
    for (std::size_t digit = 0; digit < 10; ++digit)
    {
        // 0.93 and 0.07 stand in for a network's inexact answers, so the words can't depend on
        // outputs of exactly 1.0 and 0.0.
        std::vector<double> out;

        for (auto lit : designed_pattern (digit))
            out.push_back (lit > 0.5 ? 0.93 : 0.07);

        EXPECT_EQ (panel.answer_in_words (out), "Output draws " + juce::String (digit));
    }

    struct Case { std::vector<double> out; const char* said; };

    // Index 0 is a and index 6 is g. The limit is strict: 0.51 lights g in the first case, while
    // seven outputs of 0.5 light nothing. Letters are listed only when the lit segments form no
    // digit, so seven outputs of 0.6 give "draws 8" and not a list.
    const Case cases[] = {
        { { 0.9, 0.1, 0.1, 0.1, 0.1, 0.9, 0.51 }, "Output lights a, f, and g" },
        { { 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1 },  "Output lights nothing" },
        { { 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5 },  "Output lights nothing" },
        { { 0.1, 0.1, 0.1, 0.1, 0.8, 0.1, 0.1 },  "Output lights e" },
        { { 0.1, 0.9, 0.1, 0.1, 0.8, 0.1, 0.1 },  "Output lights b, and e" },
        { { 0.9, 0.1, 0.1, 0.1, 0.8, 0.1, 0.1 },  "Output lights a, and e" }, // "a and e" is heard with the article
        { { 0.6, 0.6, 0.6, 0.6, 0.6, 0.6, 0.6 },  "Output draws 8" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (panel.answer_in_words (c.out), c.said);
}

TEST (SevenOutputTargets, EachDigitIsTrainedTowardsItsOwnPattern)
{
    // Whole vectors are compared, so a target must match its pattern in length and exactly in
    // every value.
    for (std::size_t digit = 0; digit < 10; ++digit)
        EXPECT_EQ (program_variant().training_targets[digit], designed_pattern (digit)) << "digit " << digit;
}

TEST_F (SevenOutputs, OutputSlidersFollowTheNetworkThroughTheMessageLoop)
{
    auto& panel = panelOf<SevenSegmentOutputPanel> (screen);
    // Delivers what building and resetting the screen left pending, so that the changes seen below
    // come from showDigit().
    runMessageLoop();

    showDigit (2);
    runMessageLoop();

    // The weights have not changed since the pass that moved the sliders, so the same inputs give
    // the same doubles and no tolerance is needed below.
    const auto out = screen.ann->run ({ digit_segments[2].begin(), digit_segments[2].end() });
    auto image = snapshot();

    for (std::size_t s = 0; s < 7; ++s)
    {
        // The two decimals apply to the slider's text alone; its value keeps the full double.
        EXPECT_EQ (panel.output_sliders[s].getValue(), out[s]) << "segment " << s;

        // The pixel is taken three in from the corner, to sample the segment's fill and not its
        // edge.
        const auto rectangle = segment_places[s].rectangle.translated (470, 0);
        EXPECT_EQ (image.getPixelAt (rectangle.getX() + 3, rectangle.getY() + 3), segment_colour (out[s])) << "segment " << s;
        EXPECT_EQ (panel.output_sliders[s].findColour (juce::Slider::trackColourId), segment_colour (out[s]));
    }
}

TEST_F (SevenOutputs, ASecondPassSchedulesNothingMore)
{
    auto& panel = panelOf<SevenSegmentOutputPanel> (screen);
    showDigit (5);
    runMessageLoop();

    // Attached after the loop has been drained, so that the changes made by showDigit() are not
    // counted.
    NotificationCounter counter;

    for (auto& slider : panel.output_sliders)
        slider.addListener (&counter);

    // Inputs and weights are as before, so both passes set each slider to the value it already
    // holds, which JUCE does not report as a change.
    screen.run_ann();
    screen.run_ann();
    runMessageLoop();

    EXPECT_EQ (counter.count, 0);

    // The counter is destroyed at the end of this body, before the fixture's screen, so the
    // sliders must not keep a pointer to it.
    for (auto& slider : panel.output_sliders)
        slider.removeListener (&counter);
}

TEST_F (SevenOutputs, ADraggedOutputSliderComesBack)
{
    auto& panel = panelOf<SevenSegmentOutputPanel> (screen);
    showDigit (7);
    runMessageLoop();

    const auto segmentsBefore = screen.ann->values[0];
    const auto weightsBefore = screen.ann->neurons[2][3].weights;
    const auto out = screen.ann->values.back();

    // Goes to the far end of the range, at least 0.5 away: an output of 0.7 is dragged to 0.0, one
    // of 0.2 to 1.0. The drag is therefore a real change whatever the network answered.
    panel.output_sliders[3].setValue (0.0 + (out[3] < 0.5 ? 1.0 : 0.0), juce::sendNotificationSync);
    runMessageLoop();

    for (std::size_t s = 0; s < 7; ++s)
        EXPECT_EQ (panel.output_sliders[s].getValue(), out[s]) << "segment " << s;

    // The slider must come back without the dragged value reaching the input layer or training the
    // network.
    EXPECT_EQ (screen.ann->values[0], segmentsBefore);
    EXPECT_EQ (screen.ann->neurons[2][3].weights, weightsBefore);
    EXPECT_EQ (panel.output_sliders[3].findColour (juce::Slider::trackColourId), segment_colour (out[3]));
}

TEST_F (SevenOutputs, ReproducesEveryDigitAfterTraining)
{
    train ("3000");
    auto& panel = panelOf<SevenSegmentOutputPanel> (screen);

    for (std::size_t digit = 0; digit < 10; ++digit)
    {
        showDigit (digit);
        runMessageLoop();

        // Being on the right side of 0.5 is enough: an output of 0.6 passes for a segment whose
        // target is 1.0.
        for (std::size_t s = 0; s < 7; ++s)
            EXPECT_EQ (panel.output_sliders[s].getValue() > 0.5, digit_segments[digit][s] > 0.5)
                << "digit " << digit << " segment " << s;
    }
}

using SevenOutputsRead = ScreenReaderTest;

TEST_F (SevenOutputsRead, ReadsTheSecondDisplaySegmentBySegment)
{
    showDigit (2);
    runMessageLoop();
    auto& panel = panelOf<SevenSegmentOutputPanel> (screen);

    EXPECT_EQ (titlesOfTheAnswer().joinIntoString (" | "),
               "Output A, top | Output B, upper right | Output C, lower right | Output D, bottom | "
               "Output E, lower left | Output F, upper left | Output G, middle");

    const auto out = screen.ann->values.back();

    for (std::size_t s = 0; s < 7; ++s)
    {
        auto& handler = handlerOf (panel.output_sliders[s]);
        EXPECT_EQ (handler.getRole(), juce::AccessibilityRole::slider) << "segment " << s;
        // The spoken value has the two decimals of the text box, so an output of 0.4567 is read as
        // 0.46.
        EXPECT_EQ (valueOf (handler), juce::String (out[s], 2)) << "segment " << s;
    }
}

TEST_F (SevenOutputsRead, OutputSlidersAreReachedAndReadButNotSet)
{
    showDigit (2);
    runMessageLoop();
    auto& panel = panelOf<SevenSegmentOutputPanel> (screen);
    // Copied before anything tries to move a slider, so the last check compares against the answer
    // to the digit 2.
    const auto out = screen.ann->values.back();

    for (std::size_t s = 0; s < 7; ++s)
    {
        auto& slider = panel.output_sliders[s];
        auto& handler = handlerOf (slider);
        // A fatal check, because the lines below use the pointer.
        ASSERT_NE (handler.getValueInterface(), nullptr);

        EXPECT_TRUE (handler.getCurrentState().isFocusable()) << "segment " << s;
        EXPECT_TRUE (handler.getValueInterface()->isReadOnly()) << "segment " << s;
        EXPECT_EQ (handler.getValueInterface()->getRange().getMinimumValue(), 0.0);
        EXPECT_EQ (handler.getValueInterface()->getRange().getMaximumValue(), 1.0);

        // Neither a screen reader nor a key moves it.
        handler.getValueInterface()->setValue (out[s] < 0.5 ? 1.0 : 0.0);

        // A result of false means the slider did not consume the key, which JUCE then offers to
        // the parent component.
        for (const auto key : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::endKey, juce::KeyPress::homeKey })
            EXPECT_FALSE (slider.keyPressed (juce::KeyPress (key))) << "segment " << s;

        runMessageLoop();
        EXPECT_EQ (slider.getValue(), out[s]) << "segment " << s;
    }
}
