// Glimt_7to1: seven segments in, one value out; the tenth of [0, 1] that the
// value falls in names the digit.

#pragma once

#include "MainContentComponent.h"

class OneOutputPanel : public OutputPanel
{
public:
    void add_to (MainContentComponent& screen) override;
    void lay_out() override;
    void show_outputs (const std::vector<double>& out) override;
    std::vector<juce::Component*> reading_order() override;

    // "Reads 7, raw output 0.73": the digit and the raw value, cut to hundredths.
    juce::String answer_in_words (const std::vector<double>& out) const override;

    // trunc (10 v), with v = 1 counted in the top tenth: 9.
    static int digit_of (double value);

    juce::Label raw_caption;
    ValueLabel raw_value;
    juce::Label number_caption;
    ValueLabel number_value;

private:
    juce::NotificationType label_notification = juce::dontSendNotification;
};
