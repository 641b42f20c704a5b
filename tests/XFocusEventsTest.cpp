// A window that gives the keyboard to a second one and gets it back before the
// program has handled either move ends with the keyboard focus on its own
// control, and its keys go there. The test plays the desktop with a second X
// connection: the program brings the second window to the front, and the
// desktop gives the first the focus back before the program looks at its X
// events again, as a person's click does while a busy program paints the new
// window.

#include <gtest/gtest.h>

#include "XFocusEvents.h"

#include <functional>
#include <memory>

namespace
{
    class Control : public juce::Component
    {
    public:
        Control()                                           { setWantsKeyboardFocus (true); }
        bool keyPressed (const juce::KeyPress&) override    { ++keys; return true; }

        int keys = 0;
    };

    // A window of its own whose one control takes the keyboard focus.
    class TestWindow : public juce::Component
    {
    public:
        explicit TestWindow (int x)
        {
            addAndMakeVisible (control);
            setBounds (x, 100, 200, 100);
            addToDesktop (0);
            setVisible (true);
        }

        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::white); painted = true; }
        void resized() override                     { control.setBounds (getLocalBounds().reduced (10)); }

        Control control;
        bool painted = false;
    };
}

// Last: Xlib's macros (Bool, None, KeyPress) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace
{
    ::Window handle_of (const juce::Component& window)
    {
        return static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (window.getPeer()->getNativeHandle()));
    }

    // Runs the message loop until the condition holds, for ten seconds at most.
    bool run_until (const std::function<bool()>& condition)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (! condition() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return condition();
    }
}

class XFocusEventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (run_until ([&] { return first.painted && second.painted; })) << "the windows never painted";

        focus_events = std::make_unique<XFocusEvents>();
        desktop = XOpenDisplay (nullptr);
        ASSERT_NE (desktop, nullptr);

        // The desktop gives the first window the focus, which JUCE hands on to
        // its control once it has handled the window's FocusIn.
        give_focus (first);
        ASSERT_TRUE (run_until ([&] { return first.control.hasKeyboardFocus (false); }))
            << "the first window's control never took the focus";
    }

    void TearDown() override
    {
        if (desktop != nullptr)
            XCloseDisplay (desktop);
    }

    void give_focus (const TestWindow& window)
    {
        XSetInputFocus (desktop, handle_of (window), RevertToParent, CurrentTime);
        XSync (desktop, False);
    }

    TestWindow first { 100 }, second { 400 };
    std::unique_ptr<XFocusEvents> focus_events;
    ::Display* desktop = nullptr;
};

TEST_F (XFocusEventsTest, FocusGivenBackBeforeTheProgramLooksReturnsToTheFirstWindowsControl)
{
    second.toFront (true);
    ASSERT_TRUE (second.control.hasKeyboardFocus (false)) << "the second window's control did not take the focus";

    // Back to the first window before the program has handled the news of the
    // second one's focus.
    give_focus (first);

    EXPECT_TRUE (run_until ([&] { return first.control.hasKeyboardFocus (false); }))
        << "the keyboard focus stayed on "
        << (second.control.hasKeyboardFocus (false) ? "the second window's control" : "no control of the first window");

    // A key the desktop gives the first window goes to its control.
    XEvent key {};
    key.xkey.type = KeyPress;
    key.xkey.display = desktop;
    key.xkey.window = handle_of (first);
    key.xkey.root = DefaultRootWindow (desktop);
    key.xkey.keycode = XKeysymToKeycode (desktop, XK_End);
    key.xkey.same_screen = True;
    XSendEvent (desktop, handle_of (first), False, KeyPressMask, &key);
    XSync (desktop, False);

    EXPECT_TRUE (run_until ([&] { return first.control.keys + second.control.keys > 0; })) << "the key went nowhere";
    EXPECT_EQ (first.control.keys, 1);
    EXPECT_EQ (second.control.keys, 0);
}
