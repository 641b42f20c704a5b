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
}
