// An AT-SPI 2 bridge for JUCE's accessibility tree: lets Linux screen readers
// such as Orca read and operate any JUCE program. It speaks the protocol over
// D-Bus itself and runs entirely on the message thread, its bus connections
// watched by JUCE's message loop.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <string>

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

    // TEXT up to its first NUL as valid UTF-8, as libdbus demands of every
    // string it sends (it aborts the program on any other): TEXT as it is where
    // it is valid, else each invalid sequence replaced by U+FFFD. Invalid are an
    // encoded surrogate, a code point past U+10FFFF, an overlong form, a lead
    // byte without all its continuation bytes, and a continuation byte (or a
    // run of them) with no lead, as a Latin-1 byte is. Text reaches the bridge
    // from anywhere (a juce::String keeps whatever bytes it was made from), so
    // every string the bridge writes goes through here (Message.h).
    std::string valid_utf8 (const char* text);

    // The text a key types, in UTF-8, from the keysym Xlib's XLookupString
    // gave for it: a Latin-1 keysym (0x20 to 0x7e, 0xa0 to 0xff) is its own
    // code point and 0x01000000 + U is Unicode's U; of any other key, what
    // XLookupString gave (LOOKED_UP) where that is UTF-8, as Return's, Tab's or
    // a keypad digit's is, else nothing. A control character that a key with
    // Ctrl gives is its text too, as X has it. XLookupString writes the text in
    // the charset of the locale Xlib took at its first lookup: in the C locale
    // one Latin-1 byte for each of £ ° § µ, which is not UTF-8.
    std::string key_text (std::uint32_t keysym, const std::string& looked_up);

    // Has JUCE read the text that X gives it as valid UTF-8: each key's as
    // key_text gives it, and the clipboard's (valid_utf8, or Latin-1 where it
    // comes as STRING). JUCE reads what XLookupString writes as UTF-8, so that
    // a Latin-1 byte became an ASCII character (£ ° § µ typed "#0'5"), and
    // keeps the clipboard's bytes whatever they are. Has Xlib look keys up in
    // UTF-8 too, so that keysyms outside Latin-1 and Unicode's (a Cyrillic
    // layout's) type their characters whatever the locale. For the program's
    // life; the desktop calls it once its window is up, before any key.
    void read_x_text_as_utf8();

    // Screen readers hear of every key from the application, as GTK and Qt tell
    // them, and may take it for a command of their own: watch_keys
    // (JuceAccessibilityLayer.cpp) asks about each key event before JUCE sees
    // it, and hands it to JUCE, in order, once the answer is no.
    void watch_keys (bool);

    // Whether the screen readers were asked (only while one listens for keys);
    // if so ANSWER says, once and through the message loop, whether one took the key.
    bool ask_about_key (const KeyEvent&, std::function<void (bool taken)> answer);
}
