// What the desktop's windowing system needs from a program beyond what JUCE
// does there, for as long as its window lives. Each desktop layer makes its
// own: on X11 the watch of Xlib's event queue (XEventQueueWatch.h) and the
// AT-SPI bridge for screen readers, under Wine
// a repaint pump, on Windows nothing.

#pragma once

#include <memory>

class WindowSupport
{
public:
    virtual ~WindowSupport() = default;
};

// Made once the window exists; nothing where nothing is needed.
std::unique_ptr<WindowSupport> support_window();
