// What the desktop's windowing system needs from a program beyond what JUCE
// does there, for as long as its window lives. Each desktop layer makes its
// own: on X11 the watch of Xlib's event queue (XEventQueueWatch.h), focus
// events handled as they tell (XFocusEvents.h) and the AT-SPI bridge for
// screen readers, under Wine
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

// The keyboard's menu key (Menu on X11, Applications on Windows) as JUCE's
// key codes name it: JUCE hands it on only as a key going down, which a
// context menu looks for with juce::KeyPress::isKeyCurrentlyDown.
int context_menu_key_code();
