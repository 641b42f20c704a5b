// The bridge itself: one object, made by start() and dropped by stop(), that
// holds the bus connections, the application's registration with the
// registry, and what the events tell screen readers of. It is defined over
// several files, as at-spi2-core's toolkit bridge is:
//
//   Bridge.cpp    connecting, registering with the registry, and handing each
//                 request to the adaptor of its interface (adaptors/)
//   Events.cpp    what JUCE reports, told on the bus as AT-SPI events
//   Keys.cpp      the keys held for the screen readers that listen for them
//
// How it runs. start() connects to the session bus and asks it, without
// waiting, for the accessibility bus's address; the reply connects to that bus
// and registers the application with the registry (Socket.Embed), and again
// with each registry that the bus starts after it (as GTK's bridge does, by
// the bus's NameOwnerChanged); the registry's signals tell which screen
// readers listen for keys and for announcements. The connections are pumped by
// JUCE's message loop (Bus.h). A bus that goes away closes its connection and
// the program carries on as without one.

#pragma once

#include "AtspiBridge.h"
#include "Bus.h"
#include "adaptors/Adaptor.h"

#include <array>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

namespace glimt_atspi
{
    // An event's name in the registry's three parts: kind, event and detail
    // ("Object", "Announcement", "").
    using EventName = std::array<juce::String, 3>;

    // Watches keyboard and mouse input for what may change a label without JUCE
    // telling its accessibility layer ("Train some more" rewriting the error and
    // the epoch total): checked once the input has been handled.
    class InputWatcher : public juce::KeyListener, public juce::MouseListener
    {
    public:
        explicit InputWatcher (std::function<void()> onInput) : changed (std::move (onInput)) {}

        bool keyPressed (const juce::KeyPress&, juce::Component*) override    { changed(); return false; }
        bool keyStateChanged (bool, juce::Component*) override                { changed(); return false; }
        void mouseUp (const juce::MouseEvent&) override                       { changed(); }

        // The keys go to the focused component first: listen there.
        void follow (juce::Component* focused);

    private:
        std::function<void()> changed;
        juce::WeakReference<juce::Component> followed;
    };

    class Bridge
    {
    public:
        Bridge();
        ~Bridge();

        void start();
        bool isRegistered() const  { return registered; }

        // Asks the registry whether a screen reader takes a key for a command of
        // its own (Orca's keypad and Insert commands), as GTK and Qt do, and lets
        // it echo the key. The program does not wait: ANSWER comes through the
        // message loop, exactly once, with false if the bus goes before replying.
        bool askAboutKey (const KeyEvent& event, std::function<void (bool)> answer);

        // What JUCE reports (Events.cpp).
        void destroyed (std::uint32_t id);
        void changed (const juce::AccessibilityHandler& handler, juce::AccessibilityEvent event);
        void treeChanged (const juce::AccessibilityHandler& handler, TreeEvent event);

        // An announcement goes out only where a screen reader listens for it;
        // the others hear what the program announces as the focused control's
        // new description.
        void announce (const juce::String& text);

        // The bridge that runs now, if any.
        static Bridge* running;

    private:
        //==============================================================================
        // Connecting and registering (Bridge.cpp).
        static std::string sessionBusAddress();
        void connectAccessibilityBus (const std::string& address);
        void signalled (DBusMessage* signal);
        void embed();
        void disconnected();
        void dispatchLater();

        // Requests (Bridge.cpp).
        DBusHandlerResult handle (DBusMessage* message);
        DBusMessage* handleObject (DBusMessage* message, const Target& target);

        //==============================================================================
        // Events (Events.cpp).
        void emit (const std::string& path, const char* interface, const char* member, const juce::String& detail,
                   int detail1, int detail2, const char* dataSignature, const std::function<void (Writer&)>& data);
        bool wanted (const char* interface, const char* member, const juce::String& detail) const;
        void emitState (const juce::AccessibilityHandler& handler, const char* state, bool on);
        void focusChanged (const juce::AccessibilityHandler& handler);
        void focusMovedTo (const juce::AccessibilityHandler* focused);
        void windowChanged (const juce::AccessibilityHandler& window, bool opened);

        // Labels and editors: their name, text and whether they show, as last told.
        struct Seen
        {
            juce::String name, text;
            bool showing = false;
        };

        Seen& remember (const juce::AccessibilityHandler& handler);
        void checkText (const juce::AccessibilityHandler& handler);
        void checkShowing (const juce::AccessibilityHandler& handler);
        void checkLabels();
        void checkDescription();
        void checkLabelsLater();

        // The events that the screen readers listen for (Events.cpp).
        bool eventListenerSignal (DBusMessage* signal);
        void askForEventListeners();
        bool hearsAnnouncements() const;

        //==============================================================================
        // The screen readers that listen for keys (Keys.cpp).
        bool keySignal (DBusMessage* signal);
        void askForKeyListeners();

        //==============================================================================
        std::unique_ptr<Connection> session, bus;
        bool registered = false;
        Application application;
        std::uint32_t focusedId = 0, activeWindowId = 0;
        std::unordered_map<std::uint32_t, Seen> labels;
        // What each screen reader, by bus name, has registered with the
        // registry, as the registry keeps it: its key listeners' paths, and
        // the names of the events it listens for.
        std::unordered_map<std::string, std::set<std::string>> keyListeners;
        std::unordered_map<std::string, std::set<EventName>> eventListeners;
        std::uint32_t describedId = 0;
        juce::String described, announced;
        bool describeAgain = false;   // the description was announced, to be told anew
        juce::StringArray pendingAnnouncements;   // to go out once the turn has run
        bool dispatchPending = false, labelCheckPending = false;
        InputWatcher input;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Bridge)
    };
}
