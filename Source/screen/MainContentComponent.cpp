#include "MainContentComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <utility>

const std::array<SegmentPlace, segment_count> segment_places {{
    { juce::Slider::LinearHorizontal, juce::Slider::TextBoxAbove, {  92,  20, 100,  50 }, {  92,  40, 100,  25 } }, // a
    { juce::Slider::LinearVertical,   juce::Slider::TextBoxRight, { 192,  70,  72, 100 }, { 192,  70,  25, 100 } }, // b
    { juce::Slider::LinearVertical,   juce::Slider::TextBoxRight, { 192, 205,  72, 100 }, { 192, 205,  25, 100 } }, // c
    { juce::Slider::LinearHorizontal, juce::Slider::TextBoxAbove, {  92, 290, 100,  50 }, {  92, 310, 100,  25 } }, // d
    { juce::Slider::LinearVertical,   juce::Slider::TextBoxLeft,  {  20, 205,  72, 100 }, {  65, 205,  25, 100 } }, // e
    { juce::Slider::LinearVertical,   juce::Slider::TextBoxLeft,  {  20,  70,  72, 100 }, {  65,  70,  25, 100 } }, // f
    { juce::Slider::LinearHorizontal, juce::Slider::TextBoxAbove, {  92, 155, 100,  50 }, {  92, 175, 100,  25 } }, // g
}};

const std::array<const char*, segment_count> segment_names {
    NEEDS_TRANS ("A, top"), NEEDS_TRANS ("B, upper right"), NEEDS_TRANS ("C, lower right"), NEEDS_TRANS ("D, bottom"),
    NEEDS_TRANS ("E, lower left"), NEEDS_TRANS ("F, upper left"), NEEDS_TRANS ("G, middle")
};

const std::array<std::array<double, segment_count>, 10> digit_segments {{
    //  a    b    c    d    e    f    g
    { 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.0 }, // 0
    { 0.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0 }, // 1
    { 1.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0 }, // 2
    { 1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 1.0 }, // 3
    { 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0 }, // 4
    { 1.0, 0.0, 1.0, 1.0, 0.0, 1.0, 1.0 }, // 5
    { 1.0, 0.0, 1.0, 1.0, 1.0, 1.0, 1.0 }, // 6
    { 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0 }, // 7
    { 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0 }, // 8
    { 1.0, 1.0, 1.0, 1.0, 0.0, 1.0, 1.0 }, // 9
}};

juce::Colour segment_colour (double value)
{
    const auto redder = static_cast<int> (value * 25.0);
    const auto paler = static_cast<int> (value * 230.0);
    const auto grey = static_cast<juce::uint8> (230 - paler);
    return juce::Colour::fromRGB (static_cast<juce::uint8> (230 + redder), grey, grey);
}

juce::String six_decimals (double value)
{
    return std::to_string (value); // %f, at any magnitude
}

juce::String cut_decimals (double value, int places)
{
    const auto shown = six_decimals (value);
    return shown.substring (0, shown.indexOfChar ('.') + 1 + places);
}

juce::String error_in_words (double value)
{
    // Six decimals give a small error two significant digits from 0.00001 on;
    // below, as many decimals as give two, down to a bound past which the
    // digits would be a long string of zeros.
    constexpr double two_digits_shown = 0.00001, smallest_said = 1e-12;

    if (! (value > 0.0) || value >= two_digits_shown)
        return glimt_language::number_text (six_decimals (value));

    if (value < smallest_said)
        return TRANS ("below {number}").replace ("{number}", glimt_language::number_text ("0.000000000001"));

    const auto decimals = 1 - static_cast<int> (std::floor (std::log10 (value)));
    std::array<char, 32> text {};
    std::snprintf (text.data(), text.size(), "%.*f", decimals, value);
    return glimt_language::number_text (text.data());
}

int parse_epoch_count (const juce::String& text)
{
    auto c = text.getCharPointer();

    while (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\v' || *c == '\f' || *c == '\r')
        ++c;

    const bool negative = (*c == '-');

    if (*c == '-' || *c == '+')
        ++c;

    // One past the largest magnitude keeps the scan linear however long the text.
    constexpr std::int64_t cap = std::int64_t { std::numeric_limits<int>::max() } + 1;
    std::int64_t magnitude = 0;

    for (; *c >= '0' && *c <= '9'; ++c)
        magnitude = std::min (cap, magnitude * 10 + static_cast<std::int64_t> (*c - '0'));

    const auto count = negative ? -magnitude : magnitude;
    return static_cast<int> (juce::jlimit<std::int64_t> (std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max(),
                                                         count));
}

//==============================================================================
namespace
{
    // A label's text, read-only, as the value of its accessibility handler.
    class LabelText : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit LabelText (const ValueLabel& l) : label (l) {}

        bool isReadOnly() const override                            { return true; }
        juce::String getCurrentValueAsString() const override       { return label.read_text(); }
        void setValueAsString (const juce::String&) override        {}

    private:
        const ValueLabel& label;
    };
}

void ValueLabel::read_sign_as (const juce::String& shown, const juce::String& words)
{
    sign = shown;
    words_for_sign = words;
}

void ValueLabel::set_text_read_as (const juce::String& shown, const juce::String& words)
{
    setText (shown, juce::dontSendNotification);
    read_as = { shown, words };
}

juce::String ValueLabel::read_text() const
{
    const auto text = getText();

    if (sign.isNotEmpty() && text == sign)
        return words_for_sign;

    return text == read_as.first ? read_as.second : text;
}

std::unique_ptr<juce::AccessibilityHandler> ValueLabel::createAccessibilityHandler()
{
    // The base handler's name is the component's title.
    return std::make_unique<juce::AccessibilityHandler> (*this,
                                                         juce::AccessibilityRole::label,
                                                         juce::AccessibilityActions {},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<LabelText> (*this) });
}

//==============================================================================
void OneLineTextButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& look = getLookAndFeel();
    look.drawButtonBackground (g, *this, findColour (getToggleState() ? buttonOnColourId : buttonColourId),
                               highlighted, down);

    // Font, colour and place of the text as JUCE's own drawButtonText has them.
    const auto font = look.getTextButtonFont (*this, getHeight());
    const auto y_indent = juce::jmin (4, proportionOfHeight (0.3f));
    const auto corner = juce::jmin (getHeight(), getWidth()) / 2;
    const auto font_indent = juce::roundToInt (font.getHeight() * 0.6f);
    const auto left = juce::jmin (font_indent, 2 + corner / (isConnectedOnLeft() ? 4 : 2));
    const auto right = juce::jmin (font_indent, 2 + corner / (isConnectedOnRight() ? 4 : 2));
    const auto text_width = getWidth() - left - right;

    if (text_width <= 0)
        return;

    g.setFont (font);
    g.setColour (findColour (getToggleState() ? textColourOnId : textColourOffId)
                     .withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (getButtonText(), left, y_indent, text_width, getHeight() - y_indent * 2,
                      juce::Justification::centred, 1, 0.5f);
}

//==============================================================================
bool SegmentSlider::keyPressed (const juce::KeyPress& key)
{
    // With a modifier the key is not the slider's, as with JUCE's arrow keys.
    if (! key.getModifiers().isAnyModifierKeyDown())
    {
        const auto tenth = getRange().getLength() / 10.0;

        for (const auto& [code, value] : { std::pair<int, double> { juce::KeyPress::homeKey, getMinimum() },
                                           { juce::KeyPress::endKey, getMaximum() },
                                           { juce::KeyPress::pageUpKey, getValue() + tenth },
                                           { juce::KeyPress::pageDownKey, getValue() - tenth } })
        {
            if (key.isKeyCode (code))
            {
                if (on_key_move != nullptr)
                    on_key_move (value);
                else
                    setValue (value, juce::sendNotificationSync);

                return true;
            }
        }
    }

    return juce::Slider::keyPressed (key);
}

void EpochsEditor::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);

    if (cause == focusChangedByTabKey)
        selectAll();
}

//==============================================================================
ScreenKey::ScreenKey (const juce::KeyPress& key_to_hear, std::function<bool (juce::Component&)> what_it_does)
    : key (key_to_hear), action (std::move (what_it_does))
{
}

ScreenKey::~ScreenKey()
{
    for (auto& component : watched)
        if (component != nullptr)
            component->removeKeyListener (this);
}

void ScreenKey::watch (juce::Component& screen)
{
    // The focused control's listeners hear the key first, then its parents'.
    auto components = juce::KeyboardFocusTraverser().getAllComponents (&screen);
    components.push_back (&screen);

    for (auto* component : components)
    {
        component->addKeyListener (this);
        watched.emplace_back (component);
    }
}

bool ScreenKey::keyPressed (const juce::KeyPress& pressed, juce::Component* origin)
{
    return origin != nullptr && pressed == key && action (*origin);
}

//==============================================================================
ScreenMenu::ScreenMenu (juce::Component& screen_with_menu)
    : screen (screen_with_menu)
{
    // Clicks on the screen's texts too, not just on its background.
    screen.addMouseListener (this, true);
}

ScreenMenu::~ScreenMenu()
{
    screen.removeMouseListener (this);

    for (auto& component : watched)
        if (component != nullptr)
            component->removeKeyListener (this);
}

void ScreenMenu::add_item (const juce::String& text, const juce::KeyPress& shortcut, std::function<void()> action)
{
    items.push_back ({ text, shortcut, std::move (action) });
}

juce::String ScreenMenu::key_text (const juce::KeyPress& key)
{
    juce::String text;
    const auto modifiers = key.getModifiers();

    if (modifiers.isCtrlDown())
        text << TRANS ("Ctrl") << "+";

    if (modifiers.isAltDown())
        text << TRANS ("Alt") << "+";

    if (modifiers.isShiftDown())
        text << TRANS ("Shift") << "+";

    return text + juce::String::charToString (juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key.getKeyCode())));
}

juce::String ScreenMenu::describe_items() const
{
    juce::StringArray described;

    for (const auto& item : items)
        described.add (item.text + ": " + key_text (item.shortcut));

    return described.joinIntoString (". ");
}

void ScreenMenu::watch()
{
    auto components = juce::KeyboardFocusTraverser().getAllComponents (&screen);
    components.push_back (&screen);

    for (auto* component : components)
    {
        component->addKeyListener (this);
        watched.emplace_back (component);
    }
}

void ScreenMenu::show (std::optional<juce::Point<int>> at)
{
    if (items.empty())
        return;

    juce::PopupMenu popup;
    int id = 0;

    for (const auto& item : items)
    {
        juce::PopupMenu::Item entry (item.text);
        entry.itemID = ++id;
        entry.shortcutKeyDescription = key_text (item.shortcut);
        popup.addItem (std::move (entry));
    }

    auto options = juce::PopupMenu::Options();

    if (at.has_value())
    {
        options = options.withTargetScreenArea (juce::Rectangle<int> (1, 1) + screen.localPointToGlobal (*at));
    }
    else
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        options = options.withTargetComponent (focused != nullptr && screen.isParentOf (focused) ? focused : &screen);
    }

    // Chosen later, on the message thread: the screen may be gone by then.
    juce::Component::SafePointer<juce::Component> alive (&screen);
    popup.showMenuAsync (options, [this, alive] (int chosen)
    {
        if (alive != nullptr && chosen > 0 && chosen <= static_cast<int> (items.size()))
            items[static_cast<std::size_t> (chosen - 1)].action();
    });
}

bool ScreenMenu::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
    {
        show();
        return true;
    }

    for (const auto& item : items)
    {
        if (key == item.shortcut)
        {
            item.action();
            return true;
        }
    }

    return false;
}

bool ScreenMenu::keyStateChanged (bool is_key_down, juce::Component*)
{
    // The menu opens as the key goes down, once however long it is held.
    const auto down = menu_key_code != 0 && is_key_down && juce::KeyPress::isKeyCurrentlyDown (menu_key_code);

    if (down && ! menu_key_was_down)
    {
        menu_key_was_down = true;
        show();
        return true;
    }

    menu_key_was_down = down;
    return false;
}

void ScreenMenu::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu())
        return;

    // A control keeps what a right click does to it: a slider moves, the editor has a menu of its own.
    for (auto* component = event.eventComponent; component != nullptr && component != &screen;
         component = component->getParentComponent())
        if (dynamic_cast<juce::Slider*> (component) != nullptr || dynamic_cast<juce::Button*> (component) != nullptr
            || dynamic_cast<juce::TextEditor*> (component) != nullptr)
            return;

    show (event.getEventRelativeTo (&screen).getPosition());
}

//==============================================================================
// Dark blue, so that it stands out from the light grey background (14.0:1) and
// from a fully lit red segment beside it (4.0:1).
const juce::Colour KeyboardFocusOutline::colour = juce::Colour::fromRGB (0, 0, 128);

KeyboardFocusOutline::KeyboardFocusOutline (juce::Component& screen_to_outline)
    : screen (screen_to_outline)
{
    // Presses on the controls too, not just on the screen's own background.
    screen.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KeyboardFocusOutline::~KeyboardFocusOutline()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    screen.removeMouseListener (this);

    for (auto& control : controls)
        if (control != nullptr)
            control->removeKeyListener (this);
}

void KeyboardFocusOutline::watch_controls()
{
    // A focused control gets each key before its parents and may use it up, as a
    // slider does the arrow keys; its key listeners hear of the key before it does.
    for (auto* control : juce::KeyboardFocusTraverser().getAllComponents (&screen))
    {
        control->addKeyListener (this);
        controls.emplace_back (control);
    }
}

bool KeyboardFocusOutline::keyPressed (const juce::KeyPress&, juce::Component*)
{
    show (true);
    return false; // the key still goes where it would have gone
}

void KeyboardFocusOutline::mouseDown (const juce::MouseEvent&)
{
    show (false);
}

void KeyboardFocusOutline::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    show (false);
}

void KeyboardFocusOutline::globalFocusChanged (juce::Component*)
{
    // Tab has moved the focus (the key that did it has already shown the
    // outline). Only where the outline was and where it goes are painted anew:
    // the whole screen took a sanitizer build on a busy machine over a second,
    // in which no screen reader was answered.
    auto* now = focused_control();

    if (shown && now != outlined.getComponent())
    {
        repaint_round (outlined);
        repaint_round (now);
    }

    outlined = now;
}

void KeyboardFocusOutline::show (bool should_show)
{
    if (shown != should_show)
    {
        shown = should_show;
        outlined = focused_control();
        repaint_round (outlined);
    }
}

void KeyboardFocusOutline::repaint_round (juce::Component* control)
{
    if (control != nullptr)
        screen.repaint (control->getBounds().expanded (width));
}

juce::Component* KeyboardFocusOutline::focused_control() const
{
    auto* component = juce::Component::getCurrentlyFocusedComponent();

    while (component != nullptr && component->getParentComponent() != &screen)
        component = component->getParentComponent();

    return component;
}

void KeyboardFocusOutline::paint (juce::Graphics& g, const juce::RectangleList<int>& keep_clear) const
{
    if (auto* control = focused_control())
    {
        // Outside the control, so that none of it is hidden; the segments it
        // adjoins stay as they are, and the outline passes behind them.
        juce::RectangleList<int> outline (control->getBounds().expanded (width));
        outline.subtract (control->getBounds());
        outline.subtract (keep_clear);

        g.setColour (colour);
        g.fillRectList (outline);
    }
}

//==============================================================================
MainContentComponent::MainContentComponent()
    : MainContentComponent (program_variant())
{
}

MainContentComponent::MainContentComponent (const VariantProfile& variant)
    : profile (variant)
{
    std::srand (static_cast<unsigned int> (std::time (nullptr)));
    make_network();

    // Set on the default look-and-feel, so they reach every widget of the program.
    auto& defaults = getLookAndFeel();
    const auto light = juce::Colour::fromRGB (230, 230, 230);
    const auto background = juce::Colour::fromRGB (240, 240, 240);
    defaults.setColour (juce::Slider::thumbColourId, juce::Colour::fromRGB (110, 110, 110));
    defaults.setColour (juce::Slider::textBoxOutlineColourId, background);
    defaults.setColour (juce::Slider::textBoxTextColourId, juce::Colours::black);
    defaults.setColour (juce::Slider::backgroundColourId, light);
    defaults.setColour (juce::Slider::trackColourId, light);
    defaults.setColour (juce::TextButton::buttonColourId, light);
    defaults.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    defaults.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    defaults.setColour (juce::Label::textColourId, juce::Colours::black);
    defaults.setColour (juce::Label::backgroundColourId, background);
    defaults.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    defaults.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);

    addAndMakeVisible (epochs_caption);
    addAndMakeVisible (epochs_editor);
    epochs_caption.setText (TRANS ("Epochs to Train:"), label_notification);
    epochs_editor.setText ("10");
    // A count's worth of characters and room for spaces and signs: JUCE 7's
    // editor stalls on a word of 65,536, pasted or set by a screen reader.
    epochs_editor.setInputRestrictions (32);
    epochs_editor.setTitle (TRANS ("Epochs to train"));
    // Return in the form's field presses its default button, as in every toolkit's forms.
    epochs_editor.onReturnKey = [this] { train_button.triggerClick(); };

    addAndMakeVisible (train_button);
    train_button.setButtonText (TRANS ("Train some more"));
    train_button.addListener (this);

    addAndMakeVisible (error_caption);
    addAndMakeVisible (error_value);
    error_caption.setText (TRANS ("Training Error:"), label_notification);
    error_value.setText (TRANS ("---"), label_notification);
    error_value.setJustificationType (juce::Justification::centred);
    error_value.setTitle (TRANS ("Training error"));

    addAndMakeVisible (epochs_so_far_caption);
    addAndMakeVisible (epochs_so_far_value);
    epochs_so_far_caption.setText (TRANS ("Epochs so far:"), label_notification);
    show_epochs_so_far();
    epochs_so_far_value.setJustificationType (juce::Justification::centred);
    epochs_so_far_value.setTitle (TRANS ("Epochs so far"));

    output_panel = profile.make_output_panel();
    output_panel->add_to (*this);

    addAndMakeVisible (reset_button);
    reset_button.setButtonText (TRANS ("Reset"));
    reset_button.addListener (this);

    for (int segment = 0; segment < segment_count; ++segment)
    {
        auto& slider = segment_sliders[static_cast<std::size_t> (segment)];
        add_segment_slider (slider, segment, TRANS ("Segment"));
        slider.setWantsKeyboardFocus (true);
        slider.on_key_move = [this, &slider] (double value) { move_by_key (slider, value); };
    }

    // Screen readers skip "---"; before the first training there is no error.
    error_value.read_sign_as (TRANS ("---"), TRANS ("not trained yet"));

    set_reading_order();
    focus_outline.watch_controls();
    escape_stops_training.watch (*this);
    space_presses_buttons.watch (*this);
    menu.watch();
    setSize (profile.screen_width, profile.screen_height);
    run_ann();
}

MainContentComponent::~MainContentComponent()
{
    // A long run trains the network: it ends before anything it uses goes.
    background_run.reset();
}

void MainContentComponent::make_network()
{
    ann = std::make_unique<MultiLayerPerceptron> (profile.layer_sizes, 1.0, 0.5);
}

void MainContentComponent::set_reading_order()
{
    // Tab and screen readers go through the screen as a learner works it: the
    // segments a to g, the training controls, the network's answer, "Reset".
    // Without an order JUCE goes by position, which jumps between the display
    // and the controls beside it.
    std::vector<juce::Component*> order;

    for (auto& slider : segment_sliders)
        order.push_back (&slider);

    order.insert (order.end(), { &epochs_caption, &epochs_editor, &train_button, &error_caption,
                                 &error_value, &epochs_so_far_caption, &epochs_so_far_value });

    const auto answer = output_panel->reading_order();
    order.insert (order.end(), answer.begin(), answer.end());
    order.push_back (&reset_button);

    for (std::size_t i = 0; i < order.size(); ++i)
        order[i]->setExplicitFocusOrder (static_cast<int> (i) + 1);
}

void MainContentComponent::add_companion_view (const juce::String& item, const juce::KeyPress& shortcut,
                                               std::function<void()> open)
{
    menu.add_item (item, shortcut, std::move (open));
    setHelpText (TRANS ("Shift+F10 opens the context menu.") + " " + menu.describe_items() + ".");
}

void MainContentComponent::add_number_output (juce::Label& caption, juce::Label& value)
{
    addAndMakeVisible (value);
    addAndMakeVisible (caption);
    caption.setText (TRANS ("Number Output:"), label_notification);
    value.setFont (juce::Font (60.0f, juce::Font::plain));
    value.setJustificationType (juce::Justification::centred);
    value.setTitle (TRANS ("Number output"));
}

void MainContentComponent::add_segment_slider (juce::Slider& slider, int segment, const juce::String& title_word)
{
    const auto& place = segment_places[static_cast<std::size_t> (segment)];
    slider.setTitle (title_word + " " + TRANS (segment_names[static_cast<std::size_t> (segment)]));

    addAndMakeVisible (slider);
    slider.setRange (0.0, 1.0, 0.0);
    slider.addListener (this);
    slider.setSliderStyle (place.style);
    slider.setTextBoxStyle (place.text_box, true, 60, 20);
    slider.setNumDecimalPlacesToDisplay (2);
    slider.textFromValueFunction = [] (double value) { return glimt_language::number_text (juce::String (value, 2)); };
    slider.updateText();
}

//==============================================================================
void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour::fromRGB (240, 240, 240));

    for (std::size_t segment = 0; segment < segment_sliders.size(); ++segment)
    {
        g.setColour (segment_colour (segment_sliders[segment].getValue()));
        g.fillRect (segment_places[segment].rectangle);
    }

    output_panel->paint (g);
}

void MainContentComponent::paintOverChildren (juce::Graphics& g)
{
    // A screen worked with the mouse repaints on every slider move: nothing to
    // gather for an outline that is not shown.
    if (! focus_outline.is_shown())
        return;

    // Over the children, which would otherwise hide parts of the outline; never
    // over a painted segment.
    juce::RectangleList<int> segments;

    for (const auto& place : segment_places)
        segments.add (place.rectangle);

    for (const auto& rectangle : output_panel->painted_segments())
        segments.add (rectangle);

    focus_outline.paint (g, segments);
}

void MainContentComponent::resized()
{
    for (std::size_t segment = 0; segment < segment_sliders.size(); ++segment)
        segment_sliders[segment].setBounds (segment_places[segment].slider_bounds);

    epochs_caption       .setBounds (290,  30, 90, 25);
    epochs_editor        .setBounds (380,  30, 90, 25);
    train_button         .setBounds (380,  60, 90, 25);
    error_caption        .setBounds (290,  90, 90, 25);
    error_value          .setBounds (380,  90, 90, 25);
    epochs_so_far_caption.setBounds (290, 120, 90, 25);
    epochs_so_far_value  .setBounds (380, 120, 90, 25);

    output_panel->lay_out();
    reset_button.setBounds (profile.reset_bounds);

    // The screen keeps its size whatever the window tries to give it.
    setSize (profile.screen_width, profile.screen_height);
}

void MainContentComponent::sliderValueChanged (juce::Slider* slider)
{
    const auto colour = segment_colour (slider->getValue());
    slider->setColour (juce::Slider::backgroundColourId, colour);
    slider->setColour (juce::Slider::trackColourId, colour);

    const auto answer_before = answer_words;
    run_ann();
    repaint();

    // A move that changes the answer is told at once, after the segment's value.
    if (answer_words != answer_before)
    {
        for (auto* button : { static_cast<juce::Button*> (&train_button), static_cast<juce::Button*> (&reset_button) })
            button->setDescription ({});

        juce::AccessibilityHandler::postAnnouncement (answer_words, juce::AccessibilityHandler::AnnouncementPriority::medium);
        answer_told = true;
    }

    tell_watchers (&TrainerState::Listener::inputs_changed);
}

void MainContentComponent::move_by_key (juce::Slider& slider, double value)
{
    answer_told = false;
    slider.setValue (value, juce::sendNotificationSync);

    if (! std::exchange (answer_told, true))
        juce::AccessibilityHandler::postAnnouncement (answer_words, juce::AccessibilityHandler::AnnouncementPriority::medium);
}

void MainContentComponent::buttonClicked (juce::Button* button)
{
    if (button == &train_button)
        train_ann();

    if (button == &reset_button)
        reset_ann();
}

//==============================================================================
std::vector<double> MainContentComponent::segment_values() const
{
    std::vector<double> input;
    input.reserve (segment_sliders.size());

    for (auto& slider : segment_sliders)
        input.push_back (slider.getValue());

    return input;
}

void MainContentComponent::run_ann()
{
    const auto out = run_network (segment_values());
    output_panel->show_outputs (out);

    // The answer is the segments' description: screen readers say it after a
    // segment's name, and after its value when it changes.
    if (auto words = output_panel->answer_in_words (out); words != answer_words)
    {
        answer_words = std::move (words);

        for (auto& slider : segment_sliders)
            slider.setDescription (answer_words);

        // Output segments (Glimt_7to7) too: "where am I" on one says what they draw.
        for (auto* shown : output_panel->reading_order())
            if (auto* output = dynamic_cast<juce::Slider*> (shown))
                output->setDescription (answer_words);
    }
}

std::vector<double> MainContentComponent::run_network (std::vector<double> input)
{
    return with_network ([&] { return ann->run (std::move (input)); });
}

NetworkSnapshot MainContentComponent::network_snapshot() const
{
    // Its own pass writes only the network's values, which every pass and
    // every training step writes afresh before it reads them.
    return with_network ([this] { return NetworkSnapshot::of (*ann, segment_values()); });
}

bool is_long_run (std::chrono::nanoseconds so_far, int trained, int asked, const TrainingPace& pace)
{
    if (trained >= asked)
        return false;

    // Without an epoch to go by, the run is taken as long: the window never waits on a guess.
    if (trained <= 0)
        return true;

    // The whole run at this pace, so_far * asked / trained, against short_run,
    // multiplied out so that a run of exactly short_run is short.
    const auto expected = static_cast<double> (so_far.count()) * asked;
    const auto allowed = static_cast<double> (std::chrono::nanoseconds (pace.short_run).count()) * trained;
    return expected > allowed;
}

void MainContentComponent::train_ann()
{
    // One run at a time: a click during a long run leaves it to go on alone.
    if (is_training())
        return;

    const auto epochs = parse_epoch_count (epochs_editor.getText());

    // No epoch, no error to show: the label keeps the last one (or "---"), and a
    // negative count trains nothing and so counts nothing.
    if (epochs <= 0)
    {
        show_epochs_so_far();
        run_ann();
        tell (train_button, training_state());
        return;
    }

    epochs_left = epochs;
    const auto started = Clock::now();
    train_epochs_until (started + training_pace.first_look);

    // Judged by the pace so far: a run that will end within a short while
    // ends here, in the click, as a short one always did.
    if (epochs_left > 0 && ! is_long_run (Clock::now() - started, epochs - epochs_left, epochs, training_pace))
        train_epochs_until (started + 2 * training_pace.short_run);

    if (epochs_left > 0)
    {
        train_in_background();
        tell (train_button, TRANS ("Training {count} epochs, Escape stops.").replace ("{count}", juce::String (epochs)));
        return;
    }

    show_training_result();
}

double MainContentComponent::train_epoch()
{
    double error = 0.0;

    for (std::size_t digit = 0; digit < digit_segments.size(); ++digit)
        error = error + ann->train (digit_segments[digit].data(), profile.training_targets[digit].data());

    // The mean of the ten errors, as the error label shows the last epoch's.
    curve.add (error / 10.0);
    return error;
}

LearningCurve MainContentComponent::learning_curve() const
{
    return with_network ([this] { return curve; });
}

void MainContentComponent::add_listener (TrainerState::Listener& listener)
{
    if (std::find (watchers.begin(), watchers.end(), &listener) == watchers.end())
        watchers.push_back (&listener);
}

void MainContentComponent::remove_listener (TrainerState::Listener& listener)
{
    watchers.erase (std::remove (watchers.begin(), watchers.end(), &listener), watchers.end());
}

void MainContentComponent::tell_watchers (void (TrainerState::Listener::*news)())
{
    // A watcher told may stop watching, or another start.
    for (auto* watcher : std::vector<TrainerState::Listener*> (watchers))
        if (std::find (watchers.begin(), watchers.end(), watcher) != watchers.end())
            (watcher->*news)();
}

void MainContentComponent::train_epochs_until (Clock::time_point deadline)
{
    // The clock is read every few epochs only: an epoch takes a microsecond or two.
    for (int epoch = 1; epochs_left > 0; ++epoch)
    {
        last_epoch_error = train_epoch();
        --epochs_left;
        epochs_so_far = total_after (epochs_so_far, 1);

        if (epoch % 16 == 0 && Clock::now() >= deadline)
            break;
    }
}

int MainContentComponent::total_after (int total, int trained)
{
    // The total stops at the largest count it can show.
    const auto sum = std::int64_t { total } + trained;
    return static_cast<int> (std::min<std::int64_t> (sum, std::numeric_limits<int>::max()));
}

void MainContentComponent::train_in_background()
{
    // The network is the run's from here on; the message thread, which only
    // shows it and answers, keeps away from it but for its recognition pass.
    total_before_run = epochs_so_far;
    background_run = std::make_unique<BackgroundTraining> ([this] { return train_epoch(); }, epochs_left);
    epochs_left = 0;

    show_epochs_so_far();
    total_shown_at = Clock::now();

    // Looks more often than it shows, so that the result follows the run's end closely.
    const auto look_every = std::min (training_pace.show_every, std::chrono::milliseconds (50));
    progress_timer.startTimer (std::max (1, static_cast<int> (look_every.count())));
}

void MainContentComponent::show_progress()
{
    if (background_run == nullptr)
    {
        progress_timer.stopTimer();
        return;
    }

    if (background_run->finished())
    {
        end_background_run ({});
        return;
    }

    if (const auto now = Clock::now(); now - total_shown_at >= training_pace.show_every)
    {
        total_shown_at = now;
        epochs_so_far = total_after (total_before_run, background_run->epochs_done());
        show_epochs_so_far();
    }

    tell_watchers (&TrainerState::Listener::training_progressed);
}

void MainContentComponent::end_background_run (const juce::String& how_it_ended)
{
    progress_timer.stopTimer();
    background_run->stop();

    // Once stopped, the run's count and error are those of its last epoch.
    const auto trained = background_run->epochs_done();

    if (trained > 0)
        last_epoch_error = background_run->last_error();

    epochs_so_far = total_after (total_before_run, trained);
    background_run.reset();
    show_training_result (how_it_ended);
}

bool MainContentComponent::press_if_button (juce::Component& control)
{
    auto* button = dynamic_cast<juce::Button*> (&control);

    if (button == nullptr || ! button->isEnabled())
        return false;

    button->triggerClick();
    return true;
}

bool MainContentComponent::stop_training()
{
    if (! is_training())
        return false;

    end_background_run (TRANS ("Stopped.") + " ");
    return true;
}

void MainContentComponent::show_training_result (const juce::String& how_it_ended)
{
    error_value.set_text_read_as (glimt_language::number_text (six_decimals (last_epoch_error / 10.0)), error_in_words (last_epoch_error / 10.0));
    show_epochs_so_far();
    run_ann();
    tell (train_button, how_it_ended + training_state());
    tell_watchers (&TrainerState::Listener::training_progressed);
}

juce::String MainContentComponent::training_state() const
{
    return TRANS ("Training error {error}, epochs so far {count}.").replace ("{error}", error_value.read_text())
                                                                    .replace ("{count}", epochs_so_far_value.getText())
         + " " + answer_words;
}

void MainContentComponent::tell (juce::Button& pressed, const juce::String& news)
{
    for (auto* button : { static_cast<juce::Button*> (&train_button), static_cast<juce::Button*> (&reset_button) })
        button->setDescription (button == &pressed ? news : juce::String());

    // Return in the editor trains: there the news is the editor's, where the focus is.
    epochs_editor.setDescription (epochs_editor.hasKeyboardFocus (false) ? news : juce::String());

    juce::AccessibilityHandler::postAnnouncement (news, juce::AccessibilityHandler::AnnouncementPriority::medium);
}

void MainContentComponent::reset_ann()
{
    // A run under way ends with the network it trains, before it goes.
    progress_timer.stopTimer();
    background_run.reset();

    ann.reset();
    make_network();

    // A new curve; the last one that has a point stays to compare with.
    if (curve.epoch_count() > 0)
        previous_curve = std::exchange (curve, LearningCurve());

    epochs_so_far = 0;
    error_value.setText (TRANS ("---"), label_notification);
    show_epochs_so_far();
    run_ann();
    tell (reset_button, TRANS ("New network, epochs so far {count}.").replace ("{count}", epochs_so_far_value.getText()) + " " + answer_words);
    tell_watchers (&TrainerState::Listener::network_replaced);
}

void MainContentComponent::show_epochs_so_far()
{
    epochs_so_far_value.setText (juce::String (epochs_so_far), label_notification);
}
