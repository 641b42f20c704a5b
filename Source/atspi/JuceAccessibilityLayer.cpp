// JUCE's GUI module, compiled with a native accessibility layer of our own:
// JUCE 7 leaves that layer empty on Linux, so every handler it creates and
// every change it reports is handed to the AT-SPI bridge here instead.
// This file must include juce_gui_basics.cpp before anything else.

#define JUCE_NATIVE_ACCESSIBILITY_INCLUDED 1
#include <juce_gui_basics/juce_gui_basics.cpp>

#include "AtspiBridge.h"

namespace juce
{
    // Holds the bridge's id for its handler, for as long as the handler lives.
    class AccessibilityHandler::AccessibilityNativeImpl
    {
    public:
        explicit AccessibilityNativeImpl (AccessibilityHandler& owner)
            : id (glimt_atspi::handler_created (owner))
        {
        }

        ~AccessibilityNativeImpl()
        {
            glimt_atspi::handler_destroyed (id);
        }

    private:
        const std::uint32_t id;

        JUCE_DECLARE_NON_COPYABLE (AccessibilityNativeImpl)
    };

    void AccessibilityHandler::notifyAccessibilityEvent (AccessibilityEvent event) const
    {
        glimt_atspi::handler_changed (*this, event);
    }

    void AccessibilityHandler::postAnnouncement (const String& announcement, AnnouncementPriority)
    {
        glimt_atspi::announce (announcement);
    }

    AccessibilityNativeHandle* AccessibilityHandler::getNativeImplementation() const
    {
        return nullptr;
    }

    void notifyAccessibilityEventInternal (const AccessibilityHandler& handler, InternalAccessibilityEvent event)
    {
        using glimt_atspi::TreeEvent;

        switch (event)
        {
            case InternalAccessibilityEvent::elementCreated:        glimt_atspi::tree_changed (handler, TreeEvent::created); break;
            case InternalAccessibilityEvent::elementDestroyed:      glimt_atspi::tree_changed (handler, TreeEvent::destroyed); break;
            case InternalAccessibilityEvent::elementMovedOrResized: glimt_atspi::tree_changed (handler, TreeEvent::moved); break;
            case InternalAccessibilityEvent::focusChanged:          glimt_atspi::tree_changed (handler, TreeEvent::focused); break;
            case InternalAccessibilityEvent::windowOpened:          glimt_atspi::tree_changed (handler, TreeEvent::window_opened); break;
            case InternalAccessibilityEvent::windowClosed:          glimt_atspi::tree_changed (handler, TreeEvent::window_closed); break;
        }
    }

    // JUCE reads X events through its table of Xlib functions; reading them
    // through ours first lets the bridge see each key before JUCE turns it into
    // a KeyPress, which keeps no keypad keys, key codes or releases.
    namespace
    {
        X11Symbols::XNextEvent juceNextEvent = nullptr;

        int nextEventSeen (::Display* display, XEvent* event)
        {
            const auto result = juceNextEvent (display, event);

            if (event->type == KeyPressEventType || event->type == KeyRelease)
            {
                auto key = event->xkey;
                char utf8[16] = {};
                KeySym keysym = NoSymbol;
                X11Symbols::getInstance()->xLookupString (&key, utf8, sizeof (utf8) - 1, &keysym, nullptr);

                glimt_atspi::key_event ({ event->type == KeyPressEventType,
                                          static_cast<std::uint32_t> (keysym),
                                          key.keycode,
                                          key.state,
                                          static_cast<std::uint32_t> (key.time),
                                          String::fromUTF8 (utf8) });
            }

            return result;
        }
    }
}

void glimt_atspi::watch_keys (bool on)
{
    if (on == (juce::juceNextEvent != nullptr))
        return;

    auto* x11 = juce::X11Symbols::getInstance();

    if (on)
    {
        juce::juceNextEvent = x11->xNextEvent;
        x11->xNextEvent = juce::nextEventSeen;
    }
    else
    {
        x11->xNextEvent = juce::juceNextEvent;
        juce::juceNextEvent = nullptr;
    }
}
