// How large the desktop asks windows to be drawn. JUCE finds a scale on its
// own only where a desktop publishes a whole number through XSETTINGS; most
// desktops that scale by 125 % to 200 % say so in the X resources instead
// (Xft.dpi), or in GTK's environment variables. The programs follow whichever
// the desktop uses, through JUCE's global scale factor, so the screen keeps
// its layout in logical pixels and is drawn at the device's resolution.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The scale to give JUCE's global scale factor, from what the desktop says:
// juce_scale is the scale JUCE applies by itself (1 where it found none),
// xft_dpi the X resource Xft.dpi and gdk_scale and gdk_dpi_scale the
// environment variables GDK_SCALE and GDK_DPI_SCALE, each empty where unset.
// Where JUCE scales already it is 1, so the desktop's scale is never applied
// twice; otherwise Xft.dpi / 96, failing that GDK_SCALE (times GDK_DPI_SCALE),
// failing that 1. A value that is no number, or would make the window smaller
// than designed or larger than 4 times, counts as unset.
float choose_global_scale (double juce_scale, const juce::String& xft_dpi,
                           const juce::String& gdk_scale, const juce::String& gdk_dpi_scale);

// Sets JUCE's global scale factor to what the desktop asks for; called once,
// before the first window is built. From then on, a scale that the desktop
// changes (in its X resources or through XSETTINGS) is applied to the open
// windows at once, which keep their top left corner.
void follow_desktop_scale();
