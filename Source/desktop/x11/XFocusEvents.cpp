#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XFocusEvents.h"

namespace
{
    // Xlib's functions (or whatever held their place in JUCE's table before).
    juce::X11Symbols::XPending pending_before = nullptr;
    juce::X11Symbols::XNextEvent next_event_before = nullptr;
    juce::X11Symbols::XGetInputFocus input_focus_before = nullptr;

    // The focus event JUCE is handling: FocusIn or FocusOut, and its window;
    // a type of 0 while it handles anything else.
    struct FocusEvent
    {
        int type = 0;
        ::Window window = 0;
    };

    FocusEvent handling;

    // JUCE asks whether events wait before it reads each one: the one read
    // before has been handled by then.
    int pending (::Display* display)
    {
        handling = {};
        return pending_before (display);
    }

    int next_event (::Display* display, XEvent* event)
    {
        const auto result = next_event_before (display, event);
        const auto& focus = event->xfocus;

        // A move of the focus into or out of the window itself; not a move
        // between its own inner windows, the pointer's (with the focus on the
        // root), or a keyboard grab's, which leaves the focus where it was.
        const auto moved = (event->type == FocusIn || event->type == FocusOut)
                        && (focus.mode == NotifyNormal || focus.mode == NotifyWhileGrabbed)
                        && (focus.detail == NotifyAncestor || focus.detail == NotifyVirtual
                            || focus.detail == NotifyNonlinear || focus.detail == NotifyNonlinearVirtual);

        handling = moved ? FocusEvent { event->type, focus.window } : FocusEvent {};
        return result;
    }

    void input_focus (::Display* display, ::Window* focus, int* revert_to)
    {
        input_focus_before (display, focus, revert_to);

        if (handling.type == FocusIn)
            *focus = handling.window;
        else if (handling.type == FocusOut && *focus == handling.window)
            *focus = None;
    }
}

XFocusEvents::XFocusEvents()
{
    auto* x = juce::X11Symbols::getInstance();
    jassert (next_event_before == nullptr);   // one at a time

    pending_before = x->xPending;
    next_event_before = x->xNextEvent;
    input_focus_before = x->xGetInputFocus;
    x->xPending = pending;
    x->xNextEvent = next_event;
    x->xGetInputFocus = input_focus;
}

XFocusEvents::~XFocusEvents()
{
    auto* x = juce::X11Symbols::getInstance();

    // Whatever took their place since has given them back by now.
    jassert (x->xNextEvent == next_event);

    x->xPending = pending_before;
    x->xNextEvent = next_event_before;
    x->xGetInputFocus = input_focus_before;
    next_event_before = nullptr;
    handling = {};
}
