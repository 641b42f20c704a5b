/*
 * Checks a panel that shows one network output twice, as text with six decimals and as the digit
 * of the tenth it falls in. Some tests feed chosen values straight to the panel, to pin down
 * rounding at the edges of the tenths. Others go through the screen and its network, where the
 * expected text is worked out from the network's own output or, after training, from the digit
 * shown. The last test reads the same labels through their accessibility handlers.
 */
#include "DesignedNetwork.h"
#include "Glimt_7to1.h"
#include "ScreenReaderFixture.h"

using OneOutput = ScreenTest;

TEST_F (OneOutput, LaysOutTheRawValueAndTheDigit)
{
    auto& panel = panelOf<OneOutputPanel> (screen);

    EXPECT_EQ (panel.raw_caption.getText(), "Raw Output:");
    EXPECT_EQ (panel.number_caption.getText(), "Number Output:");
    EXPECT_EQ (panel.raw_caption.getBounds(), juce::Rectangle<int> (290, 150, 90, 25));
    EXPECT_EQ (panel.raw_value.getBounds(), juce::Rectangle<int> (380, 150, 90, 25));
    EXPECT_EQ (panel.number_caption.getBounds(), juce::Rectangle<int> (290, 180, 90, 25));
    EXPECT_EQ (panel.number_value.getBounds(), juce::Rectangle<int> (380, 170, 90, 50));
    EXPECT_EQ (panel.raw_value.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (panel.number_value.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (panel.number_value.getFont().getHeight(), 60.0f);
    // The two value labels overlap: the raw one spans y 150 to 175 and the digit one starts at
    // 170. Their child order therefore decides which is painted on top, and the digit must come
    // later.
    EXPECT_LT (screen.getIndexOfChildComponent (&panel.raw_value),
               screen.getIndexOfChildComponent (&panel.number_value));
    EXPECT_EQ (screen.getWidth(), 500);
    EXPECT_EQ (screen.getHeight(), 350);
    EXPECT_EQ (screen.reset_button.getBounds(), juce::Rectangle<int> (290, 210, 90, 25));

    // Nothing has been shown yet, so the panel must already hold the answer for seven zero inputs.
    // Running the network for the expected value keeps the check independent of the starting
    // weights.
    const auto out = screen.ann->run (std::vector<double> (7, 0.0));
    EXPECT_EQ (panel.raw_value.getText(), six_decimals (out[0]));
    EXPECT_EQ (panel.number_value.getText(), juce::String (OneOutputPanel::digit_of (out[0])));
}

TEST_F (OneOutput, NamesTheDigitByTheTenthTheValueFallsIn)
{
    auto& panel = panelOf<OneOutputPanel> (screen);

    // What a screen reader says is the digit and the raw text as shown, cut
    // to hundredths.
    struct Case { double value; const char* raw; int digit; const char* said; };

    // For 0.0999999 the digit comes from the value (0.999999 truncates to 0), but the spoken
    // number comes from the rounded text "0.100000", giving 0.10 where cutting the value itself
    // would give 0.09.
    const Case cases[] = {
        { 1.0,           "1.000000", 9, "Reads 9, raw output 1.00" }, // 10 would be past the last tenth
        { 0.0999999,     "0.100000", 0, "Reads 0, raw output 0.10" }, // the text rounds, the digit truncates
        { 0.29999999999, "0.300000", 2, "Reads 2, raw output 0.30" },
        { 0.1,           "0.100000", 1, "Reads 1, raw output 0.10" }, // 10.0 * 0.1 is exactly 1 in doubles
        { 0.0,           "0.000000", 0, "Reads 0, raw output 0.00" },
        { 0.29,          "0.290000", 2, "Reads 2, raw output 0.29" }, // 100 * 0.29 falls just short of 29
        { 0.734521,      "0.734521", 7, "Reads 7, raw output 0.73" },
        // The lower end of each tenth names that tenth's digit: 10.0 * 0.3 is
        // exactly 3 in doubles, though 0.3 / 0.1 falls just short of it.
        { 0.2, "0.200000", 2, "Reads 2, raw output 0.20" }, { 0.3, "0.300000", 3, "Reads 3, raw output 0.30" },
        { 0.4, "0.400000", 4, "Reads 4, raw output 0.40" }, { 0.5, "0.500000", 5, "Reads 5, raw output 0.50" },
        { 0.6, "0.600000", 6, "Reads 6, raw output 0.60" }, { 0.7, "0.700000", 7, "Reads 7, raw output 0.70" },
        { 0.8, "0.800000", 8, "Reads 8, raw output 0.80" }, { 0.9, "0.900000", 9, "Reads 9, raw output 0.90" },
    };

    for (const auto& c : cases)
    {
        panel.show_outputs ({ c.value });
        EXPECT_EQ (panel.raw_value.getText(), c.raw) << c.value;
        EXPECT_EQ (panel.number_value.getText(), juce::String (c.digit)) << c.value;
        EXPECT_EQ (panel.answer_in_words ({ c.value }), c.said) << c.value;
    }

    // Each digit's training target, the middle of its tenth, names that digit.
    for (std::size_t digit = 0; digit < 10; ++digit)
    {
        panel.show_outputs ({ designed_tenth_middles[digit] });
        EXPECT_EQ (panel.number_value.getText(), juce::String (digit)) << designed_tenth_middles[digit];
    }
}

TEST (OneOutputPanel, TargetsAreTheWrittenMiddlesOfTheTenths)
{
    // The vectors compare exactly, so each digit must have a single target, equal to the written
    // constant to the last bit.
    for (std::size_t digit = 0; digit < 10; ++digit)
        EXPECT_EQ (program_variant().training_targets[digit], std::vector<double> { designed_tenth_middles[digit] });
}

TEST_F (OneOutput, NamesEveryDigitAfterTraining)
{
    train ("30000");
    auto& panel = panelOf<OneOutputPanel> (screen);

    for (std::size_t digit = 0; digit < 10; ++digit)
    {
        showDigit (digit);
        // An output passes anywhere in its digit's tenth: for 7, from 0.7 up to but not including
        // 0.8. The raw text in the message shows how far a miss was.
        EXPECT_EQ (panel.number_value.getText(), juce::String (digit)) << panel.raw_value.getText();
    }
}

using OneOutputRead = ScreenReaderTest;

TEST_F (OneOutputRead, ReadsTheRawValueThenTheDigit)
{
    showDigit (7);
    auto& panel = panelOf<OneOutputPanel> (screen);

    EXPECT_EQ (titlesOfTheAnswer().joinIntoString (" | "), "Raw Output: | Raw output | Number Output: | Number output");

    // Takes the output left by showDigit, so the expected digit is whatever the network answered,
    // not necessarily 7.
    const auto out = screen.ann->values.back();
    EXPECT_EQ (valueOf (handlerOf (panel.raw_value)), six_decimals (out[0]));
    EXPECT_EQ (valueOf (handlerOf (panel.number_value)), juce::String (OneOutputPanel::digit_of (out[0])));
}
