// An AT-SPI 2 bridge for JUCE's accessibility tree: lets Linux screen readers
// such as Orca read and operate any JUCE program. It speaks the protocol over
// D-Bus itself and runs entirely on the message thread, its bus connections
// watched by JUCE's message loop.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace glimt_atspi
{
    // Finds the accessibility bus and registers the application on it, without
    // waiting: the replies arrive through the message loop. Does nothing, and
    // says nothing, where there is no session or accessibility bus.
    void start();

    // Leaves the bus; the program carries on as if start had never been called.
    void stop();

    // Whether the application is registered on the accessibility bus now.
    bool is_registered();

    // What JUCE's native accessibility layer reports (JuceAccessibilityLayer.cpp).
    enum class TreeEvent { created, destroyed, moved, focused, window_opened, window_closed };

    std::uint32_t handler_created (juce::AccessibilityHandler&);
    void handler_destroyed (std::uint32_t id);
    void handler_changed (const juce::AccessibilityHandler&, juce::AccessibilityEvent);
    void tree_changed (const juce::AccessibilityHandler&, TreeEvent);
    void announce (const juce::String&);

    // A key as the X server reported it to one of the program's windows.
    struct KeyEvent
    {
        bool pressed;
        std::uint32_t keysym, keycode, modifiers, time;
        juce::String text;
    };

    // Screen readers hear of every key from the application, as GTK and Qt tell
    // them, and may take it for a command of their own: watch_keys
    // (JuceAccessibilityLayer.cpp) asks about each key event before JUCE sees
    // it, and hands it to JUCE, in order, once the answer is no.
    void watch_keys (bool);

    // Whether the screen readers were asked (only while one listens for keys);
    // if so ANSWER says, once and through the message loop, whether one took the key.
    bool ask_about_key (const KeyEvent&, std::function<void (bool taken)> answer);
}
