// The keyboard focus outline on the trainer screen. The screen is shown in a
// window of its own on the test's display and worked through that window's key
// and mouse handling, the way the desktop's events reach it. What the outline
// paints is read off snapshots: the same screen with the focus given away
// paints no outline, so the pixels where the two differ are the outline.

#include "DesignedDisplay.h"
#include "ScreenFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace
{
    // The display's seven segments, and in Glimt_7to7 the output display's
    // seven, 470 px to the right: all that the screen paints in segment colours.
    std::vector<juce::Rectangle<int>> paintedSegments()
    {
        std::vector<juce::Rectangle<int>> segments;

        for (const auto& segment : designed_segments)
            segments.push_back (segment.rectangle);

        if (program_variant().name == "Glimt_7to7")
            for (const auto& segment : designed_segments)
                segments.push_back (segment.rectangle.translated (470, 0));

        return segments;
    }

    // WCAG 2 relative luminance: each channel c / 255 made linear, c / 12.92 up to
    // 0.04045 and ((c + 0.055) / 1.055)^2.4 above, then 0.2126 R + 0.7152 G + 0.0722 B.
    double luminance (juce::Colour colour)
    {
        const auto linear = [] (juce::uint8 channel)
        {
            const auto c = channel / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
        };

        return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
    }

    // (lighter + 0.05) / (darker + 0.05). The background (240, 240, 240) has
    // L = 0.871 and a lit segment (255, 0, 0) L = 0.2126, so 3:1 against both
    // needs L <= (0.2126 + 0.05) / 3 - 0.05 = 0.0375: a dark colour. Dark blue
    // (0, 0, 128): 128 / 255 = 0.502 gives ((0.502 + 0.055) / 1.055)^2.4 = 0.216,
    // L = 0.0722 * 0.216 = 0.0156; 0.921 / 0.0656 = 14.0:1 against the background,
    // 0.2626 / 0.0656 = 4.0:1 against red.
    double contrast (juce::Colour a, juce::Colour b)
    {
        const auto la = luminance (a), lb = luminance (b);
        return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
    }

    std::string describe (juce::Colour c)
    {
        return "(" + std::to_string (c.getRed()) + ", " + std::to_string (c.getGreen()) + ", " + std::to_string (c.getBlue()) + ")";
    }
}

class FocusOutline : public ScreenTest
{
protected:
    FocusOutline()
    {
        // As the program starts: the screen showing, the focus on its first
        // control (segment a), no key pressed yet.
        screen.addToDesktop (0);
        screen.setVisible (true);
        screen.grabKeyboardFocus();
        runMessageLoop();
    }

    juce::ComponentPeer& window()
    {
        return *screen.getPeer();
    }

    void press (const juce::KeyPress& key)
    {
        window().handleKeyPress (key);
        runMessageLoop();
    }

    void mouseTo (juce::Point<int> at, bool buttonDown)
    {
        window().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                   buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                   juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                   juce::Time::currentTimeMillis());
    }

    void drag (juce::Point<int> from, juce::Point<int> to)
    {
        mouseTo (from, false);
        mouseTo (from, true);
        mouseTo ((from + to) / 2, true);
        mouseTo (to, true);
        mouseTo (to, false);
        runMessageLoop();
    }

    void click (juce::Point<int> at)    { drag (at, at); }

    void wheel (juce::Point<int> at)
    {
        mouseTo (at, false);
        window().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                   juce::Time::currentTimeMillis(), { 0.0f, 0.25f, false, false, false });
        runMessageLoop();
    }

    static juce::Component* focused()
    {
        return juce::Component::getCurrentlyFocusedComponent();
    }

    // The screen as it paints with the focus on nothing (and so no outline); the
    // focus then goes straight back, which neither a key nor the mouse does.
    juce::Image withoutFocus()
    {
        auto* control = focused();
        screen.giveAwayKeyboardFocus();
        auto image = snapshot();

        if (control != nullptr)
            control->grabKeyboardFocus();

        return image;
    }

    // Where the screen differs from itself without the focus, outside the focused
    // control (whose own look may follow its focus, as the editor's does), and
    // in every segment: "" when that is exactly a band 2 px wide right round the
    // control, all in one colour, less the segments, which keep their pixels (or,
    // unless outlined, nothing at all); otherwise the first pixel that is wrong.
    std::string outlineMismatch (juce::Component& control, bool outlined, juce::Colour* outlineColour = nullptr)
    {
        const auto shown = snapshot();
        const auto hidden = withoutFocus();
        const auto bounds = control.getBounds();
        const auto segments = paintedSegments();
        std::optional<juce::Colour> colour;

        const auto inAnySegment = [&segments] (juce::Point<int> p)
        {
            return std::any_of (segments.begin(), segments.end(), [p] (const auto& segment) { return segment.contains (p); });
        };

        for (int y = 0; y < shown.getHeight(); ++y)
        {
            for (int x = 0; x < shown.getWidth(); ++x)
            {
                const juce::Point<int> p { x, y };

                if (bounds.contains (p) && ! inAnySegment (p))
                    continue;

                const auto inBand = outlined && bounds.expanded (2).contains (p) && ! bounds.contains (p) && ! inAnySegment (p);
                const auto now = shown.getPixelAt (x, y), before = hidden.getPixelAt (x, y);

                const auto where = [&]
                {
                    return "at " + std::to_string (x) + ", " + std::to_string (y) + ": " + describe (now)
                         + " where the screen paints " + describe (before);
                };

                if (inBand != (now != before))
                    return (inBand ? "no outline " : "a pixel outside the outline changed ") + where();

                if (inBand && colour.has_value() && now != *colour)
                    return "the outline has another colour " + where();

                if (inBand)
                    colour = now;
            }
        }

        if (outlineColour != nullptr && colour.has_value())
            *outlineColour = *colour;

        return {};
    }

    std::string outlinedRound (juce::Component& control)   { return outlineMismatch (control, true); }
    std::string notOutlined (juce::Component& control)     { return outlineMismatch (control, false); }
};

TEST_F (FocusOutline, TabOutlinesEachControlInTurnClearOfTheSegments)
{
    // Every segment lit red, so that the outline runs beside lit segments.
    showDigit (8);
    runMessageLoop();
    ASSERT_EQ (focused(), &screen.segment_sliders[0]);

    std::vector<juce::Component*> order;

    for (std::size_t s = 1; s < screen.segment_sliders.size(); ++s)
        order.push_back (&screen.segment_sliders[s]);

    order.insert (order.end(), { &screen.epochs_editor, &screen.train_button });

    // Glimt_7to7's output segments come before "Reset", where the other
    // programs' answers are read.
    for (auto* child : screen.getChildren())
        if (dynamic_cast<juce::Slider*> (child) != nullptr && child->getTitle().startsWith ("Output "))
            order.push_back (child);

    // Tab comes round to segment a after "Reset".
    order.insert (order.end(), { &screen.reset_button, &screen.segment_sliders[0] });

    for (auto* control : order)
    {
        press (juce::KeyPress (juce::KeyPress::tabKey));
        ASSERT_EQ (focused(), control) << control->getTitle();

        auto outline = juce::Colours::transparentBlack;
        EXPECT_EQ (outlineMismatch (*control, true, &outline), "") << control->getTitle();

        const auto image = snapshot();
        const auto background = image.getPixelAt (5, 5), litSegment = image.getPixelAt (195, 130);
        ASSERT_EQ (background, rgb (240, 240, 240));
        ASSERT_EQ (litSegment, rgb (255, 0, 0));

        EXPECT_GE (contrast (outline, background), 3.0) << control->getTitle() << ": " << describe (outline);
        EXPECT_GE (contrast (outline, litSegment), 3.0) << control->getTitle() << ": " << describe (outline);
    }

    // Shift+Tab goes back, and the outline with it.
    press (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    ASSERT_EQ (focused(), &screen.reset_button);
    EXPECT_EQ (outlinedRound (screen.reset_button), "");
}

TEST_F (FocusOutline, TheFocusTheScreenStartsWithIsOutlinedOnceAKeyIsPressed)
{
    auto& segmentA = screen.segment_sliders[0];
    ASSERT_EQ (focused(), &segmentA);
    EXPECT_EQ (notOutlined (segmentA), "") << "before any key";

    // A key that nothing uses.
    press (juce::KeyPress ('x'));
    ASSERT_EQ (focused(), &segmentA);
    EXPECT_EQ (outlinedRound (segmentA), "") << "after x";
}

TEST_F (FocusOutline, AMousePressHidesTheOutlineAndAnyKeyBringsItBack)
{
    using juce::KeyPress;
    const auto up = KeyPress (KeyPress::upKey), tab = KeyPress (KeyPress::tabKey), enter = KeyPress (KeyPress::returnKey);
    const auto shiftTab = KeyPress (KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    const auto letterX = KeyPress ('x'), digit5 = KeyPress ('5', {}, '5');
    auto& sliders = screen.segment_sliders;
    auto& editor = screen.epochs_editor;
    auto& train = screen.train_button;

    struct Case
    {
        KeyPress key;                       // brings the outline back round `outlined`
        juce::Component* outlined;
        const char* mouse;
        std::function<void()> use;          // then hides it; the focus is then on `focusAfter`
        juce::Component* focusAfter;
    };

    std::vector<Case> cases {
        { up,       &sliders[0], "click on segment b's slider",         [&] { click ({ 207, 120 }); },              &sliders[1] },
        { letterX,  &sliders[1], "drag segment g's slider",             [&] { drag ({ 104, 189 }, { 150, 189 }); }, &sliders[6] },
        { shiftTab, &sliders[5], "click on a caption (takes no focus)", [&] { click ({ 330, 42 }); },               &sliders[5] },
        { tab,      &sliders[6], "click on the background",             [&] { click ({ 5, 5 }); },                  &sliders[6] },
        { up,       &sliders[6], "wheel over segment f's slider",       [&] { wheel ({ 77, 120 }); },               &sliders[6] },
        // The editor and the buttons use up the keys they are given.
        { up,       &sliders[6], "click on the editor",                 [&] { click ({ 425, 42 }); },               &editor },
        { digit5,   &editor,     "click on \"Train some more\"",        [&] { click ({ 425, 72 }); },               &train },
        { enter,    &train,      "click on segment a's slider",         [&] { click ({ 150, 55 }); },               &sliders[0] },
    };

    if (program_variant().name == "Glimt_7to7")
        cases.insert (cases.begin() + 5, { up, &sliders[6], "drag an output slider (takes no focus)",
                                           [&] { drag ({ 677, 157 }, { 677, 40 }); }, &sliders[6] });

    for (const auto& c : cases)
    {
        press (c.key);
        ASSERT_EQ (focused(), c.outlined) << c.key.getTextDescription();
        EXPECT_EQ (outlinedRound (*c.outlined), "") << "after " << c.key.getTextDescription();

        c.use();
        ASSERT_EQ (focused(), c.focusAfter) << c.mouse;
        EXPECT_EQ (notOutlined (*c.focusAfter), "") << "after a " << c.mouse;
    }

    // "10" became "105"; the click and then Return on the button each trained that many.
    EXPECT_EQ (screen.epochs_so_far_value.getText(), "210");

    press (KeyPress (KeyPress::downKey));
    EXPECT_EQ (outlinedRound (sliders[0]), "") << "after the last mouse use";
}

TEST_F (FocusOutline, AScreenUsedWithTheMouseAloneIsOutlinedNowhere)
{
    struct Case { const char* what; juce::Point<int> at; juce::Component& focus; };

    const Case cases[] = {
        { "segment b's slider", { 207, 120 }, screen.segment_sliders[1] },
        { "the epochs editor",  { 425, 42 },  screen.epochs_editor },
        { "Train some more",    { 425, 72 },  screen.train_button },
        { "Reset",              screen.reset_button.getBounds().getCentre(), screen.reset_button },
        { "segment d's slider", { 150, 324 }, screen.segment_sliders[3] },
    };

    for (const auto& c : cases)
    {
        click (c.at);
        ASSERT_EQ (focused(), &c.focus) << c.what;
        EXPECT_EQ (notOutlined (c.focus), "") << "after a click on " << c.what;
    }
}
