// X events that Xlib reads while the program is busy between two messages, in a
// round trip of JUCE's own, are handled without waiting for another event. The
// test plays the desktop with a second X connection: it sends a window a mouse
// click, or a lone release, while a message of the program makes such a round
// trip, and then sends nothing more.

#include <gtest/gtest.h>

#include "XEventQueueWatch.h"

#include <functional>
#include <memory>
#include <vector>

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

// A window that takes clicks, the queue watch, and the desktop's connection.
class XEventQueue : public testing::Test
{
protected:
    void SetUp() override
    {
        target.setBounds (100, 100, 200, 100);
        target.addToDesktop (0);
        target.setVisible (true);
        ASSERT_TRUE (run_until ([&] { return target.painted; })) << "the window never painted";

        // Whatever the window's making left in Xlib's queue is handled now, so
        // that what a test sends is all that waits there.
        watch = std::make_unique<XEventQueueWatch>();
        XEventQueueWatch::handle_queued_events();
        desktop = XOpenDisplay (nullptr);
        ASSERT_NE (desktop, nullptr);
        window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (target.getPeer()->getNativeHandle()));
    }

    void TearDown() override
    {
        if (desktop != nullptr)
            XCloseDisplay (desktop);
    }

    // Sends the window these mouse events while a message of the program makes
    // a round trip, and then nothing more: whether the last is handled, and if
    // not, says whether a further event would have brought it out.
    void send_during_a_round_trip (std::vector<int> types, const std::function<bool()>& handled)
    {
        juce::MessageManager::callAsync ([this, types]
        {
            for (const auto type : types)
                send_mouse (desktop, window, type, 50, 50);

            // Once the server has handled these, they stand in the program's
            // connection ahead of the reply to the round trip below, which reads them.
            XSync (desktop, False);
            juce::Desktop::getMousePosition(); // asks the X server where the mouse is
        });

        if (run_until (handled))
            return;

        // Whether they were merely left in Xlib's queue: a further event on
        // the socket wakes JUCE's X callback, which then takes them too.
        send_mouse (desktop, window, MotionNotify, 51, 50);
        XSync (desktop, False);
        const auto after_another = run_until (handled);
        ADD_FAILURE() << "the events were not handled until another event arrived; after a further motion they "
                      << (after_another ? "were handled" : "still were not");
    }

    ClickTarget target;
    std::unique_ptr<XEventQueueWatch> watch;
    ::Display* desktop = nullptr;
    ::Window window = 0;
};

TEST_F (XEventQueue, ClickReadDuringARoundTripIsHandledWithoutAnotherEvent)
{
    send_during_a_round_trip ({ ButtonPress, ButtonRelease }, [&] { return target.releases > 0; });

    EXPECT_EQ (target.presses, 1);
    EXPECT_EQ (target.releases, 1);
}

// One event alone in Xlib's queue is as much as a pair: the mouse let go after
// a press that was handled long before, as at the end of a drag.
TEST_F (XEventQueue, LoneReleaseReadDuringARoundTripIsHandledWithoutAnotherEvent)
{
    send_mouse (desktop, window, ButtonPress, 50, 50);
    XSync (desktop, False);
    ASSERT_TRUE (run_until ([&] { return target.presses == 1; })) << "the press alone was never handled";

    send_during_a_round_trip ({ ButtonRelease }, [&] { return target.releases > 0; });

    EXPECT_EQ (target.presses, 1);
    EXPECT_EQ (target.releases, 1);
}
