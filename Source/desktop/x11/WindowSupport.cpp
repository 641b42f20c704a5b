// The X11 desktop's window support: the watch of Xlib's event queue, focus
// events handled as they tell of the focus, the text
// of keys and of the clipboard read as UTF-8 whatever the locale, and the bridge
// that shows the window to screen readers such as Orca (silent where the
// desktop has no accessibility bus).

#include "WindowSupport.h"
#include "XEventQueueWatch.h"
#include "XFocusEvents.h"

#include "AtspiBridge.h"

#include <X11/keysym.h>

namespace
{
    struct XWindowSupport : WindowSupport
    {
        XWindowSupport()
        {
            glimt_atspi::read_x_text_as_utf8();
            glimt_atspi::start();
        }

        ~XWindowSupport() override  { glimt_atspi::stop(); }

        // Before the bridge, which reads X events through JUCE's table too
        // while a screen reader listens for keys, and gives them back before it.
        XFocusEvents focus_events;
        XEventQueueWatch watch;
    };
}

std::unique_ptr<WindowSupport> support_window()
{
    return std::make_unique<XWindowSupport>();
}

int context_menu_key_code()
{
    // JUCE's X11 code for a key beyond Latin-1: the keysym's low byte, marked
    // as extended (as KeyPress::F1Key is made of XK_F1).
    constexpr int extended = 0x10000000;
    return (XK_Menu & 0xff) | extended;
}
