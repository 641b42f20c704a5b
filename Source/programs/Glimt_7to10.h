// Glimt_7to10: seven segments in, ten scores out, one per digit; the digit
// shown is the one with the highest score.

#pragma once

#include "MainContentComponent.h"

class TenOutputPanel : public OutputPanel
{
public:
    void add_to (MainContentComponent& screen) override;
    void lay_out() override;
    void show_outputs (const std::vector<double>& out) override;
    std::vector<juce::Component*> reading_order() override;

    // "Reads 3, output 0.9": the digit and how sure, its output cut to tenths.
    juce::String answer_in_words (const std::vector<double>& out) const override;

    // The index of the largest output; on a tie the lowest such index.
    static int recognised_digit (const std::vector<double>& out);

    std::array<juce::Label, 10> output_captions;
    std::array<ValueLabel, 10> output_values;
    juce::Label number_caption;
    ValueLabel number_value;

private:
    juce::NotificationType label_notification = juce::dontSendNotification;
};
