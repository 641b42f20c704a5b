// X events that Xlib reads while the program is busy between two messages, in a
// round trip of JUCE's own, are handled without waiting for another event. The
// test plays the desktop with a second X connection: it sends a window a mouse
// click while a message of the program makes such a round trip, and then sends
// nothing more.

#include <gtest/gtest.h>

#include "XEventQueueWatch.h"

#include <functional>

// Last: Xlib's macros (Bool, None, Status) would clash with the names above.
#include <X11/Xlib.h>

namespace
{
    class ClickTarget : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::white); painted = true; }
        void mouseDown (const juce::MouseEvent&) override   { ++presses; }
        void mouseUp (const juce::MouseEvent&) override     { ++releases; }

        bool painted = false;
        int presses = 0;
        int releases = 0;
    };

    // Runs the message loop until the condition holds, for ten seconds at most.
    bool run_until (const std::function<bool()>& condition)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (! condition() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return condition();
    }

    // What a desktop sends a window when its button 1 goes down or up at (x, y),
    // or when the mouse moves there.
    void send_mouse (::Display* display, ::Window window, int type, int x, int y)
    {
        XEvent event {};
        auto& mouse = event.xbutton; // a motion has the same fields, is_hint where button is
        mouse.type = type;
        mouse.display = display;
        mouse.window = window;
        mouse.root = DefaultRootWindow (display);
        mouse.x = x;
        mouse.y = y;
        mouse.button = type == MotionNotify ? 0 : Button1;
        mouse.state = type == ButtonRelease ? Button1Mask : 0;
        mouse.same_screen = True;
        XSendEvent (display, window, False, NoEventMask, &event);
    }
}

TEST (XEventQueue, ClickReadDuringARoundTripIsHandledWithoutAnotherEvent)
{
    ClickTarget target;
    target.setBounds (100, 100, 200, 100);
    target.addToDesktop (0);
    target.setVisible (true);
    ASSERT_TRUE (run_until ([&] { return target.painted; })) << "the window never painted";

    XEventQueueWatch watch;

    auto* desktop = XOpenDisplay (nullptr);
    ASSERT_NE (desktop, nullptr);
    const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (target.getPeer()->getNativeHandle()));

    juce::MessageManager::callAsync ([desktop, window]
    {
        send_mouse (desktop, window, ButtonPress, 50, 50);
        send_mouse (desktop, window, ButtonRelease, 50, 50);

        // Once the server has handled these, both events stand in the program's
        // connection ahead of the reply to the round trip below, which reads them.
        XSync (desktop, False);
        juce::Desktop::getMousePosition(); // asks the X server where the mouse is
    });

    const auto handled = run_until ([&] { return target.releases > 0; });

    if (! handled)
    {
        // Whether the click was merely left in Xlib's queue: a further event
        // on the socket wakes JUCE's X callback, which then takes it too.
        send_mouse (desktop, window, MotionNotify, 51, 50);
        XSync (desktop, False);
        const auto after_another = run_until ([&] { return target.releases > 0; });
        ADD_FAILURE() << "the click was not handled until another event arrived; after a further motion it "
                      << (after_another ? "was handled" : "still was not");
    }

    EXPECT_EQ (target.presses, 1);
    EXPECT_EQ (target.releases, 1);
    XCloseDisplay (desktop);
}
