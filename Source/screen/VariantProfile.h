// What sets one program apart from the other two: its profile and its output
// panel. Each program defines program_variant() in its own source file.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class MainContentComponent;

// The part of the trainer screen that shows the network's answer.
class OutputPanel
{
public:
    virtual ~OutputPanel() = default;

    // Adds the panel's widgets to the screen, once, while the screen is built.
    virtual void add_to (MainContentComponent& screen) = 0;

    // Gives the panel's widgets their fixed bounds.
    virtual void lay_out() = 0;

    // Shows the network's output vector, of the program's output size.
    virtual void show_outputs (const std::vector<double>& out) = 0;

    // Draws what the panel paints onto the screen itself, if anything.
    virtual void paint (juce::Graphics&) const {}

    // The segments that paint() fills, which nothing may paint over.
    virtual std::vector<juce::Rectangle<int>> painted_segments() const   { return {}; }

    // The panel's widgets in the order a screen reader should read them.
    virtual std::vector<juce::Component*> reading_order() = 0;

    // The answer that show_outputs shows for `out`, in a few words for a screen
    // reader to say; the same words for answers that look alike, so that the
    // words change only when the answer does.
    virtual juce::String answer_in_words (const std::vector<double>& out) const = 0;
};

struct VariantProfile
{
    // Application name and window title.
    juce::String name;

    // Values per layer, the input layer (seven segments) first.
    std::vector<int> layer_sizes;

    // The screen's fixed size.
    int screen_width;
    int screen_height;

    // Where "Reset" sits.
    juce::Rectangle<int> reset_bounds;

    // The target vector of each digit 0 to 9, of the output layer's size.
    std::array<std::vector<double>, 10> training_targets;

    // Builds the program's output panel.
    std::unique_ptr<OutputPanel> (*make_output_panel)();

    // What each output stands for, in output order, as views of the network name it.
    std::vector<juce::String> output_names;

    int output_size() const     { return layer_sizes.back(); }
};

// The profile of the program being built; one definition per program.
const VariantProfile& program_variant();
