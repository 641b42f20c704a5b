// JUCE judges each X focus event by the focus as it is when JUCE handles the
// event, not as the event tells it.
//
// JUCE takes a FocusIn for its window only if the window has the focus when it
// handles the event, and a FocusOut only if it no longer has it. A program busy
// between the two (a sanitizer build painting a new window) then drops both
// halves of a quick change: a window that gives the keyboard to a second one,
// and gets it back before it has handled the news, ignores its FocusOut (it
// has the focus again), the second its FocusIn and FocusOut, and the first its
// FocusIn (it never lost the focus, as JUCE sees it). The keyboard focus then
// stays on a control of the second window while X gives the first the keys,
// which go to that control: the first window seems dead to the keyboard.
//
// While it lives, JUCE handles each focus event with the focus that the event
// tells of: in the window for a FocusIn, out of it for a FocusOut. The events
// come in the order the focus moved, so JUCE follows each move and ends where
// the focus is.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XFocusEvents
{
public:
    // Needs JUCE's X connection open, as it is once a window exists.
    XFocusEvents();
    ~XFocusEvents();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XFocusEvents)
};
