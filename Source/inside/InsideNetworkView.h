// Inside the network, a companion view of the trainer: every neuron, shaded by
// its value for the segments the learner has set, and every weight, a line
// from a neuron to one of the next layer's; the hidden neurons in a table for
// keyboard and screen-reader users, and the numbers of the neuron pointed at
// or focused. It reads the trainer only through TrainerState, and repaints
// only when that tells it of a change.

#pragma once

#include "NetworkSnapshot.h"
#include "TextTable.h"
#include "TrainerState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// How a weight is drawn: a line as wide as the weight is large, up to the
// weight at which it stops growing, blue where it is positive and orange and
// dashed where it is negative; a neuron's bias weight is a ring round it,
// drawn the same way.
struct WeightStyle
{
    // Trained networks' weights, seen over five seeds of each program: half
    // are below 2 to 4, nine in ten below 5 to 9 after two hundred thousand
    // epochs, the largest 14 after a million. At 8 nearly every weight of a
    // network trained a few thousand epochs has a width of its own, and the
    // few that grow on for a long run do not hide the rest.
    static constexpr double widest_weight = 8.0;

    // The width of a weight of 0, still seen, and of widest_weight and beyond.
    static constexpr float thinnest = 0.5f, widest = 5.0f;

    // Dashes of a negative weight: drawn, then left out, in pixels along it.
    static constexpr float dash = 7.0f, gap = 4.0f;

    // Blue and orange (Okabe and Ito's palette, orange darkened to vermilion):
    // apart for every kind of colour blindness, and at 5.2:1 and 3.9:1
    // against the picture's white.
    static const juce::Colour positive, negative;

    static float width_of (double weight);
    static juce::Colour colour_of (double weight);
    static bool is_dashed (double weight)   { return weight < 0.0; }

    // Draws a weight as a line from one point to another.
    static void draw (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, double weight);
};

// A number as the view shows and says it: two decimals, a minus sign where it
// is negative, never "-0.00".
juce::String number_text (double value);

// A neuron of the picture: its layer (0 the inputs, 1 the hidden, 2 the
// outputs) and its index in that layer.
struct NeuronPlace
{
    int layer = 1;      // 0 inputs, 1 hidden, 2 outputs
    int index = 0;      // in its layer, from 0

    bool operator== (const NeuronPlace& other) const    { return layer == other.layer && index == other.index; }
    bool operator!= (const NeuronPlace& other) const    { return ! operator== (other); }
};

// The network in a few words, for the ear: the most active hidden neuron and
// the lit segment that moves it most (its weight times its value), then the
// highest output.
juce::String describe_network (const NetworkSnapshot& network, const std::vector<juce::String>& output_names);

// A neuron's numbers, a line each: what it is, its value, its bias weight and
// the weights into it, each with the neuron it comes from (an input's, the
// weights out of it).
juce::String describe_neuron (const NetworkSnapshot& network, const std::vector<juce::String>& output_names, NeuronPlace neuron);

// A neuron's name as the view writes it: "Input A, top", "Hidden neuron 3",
// "Output neuron 7"; within a sentence "input A, top", "hidden neuron 3".
juce::String neuron_name (const std::vector<juce::String>& output_names, NeuronPlace neuron, bool within_sentence = false);

// A name and a number in one table cell: "A, 0.67".
juce::String name_and_number (const juce::String& name, const juce::String& number);

// A row of the table per hidden neuron: its name, its output, its bias
// weight, its strongest input weight and the segment it comes from, its
// strongest output weight and the output it goes to.
std::vector<std::vector<juce::String>> hidden_neuron_rows (const NetworkSnapshot& network, const std::vector<juce::String>& output_names);

// The picture: the seven inputs placed as the segments of a digit, the hidden
// neurons, the outputs, and the weights between them. To screen readers an
// image whose description is the network in words. Pointing at a neuron, or
// moving to it with the arrow keys, picks it.
class NetworkPicture : public juce::Component
{
public:
    NetworkPicture();

    void show (NetworkSnapshot network, std::vector<juce::String> output_names);

    // Where a neuron's centre is drawn.
    juce::Point<float> centre_of (NeuronPlace neuron) const;

    // The neuron picked, if any, and what is told when the learner picks another.
    std::optional<NeuronPlace> picked() const   { return chosen; }
    void pick (std::optional<NeuronPlace> neuron);
    std::function<void (NeuronPlace)> on_pick;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override       { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // A neuron's radius, and the gap between it and its bias ring's inside.
    static constexpr float radius = 10.0f, ring_gap = 2.0f;

    // The picture's fixed size.
    static constexpr int width = 500, height = 396;

private:
    int count_in (int layer) const;
    std::optional<NeuronPlace> neuron_at (juce::Point<float> point) const;
    void draw_bias_ring (juce::Graphics& g, juce::Point<float> centre, double weight) const;
    void draw_neuron (juce::Graphics& g, NeuronPlace neuron, const juce::String& label, bool label_inside) const;

    NetworkSnapshot snapshot;
    std::vector<juce::String> names;
    std::optional<NeuronPlace> chosen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NetworkPicture)
};

// What the picture's widths, colours, dashes and shades mean, in words beside
// samples of them.
class WeightLegend : public juce::Component
{
public:
    WeightLegend();

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WeightLegend)
};

class InsideNetworkView : public juce::Component,
                          private TrainerState::Listener
{
public:
    explicit InsideNetworkView (TrainerState& trainer);
    ~InsideNetworkView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The view's fixed size, in logical pixels.
    static constexpr int width = 800, height = 600;

    // The name after the program's in the window's title.
    static constexpr const char* title_suffix = NEEDS_TRANS ("inside the network");

    NetworkPicture picture;
    WeightLegend legend;

    // The picked neuron's numbers, read-only, and focusable so that a screen
    // reader's user reaches them from the table.
    juce::TextEditor details;

    TextTable table { TRANS ("Hidden neurons"), { { TRANS ("Neuron"), 0.15f, juce::Justification::centredLeft },
                                          { TRANS ("Output"), 0.13f, juce::Justification::centredRight },
                                          { TRANS ("Bias weight"), 0.17f, juce::Justification::centredRight },
                                          { TRANS ("Strongest input"), 0.275f, juce::Justification::centredLeft },
                                          { TRANS ("Strongest output"), 0.275f, juce::Justification::centredLeft } } };

private:
    void training_progressed() override     { refresh(); }
    void network_replaced() override        { refresh(); }
    void inputs_changed() override          { refresh(); }

    // Takes the network anew and draws it; its words too once no run is under way.
    void refresh();
    void show_details();

    TrainerState& trainer;
    const std::vector<juce::String> output_names;
    NetworkSnapshot shown;

    // Whether the words and the table have been given once: they wait for a
    // run's end only after that.
    bool words_shown = false;
    juce::Label details_caption, table_caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InsideNetworkView)
};
