/*
 * Checks the answer panel that shows ten scores and the digit they name. six_decimals() writes a
 * score, recognised_digit() finds the index of the largest one, and answer_in_words() joins the
 * two into a sentence. The recognition pass writes the labels directly, so these tests read them
 * right after showDigit() without running the message loop. Expected texts are worked out from the
 * screen's own network.
 */
#include "Glimt_7to10.h"
#include "ScreenReaderFixture.h"

using TenOutputs = ScreenTest;

TEST_F (TenOutputs, LaysOutTenRowsAndTheDigit)
{
    auto& panel = panelOf<TenOutputPanel> (screen);

    for (int i = 0; i < 10; ++i)
    {
        // Rows are 20 pixels apart but 25 high, so neighbours share five: row 0 covers y from 150
        // to 175 and row 1 starts at 170. That overlap is why the order of the child components is
        // checked below.
        const auto& caption = panel.output_captions[static_cast<std::size_t> (i)];
        const auto& value = panel.output_values[static_cast<std::size_t> (i)];

        EXPECT_EQ (caption.getText(), "Output " + juce::String (i) + ":");
        EXPECT_EQ (caption.getBounds(), juce::Rectangle<int> (290, 150 + 20 * i, 90, 25));
        EXPECT_EQ (value.getBounds(), juce::Rectangle<int> (380, 150 + 20 * i, 90, 25));
        EXPECT_EQ (value.getJustificationType(), juce::Justification::centred);
    }

    EXPECT_EQ (panel.number_caption.getText(), "Number Output:");
    EXPECT_EQ (panel.number_caption.getBounds(), juce::Rectangle<int> (290, 360, 90, 25));
    EXPECT_EQ (panel.number_value.getBounds(), juce::Rectangle<int> (380, 350, 90, 50));
    EXPECT_EQ (panel.number_value.getFont().getHeight(), 60.0f);
    EXPECT_EQ (panel.number_value.getJustificationType(), juce::Justification::centred);

    // Each row lies over the one above it, and the digit over the last row.
    EXPECT_LT (screen.getIndexOfChildComponent (&panel.output_values[0]),
               screen.getIndexOfChildComponent (&panel.output_values[1]));
    // Row 9 ends at y = 355 and the digit starts at 350. In JUCE a higher child index is drawn in
    // front.
    EXPECT_LT (screen.getIndexOfChildComponent (&panel.output_values[9]),
               screen.getIndexOfChildComponent (&panel.number_value));
    EXPECT_EQ (screen.getWidth(), 500);
    EXPECT_EQ (screen.getHeight(), 430);
    EXPECT_EQ (screen.reset_button.getBounds(), juce::Rectangle<int> (290, 390, 90, 25));
}

TEST (TenOutputTargets, EachDigitIsTrainedTowardsItsOwnScoreAlone)
{
    for (std::size_t digit = 0; digit < 10; ++digit)
    {
        // For the digit 3 this gives 1.0 at index 3 and 0.0 at the other nine.
        std::vector<double> oneHot (10, 0.0);
        oneHot[digit] = 1.0;
        EXPECT_EQ (program_variant().training_targets[digit], oneHot) << "digit " << digit;
    }
}

TEST_F (TenOutputs, ShowsTheNetworksAnswerFromTheStart)
{
    const auto& panel = panelOf<TenOutputPanel> (screen);
    // No segment has been moved yet, so all seven inputs are 0.0. The fixture has replaced the
    // first network by a reset, so the labels must already show the answer of the new one.
    const auto out = screen.ann->run (std::vector<double> (7, 0.0));

    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ (panel.output_values[i].getText(), six_decimals (out[i]));

    EXPECT_EQ (panel.number_value.getText(), juce::String (TenOutputPanel::recognised_digit (out)));
}

TEST (TenOutputPanel, PicksTheFirstOfTheLargestOutputs)
{
    struct Case { std::vector<double> out; int digit; };

    // A tie goes to the lowest index: ten equal scores give 0, and 0.9 at both 3 and 7 gives 3.
    const Case cases[] = {
        { std::vector<double> (10, 0.3), 0 },
        { { 0.1, 0.2, 0.1, 0.9, 0.1, 0.1, 0.1, 0.9, 0.1, 0.1 }, 3 },
        { { 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.2 }, 9 },
        // Both read 0.500000, but output 8 is larger.
        { { 0.0, 0.0, 0.0, 0.0, 0.0, 0.5000001, 0.0, 0.0, 0.5000004, 0.0 }, 8 },
        { { 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 }, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TenOutputPanel::recognised_digit (c.out), c.digit);
}

TEST (TenOutputPanel, SaysTheDigitAndItsOutputAsShownCutToTenths)
{
    struct Case { std::vector<double> out; const char* said; };

    // The tenths are cut from the six-decimal text, not rounded: 0.98765 is said as 0.9. The text
    // itself is rounded first, so 0.9999996 becomes 1.000000 and is said as 1.0, where cutting the
    // double would give 0.9.
    const Case cases[] = {
        { std::vector<double> (10, 0.3), "Reads 0, output 0.3" },
        { { 0.1, 0.2, 0.1, 0.9, 0.1, 0.1, 0.1, 0.9, 0.1, 0.1 }, "Reads 3, output 0.9" },
        { { 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.98765 }, "Reads 9, output 0.9" },
        { { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.9999996, 0.0, 0.0, 0.0 }, "Reads 6, output 1.0" }, // shown as 1.000000
        { { 0.2, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 }, "Reads 0, output 0.2" },
    };

    TenOutputPanel panel;

    for (const auto& c : cases)
        EXPECT_EQ (panel.answer_in_words (c.out), c.said);
}

TEST (TenOutputPanel, WritesSixDecimals)
{
    // The last decimal is rounded, so 0.0123456 ends in 46, and trailing zeros are kept. A score
    // just above zero can read as 0.000000.
    const std::pair<double, const char*> cases[] = {
        { 0.5, "0.500000" }, { 1.0, "1.000000" }, { 0.9999996, "1.000000" },
        { 0.0000004, "0.000000" }, { 0.0123456, "0.012346" }, { 0.25, "0.250000" },
    };

    for (const auto& [value, text] : cases)
        EXPECT_EQ (six_decimals (value), text);
}

TEST_F (TenOutputs, RecognisesEveryDigitAfterTraining)
{
    train ("3000");
    auto& panel = panelOf<TenOutputPanel> (screen);

    for (std::size_t digit = 0; digit < 10; ++digit)
    {
        showDigit (digit);
        // The right score has to be the largest, however far it is from 1.0.
        EXPECT_EQ (panel.number_value.getText(), juce::String (digit));
    }
}

using TenOutputsRead = ScreenReaderTest;

TEST_F (TenOutputsRead, ReadsEachScoreByNameThenTheDigit)
{
    showDigit (3);
    auto& panel = panelOf<TenOutputPanel> (screen);

    juce::StringArray expected;

    // Each row is two elements to a screen reader, the caption and then the score, and their
    // titles differ by the colon alone.
    for (int i = 0; i < 10; ++i)
        expected.addArray ({ "Output " + juce::String (i) + ":", "Output " + juce::String (i) });

    expected.addArray ({ "Number Output:", "Number output" });
    EXPECT_EQ (titlesOfTheAnswer().joinIntoString (" | "), expected.joinIntoString (" | "));

    // showDigit() moves the segments one by one; this is the answer of the last pass, with the
    // whole digit set.
    const auto out = screen.ann->values.back();

    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ (valueOf (handlerOf (panel.output_values[i])), six_decimals (out[i])) << "output " << i;

    EXPECT_EQ (valueOf (handlerOf (panel.number_value)), juce::String (TenOutputPanel::recognised_digit (out)));
}
