// The trainer screen: seven segment sliders with their painted display, the
// training controls and the program's output panel. One source for all three
// programs; what differs comes from the program's VariantProfile.

#pragma once

#include "BackgroundTraining.h"
#include "LearningCurve.h"
#include "MLP.h"
#include "SegmentColour.h"
#include "TrainerState.h"
#include "VariantProfile.h"

#include "Language.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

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
// "A, top" to "G, middle". Made for the ear: espeak-ng says a capital letter
// before a comma as the letter ("a" alone is the article), and Orca's default
// punctuation level says no comma but says brackets.
extern const std::array<const char*, segment_count> segment_names;

// The segment pattern of each digit 0 to 9, 1.0 for a lit segment.
extern const std::array<std::array<double, segment_count>, 10> digit_segments;

// A value in fixed-point notation with six decimals, as printf's %f writes it.
juce::String six_decimals (double value);

// A value as six_decimals shows it, cut after `places` decimals, as a screen
// reader says it in brief: 0.8765 with two places is "0.87".
juce::String cut_decimals (double value, int places);

// A training error as a screen reader says it: as six_decimals shows it where
// that gives two significant digits, else with as many decimals as give two
// ("0.0000025" where the label shows 0.000003), so that an error that is not
// zero never sounds like zero.
juce::String error_in_words (double value);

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
    // Screen readers skip a sign such as "---": where the label shows `sign`,
    // they are given `words` instead.
    void read_sign_as (const juce::String& sign, const juce::String& words);

    // Shows `shown`, read by screen readers as `words` while it shows it.
    void set_text_read_as (const juce::String& shown, const juce::String& words);

    // The text as a screen reader reads it.
    juce::String read_text() const;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::String sign, words_for_sign;
    std::pair<juce::String, juce::String> read_as;
};

// A segment's slider. Besides JUCE's arrow keys, a hundredth of the range a
// press, it takes the keys that GTK's and Qt's sliders take: Page Up and Page
// Down move it a tenth, Home and End set it to 0 and 1.
class SegmentSlider : public juce::Slider
{
public:
    bool keyPressed (const juce::KeyPress& key) override;

    // Makes a move by one of those four keys to the value given, where set;
    // else the slider moves itself.
    std::function<void (double)> on_key_move;
};

// The editor of the count of epochs. As GTK's entries, Tab into it selects
// its count, so that typing replaces it; a click places the caret.
class EpochsEditor : public juce::TextEditor
{
public:
    void focusGained (FocusChangeType cause) override;
};

// Hears one key wherever the keyboard focus is on the screen, before the
// focused control does (which may use the key up: the editor takes Escape).
class ScreenKey : private juce::KeyListener
{
public:
    // `action` is given the focused control, then each of its parents up to
    // the screen, until it says that it used the key; if it never does, the
    // key goes on as usual.
    ScreenKey (const juce::KeyPress& key, std::function<bool (juce::Component&)> action);
    ~ScreenKey() override;

    // Starts listening on the screen and those of its controls that take the
    // focus; called once they are all in place.
    void watch (juce::Component& screen);

private:
    bool keyPressed (const juce::KeyPress& pressed, juce::Component* origin) override;

    const juce::KeyPress key;
    const std::function<bool (juce::Component&)> action;
    std::vector<juce::Component::SafePointer<juce::Component>> watched;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScreenKey)
};

// How "Train some more" shares the program with the window. A run that ends
// within `short_run` trains inside the click, as one, and the window waits for
// it; a longer one goes on on a thread of its own (BackgroundTraining), while
// the window, its close button and screen readers answer as when idle, "Epochs
// so far" climbs and Escape stops the run. Either way the network learns
// exactly as in one run.
struct TrainingPace
{
    std::chrono::milliseconds first_look { 50 };    // trained in the click before the run's length is judged
    std::chrono::milliseconds short_run { 1000 };
    // How often a long run's total is shown as it climbs. Each change is news
    // on the accessibility bus that a screen reader works through: ten a second
    // kept Orca on a busy machine behind, Escape's result said 7 s late.
    std::chrono::milliseconds show_every { 500 };
};

// Whether a run that has trained `trained` of the `asked` epochs in `so_far` is
// expected, at that pace, to take longer than `pace.short_run` in all: judged
// by the whole run's length, not by the time it has taken so far.
bool is_long_run (std::chrono::nanoseconds so_far, int trained, int asked, const TrainingPace& pace);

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

    // Repaints the area that the outline takes round one of the screen's controls.
    void repaint_round (juce::Component* control);

    juce::Component& screen;
    std::vector<juce::Component::SafePointer<juce::Component>> controls;
    bool shown = false;

    // The control that the outline is drawn round, as last painted for.
    juce::Component::SafePointer<juce::Component> outlined;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardFocusOutline)
};

// The screen's context menu: its companion views, each with a key of its own
// that opens it from anywhere on the screen. Opened as desktop programs open
// theirs: a right click on the screen's background or on a text it shows
// (the controls keep what a click does to them, the editor its own menu),
// Shift+F10, or the keyboard's menu key.
class ScreenMenu : private juce::KeyListener,
                   private juce::MouseListener
{
public:
    explicit ScreenMenu (juce::Component& screen);
    ~ScreenMenu() override;

    // An item: its text, its key, and what it does.
    void add_item (const juce::String& text, const juce::KeyPress& shortcut, std::function<void()> action);

    // The items' texts with their keys, as the screen's help says them.
    juce::String describe_items() const;

    // Starts listening on the screen and those of its controls that take the
    // focus; called once they are all in place.
    void watch();

    // Shows the menu beside the control with the keyboard focus, or at the
    // point given (in the screen's coordinates).
    void show (std::optional<juce::Point<int>> at = std::nullopt);

    // The platform's menu key as JUCE's key codes name it, which JUCE hands
    // on only as a key going down; 0 where the platform has none.
    int menu_key_code = 0;

    // How a key is written in the menu and the help: "Ctrl+L".
    static juce::String key_text (const juce::KeyPress& key);

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged (bool is_key_down, juce::Component* origin) override;
    void mouseDown (const juce::MouseEvent& event) override;

    struct Item
    {
        juce::String text;
        juce::KeyPress shortcut;
        std::function<void()> action;
    };

    juce::Component& screen;
    std::vector<Item> items;
    std::vector<juce::Component::SafePointer<juce::Component>> watched;
    bool menu_key_was_down = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScreenMenu)
};

class MainContentComponent : public juce::Component,
                             public TrainerState,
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

    // Trains for the number of epochs in the editor and shows the result; a
    // long run goes on after it returns (see TrainingPace).
    void train_ann();

    // Whether a long training run is under way.
    bool is_training() const override   { return background_run != nullptr; }

    // Ends a long run where it stands and shows its result, as if the epochs
    // trained so far had been asked for; whether a run was under way.
    bool stop_training();

    // Throws the network away and starts again from a fresh one.
    void reset_ann();

    // The answer of the last recognition pass, in words (OutputPanel::answer_in_words).
    const juce::String& answer() const   { return answer_words; }

    // Adds an item to the screen's context menu that opens a companion view,
    // and its key to the screen's help.
    void add_companion_view (const juce::String& item, const juce::KeyPress& shortcut, std::function<void()> open);

    // The screen's context menu.
    ScreenMenu& context_menu()  { return menu; }

    // What a companion view reads (TrainerState).
    void add_listener (TrainerState::Listener& listener) override;
    void remove_listener (TrainerState::Listener& listener) override;
    juce::String program_name() const override                          { return profile.name; }
    LearningCurve learning_curve() const override;
    LearningCurve previous_learning_curve() const override              { return previous_curve; }
    NetworkSnapshot network_snapshot() const override;
    std::vector<juce::String> output_names() const override             { return profile.output_names; }

    // Adds "Number Output:" and the large digit beside it, for the panels that name a digit.
    void add_number_output (juce::Label& caption, juce::Label& value);

    // Adds a slider configured as a segment slider for segment i, listened to by the
    // screen, titled for screen readers as the word given and the segment's name.
    void add_segment_slider (juce::Slider& slider, int segment, const juce::String& title_word);

    const VariantProfile& profile;

    std::unique_ptr<MultiLayerPerceptron> ann;
    const juce::NotificationType label_notification = juce::dontSendNotification;
    int epochs_so_far = 0;

    TrainingPace training_pace;

    std::array<SegmentSlider, segment_count> segment_sliders;

    juce::Label epochs_caption;
    EpochsEditor epochs_editor;
    OneLineTextButton train_button;
    juce::Label error_caption;
    ValueLabel error_value;
    juce::Label epochs_so_far_caption;
    ValueLabel epochs_so_far_value;

    std::unique_ptr<OutputPanel> output_panel;

    juce::TextButton reset_button;

private:
    using Clock = std::chrono::steady_clock;

    // Calls the screen back to show a long run's progress, and its end.
    struct ProgressTimer : juce::Timer
    {
        explicit ProgressTimer (MainContentComponent& s) : screen (s) {}
        void timerCallback() override   { screen.show_progress(); }
        MainContentComponent& screen;
    };

    void make_network();
    void show_epochs_so_far();
    void set_reading_order();

    // The network's answer, taken between two epochs of a long run under way.
    std::vector<double> run_network (std::vector<double> input);

    // What `use` returns, called where it may use the network: at once when
    // no long run is under way, else between two of its epochs, through a hold.
    template <typename Use>
    auto with_network (Use&& use) const
    {
        std::optional<BackgroundTraining::Hold> hold;

        if (background_run != nullptr)
            hold.emplace (*background_run);

        return use();
    }

    // The segment sliders' values, in segment order.
    std::vector<double> segment_values() const;

    // One epoch of the ten digits on the network; the sum of their errors.
    double train_epoch();

    // Trains the epochs left until the deadline has passed or none is left, at
    // least one; adds each to the total as it ends.
    void train_epochs_until (Clock::time_point deadline);

    // An epoch total after `trained` more epochs, stopping at the largest it can show.
    static int total_after (int total, int trained);

    // Long runs: the epochs left go on on a thread of their own; the total
    // climbs on the screen until the run ends or is ended, and then the result
    // shows as after a short run.
    void train_in_background();
    void show_progress();
    void end_background_run (const juce::String& how_it_ended);

    // A move of a segment by Home, End, Page Up or Page Down. The answer is
    // told after it even when it stays the same: Orca 43 says no slider value
    // equal to the last it said, and End at the end moves nothing, so the
    // learner would hear nothing at all.
    void move_by_key (juce::Slider& slider, double value);
    bool answer_told = false;

    void show_training_result (const juce::String& how_it_ended = {});

    // Tells screen readers what a button brought about: it becomes the button's
    // description (where Orca 43 hears it, and "where am I" finds it) until the
    // answer or the other button's news replaces it, and is announced.
    void tell (juce::Button& pressed, const juce::String& news);

    // The error and the epoch total as they read, with the answer.
    juce::String training_state() const;

    juce::String answer_words;

    // Every epoch's mean error since the network was made, recorded as each
    // epoch ends (on the run's thread during a long run), and the last curve
    // of a network that "Reset" replaced.
    LearningCurve curve, previous_curve;
    std::vector<TrainerState::Listener*> watchers;
    void tell_watchers (void (TrainerState::Listener::*news)());

    // Of the run under way: epochs still to train in the click, and the sum of
    // the errors of the last epoch trained.
    int epochs_left = 0;
    double last_epoch_error = 0.0;

    // A long run on its own thread, which holds the network while it lives: the
    // message thread uses the network meanwhile only through a hold
    // (run_network). The total it adds to is the one at its start.
    std::unique_ptr<BackgroundTraining> background_run;
    int total_before_run = 0;
    Clock::time_point total_shown_at;
    ProgressTimer progress_timer { *this };

    ScreenKey escape_stops_training { juce::KeyPress (juce::KeyPress::escapeKey),
                                      [this] (juce::Component&) { return stop_training(); } };

    // Space presses a button as Return does, as every toolkit's buttons take both.
    ScreenKey space_presses_buttons { juce::KeyPress (juce::KeyPress::spaceKey), press_if_button };
    static bool press_if_button (juce::Component& control);

    ScreenMenu menu { *this };

    // Last, so that it lets go of the controls before they go.
    KeyboardFocusOutline focus_outline { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
