// The X11 desktop's window support: the watch of Xlib's event queue.

#include "WindowSupport.h"
#include "XEventQueueWatch.h"

namespace
{
    struct XWindowSupport : WindowSupport
    {
        XEventQueueWatch watch;
    };
}

std::unique_ptr<WindowSupport> support_window()
{
    return std::make_unique<XWindowSupport>();
}
