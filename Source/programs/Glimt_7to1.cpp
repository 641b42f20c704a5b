/*
 * Shows one output value both raw and as the digit it stands for. program_variant builds its
 * profile on the first call and returns the same object from then on; the lambda in it makes a new
 * panel each time it is called. add_to belongs before show_outputs, which sets its labels with the
 * notification type copied from the screen there.
 */
#include "Glimt_7to1.h"

const VariantProfile& program_variant()
{
    static const VariantProfile profile {
        "Glimt_7to1",
        { 7, 7, 1 },
        500, 350,
        { 290, 210, 90, 25 },
        // The middle of each digit's tenth, written out: 0.05 + 0.1 * d in
        // doubles misses several of these by one bit.
        {{ { 0.05 }, { 0.15 }, { 0.25 }, { 0.35 }, { 0.45 },
           { 0.55 }, { 0.65 }, { 0.75 }, { 0.85 }, { 0.95 } }},
        [] () -> std::unique_ptr<OutputPanel> { return std::make_unique<OneOutputPanel>(); },
        // TRANSLATORS: the name of Glimt_7to1's one output, beside its neuron in
        // the picture of the network and in the hidden neurons' table.
        { NEEDS_TRANS ("output") }
    };

    return profile;
}

void OneOutputPanel::add_to (MainContentComponent& screen)
{
    label_notification = screen.label_notification;

    screen.addAndMakeVisible (raw_value);
    screen.addAndMakeVisible (raw_caption);
    raw_caption.setText (TRANS ("Raw Output:"), label_notification);
    raw_value.setJustificationType (juce::Justification::centred);
    raw_value.setTitle (TRANS ("Raw output"));

    screen.add_number_output (number_caption, number_value);
}

std::vector<juce::Component*> OneOutputPanel::reading_order()
{
    return { &raw_caption, &raw_value, &number_caption, &number_value };
}

void OneOutputPanel::lay_out()
{
    raw_caption.setBounds (290, 150, 90, 25);
    raw_value.setBounds (380, 150, 90, 25);
    number_caption.setBounds (290, 180, 90, 25);
    number_value.setBounds (380, 170, 90, 50);
}

void OneOutputPanel::show_outputs (const std::vector<double>& out)
{
    raw_value.setText (glimt_language::number_text (six_decimals (out[0])), label_notification);
    number_value.setText (juce::String (digit_of (out[0])), label_notification);
}

juce::String OneOutputPanel::answer_in_words (const std::vector<double>& out) const
{
    // The digit is taken from the uncut value, and cutting keeps the two in step: 0.699 reads 6
    // beside 0.69, where rounding would put 0.70 next to a 6.
    return TRANS ("Reads {digit}, raw output {number}").replace ("{digit}", juce::String (digit_of (out[0])))
                                                      .replace ("{number}", glimt_language::number_text (cut_decimals (out[0], 2)));
}

int OneOutputPanel::digit_of (double value)
{
    // The cast drops the fraction, so 0.73 becomes 7.3 and then 7. A value of 1.0 becomes 10,
    // which is no digit, and is held at 9.
    const auto digit = static_cast<int> (value * 10.0);
    return digit > 9 ? 9 : digit;
}
