/*
 * Two checks that each return a translated message about what would keep the program from showing
 * a window or its text, or an empty string where they find nothing wrong. The display check goes
 * from the DISPLAY variable to a connection and then to the visuals on offer, and returns at the
 * first trouble. The connection is its own, opened for the test and closed again before the answer
 * is put together. The font check needs no connection of its own and only asks JUCE for typeface
 * names.
 */
#include "StartupCheck.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace
{
    // JUCE draws on a 16- or 24-bit visual, or a 32-bit true-colour one.
    bool has_visual_juce_draws_on (Display* display)
    {
        XVisualInfo wanted {};
        wanted.screen = DefaultScreen (display);

        for (const int depth : { 24, 32, 16 })
        {
            wanted.depth = depth;
            wanted.c_class = TrueColor;
            // Only a 32-bit visual has its class compared. For 24 and 16 bits the mask leaves the
            // class out, so the TrueColor set above plays no part there.
            const long mask = VisualScreenMask | VisualDepthMask | (depth == 32 ? VisualClassMask : 0);

            int count = 0;
            auto* visuals = XGetVisualInfo (display, mask, &wanted, &count);

            if (visuals != nullptr)
                XFree (visuals);

            if (count > 0)
                return true;
        }

        return false;
    }
}

juce::String find_display_problem()
{
    const auto* name = std::getenv ("DISPLAY");

    if (name == nullptr)
        return TRANS ("cannot open a window: no display (DISPLAY is not set)");

    if (*name == '\0')
        return TRANS ("cannot open a window: no display (DISPLAY is empty)");

    const auto quoted = juce::String (name).quoted();
    auto* display = XOpenDisplay (name);

    if (display == nullptr)
        return TRANS ("cannot open a window: no display at {display}").replace ("{display}", quoted);

    // Both are read before the connection closes, since the macros look into the Display structure
    // that XCloseDisplay frees. The default depth only fills in the message; the visuals found
    // decide.
    const auto depth = DefaultDepth (display, DefaultScreen (display));
    const auto drawable = has_visual_juce_draws_on (display);
    XCloseDisplay (display);

    if (! drawable)
        return TRANS ("cannot open a window: the display at {display} has {depth}-bit colour, and 16-bit colour or more is needed")
                   .replace ("{display}", quoted).replace ("{depth}", juce::String (depth));

    return {};
}

juce::String find_font_problem()
{
    if (juce::Font::findAllTypefaceNames().isEmpty())
        // JUCE finds the font folders through fontconfig's configuration file,
        // so a system without that file shows no font either.
        return TRANS ("cannot show any text: no font found (on Debian, install fonts-liberation2 and fontconfig-config)");

    return {};
}
