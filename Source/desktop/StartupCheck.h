// What can keep a program from showing its window, checked before the window is
// built. Each check gives the rest of one line for standard error, or nothing.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Whether the display named by DISPLAY can be opened and drawn on. JUCE itself
// would crash without a display, and on one it cannot draw on (8-bit colour)
// would print its own error and wait forever with no window.
juce::String find_display_problem();

// Whether any font is installed: without one JUCE draws no text at all.
juce::String find_font_problem();
