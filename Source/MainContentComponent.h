// The trainer screen: seven segment sliders with their painted display, the
// training controls and the program's output panel. One source for all three
// programs; what differs comes from the program's VariantProfile.

#pragma once

#include "MLP.h"
#include "VariantProfile.h"

#include <array>
#include <memory>

// Segment index 0 to 6 is a (top), b (upper right), c (lower right), d (bottom),
// e (lower left), f (upper left), g (middle): slider, network input and output.
constexpr int segment_count = 7;

// Where a segment's slider and painted rectangle sit, in screen pixels.
struct SegmentPlace
{
    juce::Slider::SliderStyle style;
    juce::Slider::TextEntryBoxPosition text_box;
    juce::Rectangle<int> slider_bounds;
    juce::Rectangle<int> rectangle;
};

extern const std::array<SegmentPlace, segment_count> segment_places;

// Each segment's letter and place in the display, as a screen reader names it:
// "a (top)" to "g (middle)".
extern const std::array<const char*, segment_count> segment_names;

// The segment pattern of each digit 0 to 9, 1.0 for a lit segment.
extern const std::array<std::array<double, segment_count>, 10> digit_segments;

// From (230, 230, 230) at 0 to (255, 0, 0) at 1, each channel truncated.
juce::Colour segment_colour (double value);

// A value in fixed-point notation with six decimals, as printf's %f writes it.
juce::String six_decimals (double value);

// The number a text gives as a count of epochs: leading white space skipped, one
// optional sign, then decimal digits up to the first other character; no digits
// give 0, and a count beyond the 32-bit range saturates.
int parse_epoch_count (const juce::String& text);

// A label that shows a value. Screen readers name it by its title and read its
// text as the value; a plain juce::Label gives its text as the name, and a
// bare number says nothing of what it is.
class ValueLabel : public juce::Label
{
public:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

// A text button whose text stays on one line, at the height that the
// look-and-feel gives every button's text. JUCE wraps a text that does not fit
// at 70 % of its width onto two lines, each half as high: "Train some more"
// does in Verdana, Windows' face, and in DejaVu Sans. This one narrows its
// glyphs instead, as JUCE narrows a text that nearly fits, down to half their
// width; a text that fits is drawn exactly as JUCE draws it.
class OneLineTextButton : public juce::TextButton
{
public:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

// Shows which control has the keyboard focus while the learner works with the
// keyboard: a dark blue outline, 2 px wide, right round the control. A mouse
// press or wheel turn anywhere on the screen hides it and any key press brings
// it back, so a screen used with the mouse alone paints exactly as it would
// without the outline.
class KeyboardFocusOutline : private juce::KeyListener,
                             private juce::MouseListener,
                             private juce::FocusChangeListener
{
public:
    explicit KeyboardFocusOutline (juce::Component& screen);
    ~KeyboardFocusOutline() override;

    // Starts watching the keys that reach those of the screen's controls that
    // take the focus; called once they are all in place.
    void watch_controls();

    // Whether the keyboard was used last, so that the outline is to be drawn.
    bool is_shown() const       { return shown; }

    // Draws the outline round the screen's focused control, leaving the areas
    // given untouched.
    void paint (juce::Graphics& g, const juce::RectangleList<int>& keep_clear) const;

    static constexpr int width = 2;
    static const juce::Colour colour;

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void globalFocusChanged (juce::Component* focused) override;

    void show (bool should_show);
    juce::Component* focused_control() const;

    juce::Component& screen;
    std::vector<juce::Component::SafePointer<juce::Component>> controls;
    bool shown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardFocusOutline)
};

class MainContentComponent : public juce::Component,
                             public juce::Slider::Listener,
                             public juce::Button::Listener,
                             public juce::TextEditor::Listener
{
public:
    // The screen of the program being built (program_variant()).
    MainContentComponent();
    explicit MainContentComponent (const VariantProfile& variant);
    ~MainContentComponent() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    // Runs the network on the segment sliders and shows its answer.
    void run_ann();

    // Trains for the number of epochs in the editor and shows the result.
    void train_ann();

    // Throws the network away and starts again from a fresh one.
    void reset_ann();

    // Adds "Number Output:" and the large digit beside it, for the panels that name a digit.
    void add_number_output (juce::Label& caption, juce::Label& value);

    // Adds a slider configured as a segment slider for segment i, listened to by the
    // screen, titled for screen readers as the word given and the segment's name.
    void add_segment_slider (juce::Slider& slider, int segment, const juce::String& title_word);

    const VariantProfile& profile;

    std::unique_ptr<MultiLayerPerceptron> ann;
    const juce::NotificationType label_notification = juce::dontSendNotification;
    int epochs_so_far = 0;

    std::array<juce::Slider, segment_count> segment_sliders;

    juce::Label epochs_caption;
    juce::TextEditor epochs_editor;
    OneLineTextButton train_button;
    juce::Label error_caption;
    ValueLabel error_value;
    juce::Label epochs_so_far_caption;
    ValueLabel epochs_so_far_value;

    std::unique_ptr<OutputPanel> output_panel;

    juce::TextButton reset_button;

private:
    void make_network();
    void show_epochs_so_far();
    void set_reading_order();

    // Last, so that it lets go of the controls before they go.
    KeyboardFocusOutline focus_outline { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
