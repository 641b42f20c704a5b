#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XEventQueueWatch.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace
{
    ::Display* juce_display()
    {
        auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowing != nullptr ? windowing->getDisplay() : nullptr;
    }
}

XEventQueueWatch::XEventQueueWatch()
{
    auto* display = juce_display();
    jassert (display != nullptr);

    if (display == nullptr)
        return;

    // Besides the X connection, the message loop watches the socket that
    // JUCE's own messages (timers, repaints) arrive on. It calls the callbacks of
    // every descriptor found readable in the order of their numbers, so a
    // duplicate numbered above all of them is called last, right after the
    // messages that made the round trips. It reads nothing: the message queue's
    // callback has emptied the socket, and the next poll waits again.
    const auto connection = juce::X11Symbols::getInstance()->xConnectionNumber (display);
    const auto watched = juce::LinuxEventLoopInternal::getRegisteredFds();
    const auto first_free = watched.empty() ? 0 : *std::max_element (watched.begin(), watched.end()) + 1;

    for (const auto fd : watched)
    {
        if (fd == connection)
            continue;

        const auto duplicate = fcntl (fd, F_DUPFD_CLOEXEC, first_free);

        if (duplicate < 0)
            continue;

        after_messages.push_back (duplicate);
        juce::LinuxEventLoop::registerFdCallback (duplicate, [] (int) { handle_queued_events(); });
    }
}

XEventQueueWatch::~XEventQueueWatch()
{
    for (const auto fd : after_messages)
    {
        juce::LinuxEventLoop::unregisterFdCallback (fd);
        close (fd);
    }
}

void XEventQueueWatch::handle_queued_events()
{
    auto* display = juce_display();

    if (display == nullptr)
        return;

    const auto& x = *juce::X11Symbols::getInstance();
    int queued = 0;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;

        // Reads the socket without blocking if Xlib's queue is empty; sends nothing.
        queued = x.xEventsQueued (display, QueuedAfterReading);
    }

    // JUCE's own callback for the connection takes everything queued.
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x.xConnectionNumber (display));
}
