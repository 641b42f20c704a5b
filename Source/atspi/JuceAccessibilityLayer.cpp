// JUCE's GUI module, compiled with a native accessibility layer of our own:
// JUCE 7 leaves that layer empty on Linux, so every handler it creates and
// every change it reports is handed to the AT-SPI bridge here instead.
// This file must include juce_gui_basics.cpp before anything else.

#define JUCE_NATIVE_ACCESSIBILITY_INCLUDED 1
#include <juce_gui_basics/juce_gui_basics.cpp>

#include "AtspiBridge.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <dlfcn.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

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

    // JUCE reads X events through its table of Xlib functions; reading them
    // through ours first lets the bridge see each key before JUCE turns it into
    // a KeyPress, which keeps no keypad keys, key codes or releases.
    //
    // A key that the screen readers are asked about is held back (JUCE gets an
    // event that it ignores) until they answer; a key they do not take is then
    // put back at the head of Xlib's queue and JUCE reads it again. Keys reach
    // JUCE in the order they were pressed: while one is held, those after it
    // wait behind it. Should no answer come within two seconds, every held key
    // goes through, so the keyboard can never stay dead.
    namespace
    {
        X11Symbols::XNextEvent juceNextEvent = nullptr;

        using PutBackEvent = int (*) (::Display*, XEvent*);
        PutBackEvent putBackEvent = nullptr;

        struct HeldKey
        {
            XEvent event;             // as the X server sent it
            std::uint64_t number;     // in the order the keys came
            bool answered;
            bool taken;               // by a screen reader, for a command of its own
            std::uint32_t heldSince;  // Time::getMillisecondCounter()
        };

        std::deque<HeldKey> heldKeys;
        std::deque<XKeyEvent> keysPutBack;   // on their way back to JUCE through Xlib
        std::uint64_t keysSeen = 0;
        constexpr std::uint32_t longestHold = 2000; // milliseconds

        void releaseEveryHeldKey();

        // Lets every held key through once the first has been held the longest
        // hold, whether or not more keys come.
        class HoldLimit : private Timer
        {
        public:
            ~HoldLimit() override  { stopTimer(); }

            // Times the first held key, whenever the first changes.
            void follow()
            {
                if (heldKeys.empty())
                    return stopTimer();

                const auto held = Time::getMillisecondCounter() - heldKeys.front().heldSince;
                startTimer (static_cast<int> (held < longestHold ? longestHold - held : 1));
            }

        private:
            void timerCallback() override
            {
                stopTimer();
                releaseEveryHeldKey();
            }
        };

        std::unique_ptr<HoldLimit> holdLimit;   // while the keys are watched

        bool sameKey (const XKeyEvent& a, const XKeyEvent& b)
        {
            return a.type == b.type && a.serial == b.serial && a.time == b.time
                && a.keycode == b.keycode && a.window == b.window && a.state == b.state;
        }

        // Gives the answered keys at the head of the line back to JUCE.
        void releaseAnsweredKeys()
        {
            auto* windowSystem = XWindowSystem::getInstanceWithoutCreating();
            auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

            std::vector<XEvent> release;

            while (! heldKeys.empty() && heldKeys.front().answered)
            {
                if (! heldKeys.front().taken)
                    release.push_back (heldKeys.front().event);

                heldKeys.pop_front();
            }

            if (holdLimit != nullptr)
                holdLimit->follow();

            if (release.empty() || display == nullptr || putBackEvent == nullptr)
                return;

            {
                XWindowSystemUtilities::ScopedXLock xLock;

                // Each goes to the head of the queue: the last first.
                for (auto event = release.rbegin(); event != release.rend(); ++event)
                    putBackEvent (display, &*event);
            }

            for (auto& event : release)
                keysPutBack.push_back (event.xkey);

            // JUCE reads Xlib's queue when its connection is readable, which
            // these keys, already read, will not make it.
            const auto connection = X11Symbols::getInstance()->xConnectionNumber (display);
            MessageManager::callAsync ([connection] { LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection); });
        }

        // Every held key goes to JUCE, answered or not.
        void releaseEveryHeldKey()
        {
            for (auto& held : heldKeys)
                held.answered = true;

            releaseAnsweredKeys();
        }

        void answered (std::uint64_t number, bool taken)
        {
            for (auto& key : heldKeys)
                if (key.number == number)
                    key.answered = true, key.taken = taken;

            // Not from inside the bus's dispatch: JUCE handles the keys on its own turn.
            MessageManager::callAsync (releaseAnsweredKeys);
        }

        // Xlib's own XLookupString, once lookUpTypedText has its place in
        // JUCE's table (read_x_text_as_utf8).
        X11Symbols::XLookupString xlibLookupString = nullptr;

        int lookUpTypedText (XKeyEvent*, const char*, int, KeySym*, XComposeStatus*);

        // What the key types, as key_text says, and its keysym.
        std::string typedText (XKeyEvent* key, KeySym* keysym, XComposeStatus* status)
        {
            auto* x11 = X11Symbols::getInstance();
            auto* lookUp = x11->xLookupString == lookUpTypedText ? xlibLookupString : x11->xLookupString;
            char lookedUp[64] = {};
            KeySym found = NoSymbol;
            const auto length = lookUp (key, lookedUp, static_cast<int> (sizeof (lookedUp)), &found, status);

            if (keysym != nullptr)
                *keysym = found;

            return glimt_atspi::key_text (static_cast<std::uint32_t> (found),
                                          std::string (lookedUp, static_cast<size_t> (jlimit (0, static_cast<int> (sizeof (lookedUp)), length))));
        }

        // In XLookupString's place for JUCE: writes the key's text as UTF-8,
        // whole characters only, and a NUL after it where there is room.
        int lookUpTypedText (XKeyEvent* key, const char* buffer, int size, KeySym* keysym, XComposeStatus* status)
        {
            const auto text = typedText (key, keysym, status);
            auto length = jmin (static_cast<int> (text.size()), jmax (0, size));

            while (length > 0 && length < static_cast<int> (text.size()) && (text[static_cast<size_t> (length)] & 0xc0) == 0x80)
                --length;

            // JUCE's table declares the buffer const; XLookupString writes into it.
            auto* out = const_cast<char*> (buffer);
            std::copy (text.begin(), text.begin() + length, out);

            if (length < size)
                out[length] = 0;

            return length;
        }

        // Xlib writes XLookupString's text in the charset of the locale of its
        // first lookup, for as long as the display is open: a first lookup in
        // a UTF-8 locale has it write UTF-8 for every keysym it knows (the
        // Cyrillic and Greek layouts' keysyms, the euro sign), whatever locale
        // the program and the desktop are in. Otherwise the first key decides,
        // in the program's C locale where a screen reader listens for keys.
        void firstLookUpInUtf8()
        {
            auto* windowSystem = XWindowSystem::getInstanceWithoutCreating();
            auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

            if (display == nullptr || xlibLookupString == nullptr)
                return;

            XWindowSystemUtilities::ScopedXLock xLock;
            XKeyEvent key {};
            key.type = KeyPressEventType;
            key.display = display;
            key.keycode = X11Symbols::getInstance()->xKeysymToKeycode (display, XK_space);

            const std::string locale = ::setlocale (LC_CTYPE, nullptr);

            if (key.keycode == 0 || ::setlocale (LC_CTYPE, "C.UTF-8") == nullptr)
                return;

            char text[8] = {};
            KeySym keysym = NoSymbol;
            xlibLookupString (&key, text, static_cast<int> (sizeof (text)), &keysym, nullptr);
            ::setlocale (LC_CTYPE, locale.c_str());
        }

        // Xlib's own XGetWindowProperty, once readTextProperty has its place.
        X11Symbols::XGetWindowProperty xlibGetWindowProperty = nullptr;

        // In XGetWindowProperty's place for JUCE, which takes a UTF8_STRING
        // property as UTF-8 whatever it holds and a STRING property (Latin-1) as
        // ASCII: a text property of either type is given as valid UTF-8, of
        // type UTF8_STRING. The clipboard's text comes to JUCE this way.
        int readTextProperty (::Display* display, ::Window window, Atom property, long offset, long length, Bool shouldDelete,
                              Atom requestedType, Atom* actualType, int* actualFormat, unsigned long* numItems,
                              unsigned long* bytesLeft, unsigned char** data)
        {
            const auto result = xlibGetWindowProperty (display, window, property, offset, length, shouldDelete, requestedType,
                                                       actualType, actualFormat, numItems, bytesLeft, data);
            auto* windowSystem = XWindowSystem::getInstanceWithoutCreating();

            if (result != Success || *data == nullptr || *actualFormat != 8 || windowSystem == nullptr)
                return result;

            const auto utf8String = windowSystem->getAtoms().utf8String;
            const std::string bytes (reinterpret_cast<const char*> (*data), static_cast<size_t> (*numItems));
            std::string text;

            if (*actualType == utf8String)
                text = glimt_atspi::valid_utf8 (bytes.c_str());
            else if (*actualType == XA_STRING)
                for (const auto c : bytes)
                    text += String::charToString (static_cast<juce_wchar> (static_cast<unsigned char> (c))).toStdString();
            else
                return result;

            if (*actualType == utf8String && text == bytes)
                return result;

            // Xlib's memory, which JUCE gives back with XFree: malloc's.
            auto* copy = static_cast<unsigned char*> (std::malloc (text.size() + 1));

            if (copy == nullptr)
                return result;

            std::memcpy (copy, text.c_str(), text.size() + 1);
            X11Symbols::getInstance()->xFree (*data);
            *data = copy;
            *numItems = text.size();
            *actualType = utf8String;
            return result;
        }

        int nextEventSeen (::Display* display, XEvent* event)
        {
            const auto result = juceNextEvent (display, event);

            if (event->type != KeyPressEventType && event->type != KeyRelease)
                return result;

            if (! keysPutBack.empty() && sameKey (keysPutBack.front(), event->xkey))
            {
                keysPutBack.pop_front();
                return result;
            }

            auto key = event->xkey;
            KeySym keysym = NoSymbol;
            const auto text = typedText (&key, &keysym, nullptr);

            // Held from before asking: an answer can come at once, if the call
            // cannot be sent.
            const auto number = ++keysSeen;
            heldKeys.push_back ({ *event, number, false, false, Time::getMillisecondCounter() });
            const auto canHold = putBackEvent != nullptr;

            const auto asked = glimt_atspi::ask_about_key ({ event->type == KeyPressEventType,
                                                             static_cast<std::uint32_t> (keysym),
                                                             key.keycode,
                                                             key.state,
                                                             static_cast<std::uint32_t> (key.time),
                                                             String::fromUTF8 (text.data(), static_cast<int> (text.size())) },
                                                           [number, canHold] (bool taken)
                                                           {
                                                               if (canHold)
                                                                   answered (number, taken);
                                                           });

            if (! (asked && canHold))
            {
                // Not held, unless keys before it are.
                if (heldKeys.size() == 1)
                {
                    heldKeys.clear();
                    return result;
                }

                heldKeys.back().answered = true;
            }

            if (heldKeys.size() == 1 && holdLimit != nullptr)
                holdLimit->follow();

            // Nothing for JUCE until the answer: an event of no type, for no window.
            event->type = 0;
            event->xany.window = None;
            return result;
        }
    }
}

void glimt_atspi::watch_keys (bool on)
{
    if (on == (juce::juceNextEvent != nullptr))
        return;

    auto* x11 = juce::X11Symbols::getInstance();

    if (on)
    {
        // Xlib, which JUCE has loaded, puts held keys back; without it keys are
        // only told of, never held back.
        if (auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        {
            juce::putBackEvent = reinterpret_cast<juce::PutBackEvent> (dlsym (xlib, "XPutBackEvent"));
            dlclose (xlib);
        }

        // Keys put back while no one watched went to JUCE unseen.
        juce::keysPutBack.clear();
        juce::holdLimit = std::make_unique<juce::HoldLimit>();
        juce::juceNextEvent = x11->xNextEvent;
        x11->xNextEvent = juce::nextEventSeen;
    }
    else
    {
        x11->xNextEvent = juce::juceNextEvent;
        juce::juceNextEvent = nullptr;

        juce::releaseEveryHeldKey();
        juce::holdLimit.reset();
    }
}

void glimt_atspi::read_x_text_as_utf8()
{
    auto* x11 = juce::X11Symbols::getInstance();

    if (x11->xLookupString != juce::lookUpTypedText)
    {
        juce::xlibLookupString = x11->xLookupString;
        x11->xLookupString = juce::lookUpTypedText;
        juce::firstLookUpInUtf8();
    }

    if (x11->xGetWindowProperty != juce::readTextProperty)
    {
        juce::xlibGetWindowProperty = x11->xGetWindowProperty;
        x11->xGetWindowProperty = juce::readTextProperty;
    }
}
