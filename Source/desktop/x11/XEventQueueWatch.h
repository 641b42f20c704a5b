// Every X event that has reached the program is handled without waiting for the
// next one.
//
// JUCE reads the X connection when its socket becomes readable, and then takes
// every event that Xlib has queued. But any Xlib call that waits for a reply
// elsewhere (JUCE's own painting, between two messages, makes several) also reads
// whatever events have arrived by then into Xlib's queue; the socket is then no
// longer readable, and those events wait unseen until another one comes: a drag
// would stop short of where the mouse let go, a click's result would show only
// once the mouse moved again. While a watch lives, the message loop looks into
// that queue after each batch of messages it handles, before it sleeps again,
// and hands JUCE what is there.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XEventQueueWatch
{
public:
    // Needs JUCE's X connection open, as it is once a window exists.
    XEventQueueWatch();
    ~XEventQueueWatch();

    // Hands JUCE any events that wait in Xlib's queue (or in the socket).
    static void handle_queued_events();

private:
    // Duplicates of the message queue's socket: the message loop calls
    // their callbacks right after the message queue's own, in the same batch.
    std::vector<int> after_messages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XEventQueueWatch)
};
