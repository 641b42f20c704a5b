// Glimt_7to7: seven segments in, seven out; the network learns to reproduce
// each digit's pattern, shown as a second display to the right.

#pragma once

#include "MainContentComponent.h"

// An output slider: shows one of the network's outputs. Tab reaches it and
// screen readers read it, as read-only; no key moves it. The mouse can still
// drag it (it comes back to the network's output), without taking the focus.
class OutputSlider : public juce::Slider
{
public:
    OutputSlider();

    bool keyPressed (const juce::KeyPress&) override    { return false; }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

class SevenSegmentOutputPanel : public OutputPanel
{
public:
    void add_to (MainContentComponent& screen) override;
    void lay_out() override;
    void show_outputs (const std::vector<double>& out) override;
    void paint (juce::Graphics& g) const override;
    std::vector<juce::Rectangle<int>> painted_segments() const override;
    std::vector<juce::Component*> reading_order() override;

    // Which output segments are lit, past the middle of their range: "Output
    // draws 3" where they draw a digit, "Output lights a, f and g" or "Output
    // lights nothing" where they do not.
    juce::String answer_in_words (const std::vector<double>& out) const override;

    // The output display is the input display moved this far to the right.
    static constexpr int offset = 470;

    std::array<OutputSlider, segment_count> output_sliders;
};
