/*
 * Shows ten output values in a column of rows and, below them, the digit whose value is highest.
 * The profile is built once, on the first call of program_variant, and its targets are filled in
 * then. One index runs through the captions, the values and the network's outputs, so row i,
 * output i and digit i belong together, and out must hold ten values.
 */
#include "Glimt_7to10.h"

const VariantProfile& program_variant()
{
    static const VariantProfile profile {
        "Glimt_7to10",
        { 7, 7, 10 },
        500, 430,
        { 290, 390, 90, 25 },
        [] {
            // One-hot: 1.0 at the digit's own index.
            std::array<std::vector<double>, 10> targets;

            for (std::size_t digit = 0; digit < targets.size(); ++digit)
            {
                // The vectors start empty, so this gives each its ten zeros before the next line
                // writes by index. Digit 3 ends with 1.0 at index 3 and 0.0 elsewhere.
                targets[digit].assign (10, 0.0);
                targets[digit][digit] = 1.0;
            }

            return targets;
        }(),
        [] () -> std::unique_ptr<OutputPanel> { return std::make_unique<TenOutputPanel>(); },
        { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9" }
    };

    return profile;
}

void TenOutputPanel::add_to (MainContentComponent& screen)
{
    label_notification = screen.label_notification;

    // Each row's value is added before its caption, and every row after the one
    // above it, which it overlaps by five pixels.
    for (std::size_t i = 0; i < output_values.size(); ++i)
    {
        screen.addAndMakeVisible (output_values[i]);
        screen.addAndMakeVisible (output_captions[i]);
        output_captions[i].setText (TRANS ("Output {digit}:").replace ("{digit}", juce::String (i)), label_notification);
        output_values[i].setJustificationType (juce::Justification::centred);
        output_values[i].setTitle (TRANS ("Output {digit}").replace ("{digit}", juce::String (i)));
    }

    screen.add_number_output (number_caption, number_value);
}

std::vector<juce::Component*> TenOutputPanel::reading_order()
{
    std::vector<juce::Component*> order;

    // A reader hears each caption before its value, the reverse of the order in which add_to adds
    // them.
    for (std::size_t i = 0; i < output_values.size(); ++i)
        order.insert (order.end(), { &output_captions[i], &output_values[i] });

    order.insert (order.end(), { &number_caption, &number_value });
    return order;
}

void TenOutputPanel::lay_out()
{
    for (std::size_t i = 0; i < output_values.size(); ++i)
    {
        // Rows are 25 high but 20 apart: row 0 covers 150 to 175 and row 1 starts at 170. Row 9
        // starts at 330 and ends at 355, five pixels into the box for the digit.
        const auto y = 150 + 20 * static_cast<int> (i);
        output_captions[i].setBounds (290, y, 90, 25);
        output_values[i].setBounds (380, y, 90, 25);
    }

    number_caption.setBounds (290, 360, 90, 25);
    number_value.setBounds (380, 350, 90, 50);
}

void TenOutputPanel::show_outputs (const std::vector<double>& out)
{
    for (std::size_t i = 0; i < output_values.size(); ++i)
        output_values[i].setText (glimt_language::number_text (six_decimals (out[i])), label_notification);

    number_value.setText (juce::String (recognised_digit (out)), label_notification);
}

juce::String TenOutputPanel::answer_in_words (const std::vector<double>& out) const
{
    const auto digit = recognised_digit (out);
    return TRANS ("Reads {digit}, output {number}").replace ("{digit}", juce::String (digit))
                                                  .replace ("{number}", glimt_language::number_text (cut_decimals (out[static_cast<std::size_t> (digit)], 1)));
}

int TenOutputPanel::recognised_digit (const std::vector<double>& out)
{
    // There is no threshold, so even ten outputs near zero name a digit. The strict comparison
    // keeps the earlier index on a tie: with 0.2, 0.9, 0.9 the result is 1.
    std::size_t best = 0;

    for (std::size_t k = 1; k < out.size(); ++k)
        if (out[k] > out[best])
            best = k;

    return static_cast<int> (best);
}
