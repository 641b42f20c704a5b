// What JUCE reports, told on the accessibility bus as AT-SPI events: the
// focus and the active window, windows opened and closed, values, names and
// texts changed, and announcements. Labels whose text the program changes
// without telling JUCE's accessibility layer are checked once the input or
// request that may have changed them has been handled.

#include "Bridge.h"

namespace glimt_atspi
{
namespace
{
    constexpr int politeAnnouncement = 1;   // ATSPI_LIVE_POLITE, newer than at-spi2-core 2.46

    // An event name as the registry keeps it ("Object:Announcement:",
    // "Object::" for all of an object's events): its kind, event and detail,
    // the detail taking any colons left over, a part not given left empty.
    EventName splitEventName (const juce::String& name)
    {
        EventName parts;
        auto rest = name;

        for (size_t i = 0; i < 2; ++i)
        {
            const auto colon = rest.indexOfChar (':');
            parts[i] = colon < 0 ? rest : rest.substring (0, colon);
            rest = colon < 0 ? juce::String() : rest.substring (colon + 1);
        }

        parts[2] = rest;
        return parts;
    }

    // Whether a registration of NAME covers EVENT, as the registry and the
    // toolkits' bridges decide it: each part of NAME up to its first empty
    // one is EVENT's. The registry drops, at a deregistration of NAME, each
    // of the client's registrations that NAME covers.
    bool covers (const EventName& name, const EventName& event)
    {
        for (size_t i = 0; i < name.size() && name[i].isNotEmpty(); ++i)
            if (name[i] != event[i])
                return false;

        return true;
    }


    // A word of an event's name as the registry writes it: "accessible-value"
    // is "AccessibleValue", "insert" is "Insert".
    juce::String registryWord (const juce::String& word)
    {
        juce::String written;
        bool capital = true;

        for (auto c : word)
        {
            if (c == '-')
            {
                capital = true;
                continue;
            }

            written << (capital ? juce::CharacterFunctions::toUpperCase (c) : c);
            capital = false;
        }

        return written;
    }
}

void Bridge::destroyed (std::uint32_t id)
{
    labels.erase (id);

    if (focusedId == id)
        focusedId = 0;

    if (activeWindowId == id)
        activeWindowId = 0;
}

void Bridge::changed (const juce::AccessibilityHandler& handler, juce::AccessibilityEvent event)
{
    if (! registered)
        return;

    const auto path = pathOf (handler);

    switch (event)
    {
        case juce::AccessibilityEvent::valueChanged:
            if (auto* value = numericValueOf (handler))
                emit (path, objectEvents, "PropertyChange", "accessible-value", 0, 0,
                      "d", [&] (Writer& w) { w.number (value->getCurrentValue()); });
            else
                checkText (handler);
            break;

        case juce::AccessibilityEvent::titleChanged:
            emit (path, objectEvents, "PropertyChange", "accessible-name", 0, 0,
                  "s", [&] (Writer& w) { w.string (handler.getTitle()); });
            break;

        case juce::AccessibilityEvent::textChanged:
            checkText (handler);
            break;

        case juce::AccessibilityEvent::textSelectionChanged:
            // An editor moves its caret as it takes the keyboard focus, before
            // JUCE hands it the accessibility focus: screen readers want the
            // focus first, or they move to the editor without a word.
            if (idOf (handler) != focusedId && handler.getComponent().hasKeyboardFocus (false))
                focusMovedTo (&handler);

            if (auto* text = handler.getTextInterface())
            {
                emit (path, objectEvents, "TextCaretMoved", "", text->getTextInsertionOffset(), 0,
                      "i", [] (Writer& w) { w.int32 (0); });
                emit (path, objectEvents, "TextSelectionChanged", "", 0, 0,
                      "i", [] (Writer& w) { w.int32 (0); });
            }
            break;

        case juce::AccessibilityEvent::structureChanged:
        case juce::AccessibilityEvent::rowSelectionChanged:
            break;
    }

    checkLabelsLater();
}

// Sent once the turn that announced it has run, with the labels: after the
// value of the move that brought it about, which JUCE reports after the
// program has announced; the same text twice in one turn goes once.
void Bridge::announce (const juce::String& text)
{
    if (registered && hearsAnnouncements())
    {
        if (pendingAnnouncements.isEmpty() || pendingAnnouncements.strings.getLast() != text)
            pendingAnnouncements.add (text);
    }
    else if (auto* focused = handlerFor (focusedId); focused != nullptr && focused->getDescription() == text)
    {
        // Told again: the others hear it as the focused control's description,
        // sent anew even when it stays the same (Orca 43 says each one).
        describeAgain = true;
    }

    checkLabelsLater();
}

void Bridge::treeChanged (const juce::AccessibilityHandler& handler, TreeEvent event)
{
    if (event == TreeEvent::created && isTextRole (handler))
        remember (handler);

    if (! registered)
        return;

    switch (event)
    {
        case TreeEvent::focused:        focusChanged (handler); break;
        case TreeEvent::window_opened:  windowChanged (handler, true); break;
        case TreeEvent::window_closed:  windowChanged (handler, false); break;
        case TreeEvent::moved:          checkShowing (handler); break;
        case TreeEvent::created:
        case TreeEvent::destroyed:      break;
    }

    checkLabelsLater();
}

void Bridge::emit (const std::string& path, const char* interface, const char* member, const juce::String& detail,
                   int detail1, int detail2, const char* dataSignature, const std::function<void (Writer&)>& data)
{
    if (! registered || bus == nullptr || ! wanted (interface, member, detail))
        return;

    auto* signal = dbus_message_new_signal (path.c_str(), interface, member);
    Writer w (signal);
    w.string (detail);
    w.int32 (detail1);
    w.int32 (detail2);
    w.variant (dataSignature, data);
    w.array ("{sv}", [] (Writer&) {});
    bus->send (signal);
}

// Whether an event goes out: as the toolkits' bridges decide it, the events
// that keep a client's copy of the tree right always (children, states, a
// name or description), any other only while a screen reader's registration
// covers it. A label's new text with no screen reader listening for text
// changes goes nowhere.
bool Bridge::wanted (const char* interface, const char* member, const juce::String& detail) const
{
    const auto kind = juce::String (interface).fromLastOccurrenceOf (".", false, false);
    const EventName event { kind, member, registryWord (detail) };

    if (event[1] == "ChildrenChanged" || event[1] == "StateChanged"
        || (event[1] == "PropertyChange" && (event[2] == "AccessibleName" || event[2] == "AccessibleDescription")))
        return true;

    for (const auto& [listener, names] : eventListeners)
        for (const auto& name : names)
            if (covers (name, event))
                return true;

    return false;
}

void Bridge::emitState (const juce::AccessibilityHandler& handler, const char* state, bool on)
{
    emit (pathOf (handler), objectEvents, "StateChanged", state, on ? 1 : 0, 0,
          "i", [] (Writer& w) { w.int32 (0); });
}

void Bridge::focusChanged (const juce::AccessibilityHandler& handler)
{
    focusMovedTo (handler.hasFocus (false) ? &handler : nullptr);
}

void Bridge::focusMovedTo (const juce::AccessibilityHandler* focused)
{
    const auto newId = focused != nullptr ? idOf (*focused) : 0;

    if (newId == focusedId)
        return;

    if (auto* before = handlerFor (focusedId))
        emitState (*before, "focused", false);

    focusedId = newId;
    input.follow (focused != nullptr ? &const_cast<juce::AccessibilityHandler*> (focused)->getComponent() : nullptr);

    if (focused == nullptr)
        return;

    // A window whose control takes the focus has become the active one.
    const auto* window = focused;
    while (auto* parent = window->getParent())
        window = parent;

    if (const auto windowId = idOf (*window); windowId != activeWindowId)
    {
        if (auto* before = handlerFor (activeWindowId))
        {
            emitState (*before, "active", false);
            emit (pathOf (*before), windowEvents, "Deactivate", "", 0, 0, "s", [&] (Writer& w) { w.string (before->getTitle()); });
        }

        activeWindowId = windowId;
        emit (pathOf (*window), windowEvents, "Activate", "", 0, 0, "s", [&] (Writer& w) { w.string (window->getTitle()); });
        emitState (*window, "active", true);
    }

    emitState (*focused, "focused", true);
}

void Bridge::windowChanged (const juce::AccessibilityHandler& window, bool opened)
{
    const auto all = windows();
    const auto index = std::find (all.begin(), all.end(), &window) - all.begin();
    const auto path = pathOf (window);

    emit (rootPath, objectEvents, "ChildrenChanged", opened ? "add" : "remove", static_cast<int> (index), 0,
          "(so)", [&] (Writer& w) { writeRef (w, bus->uniqueName(), path); });
    emit (path, windowEvents, opened ? "Create" : "Destroy", "", 0, 0,
          "s", [&] (Writer& w) { w.string (window.getTitle()); });
}


Bridge::Seen& Bridge::remember (const juce::AccessibilityHandler& handler)
{
    auto [where, added] = labels.try_emplace (idOf (handler));

    if (added)
        where->second = { handler.getTitle(), textOf (handler), handler.getComponent().isShowing() };

    return where->second;
}

void Bridge::checkText (const juce::AccessibilityHandler& handler)
{
    auto& seen = remember (handler);
    const auto now = textOf (handler);

    if (now == seen.text)
        return;

    // What changed, as one deletion and one insertion between a common
    // beginning and end.
    const auto& before = seen.text;
    int start = 0;
    while (start < before.length() && start < now.length() && before[start] == now[start])
        ++start;

    int end = 0;
    while (end < before.length() - start && end < now.length() - start
           && before[before.length() - 1 - end] == now[now.length() - 1 - end])
        ++end;

    const auto removed = before.substring (start, before.length() - end);
    const auto inserted = now.substring (start, now.length() - end);
    const auto path = pathOf (handler);
    seen.text = now;

    if (removed.isNotEmpty())
        emit (path, objectEvents, "TextChanged", "delete", start, removed.length(),
              "s", [&] (Writer& w) { w.string (removed); });

    if (inserted.isNotEmpty())
        emit (path, objectEvents, "TextChanged", "insert", start, inserted.length(),
              "s", [&] (Writer& w) { w.string (inserted); });
}

void Bridge::checkShowing (const juce::AccessibilityHandler& handler)
{
    auto& seen = remember (handler);
    const auto showing = handler.getComponent().isShowing();

    if (showing != seen.showing)
    {
        seen.showing = showing;
        emitState (handler, "showing", showing);
    }
}

// The focused control's new description first: it is what a screen reader
// says, and it waits behind every event sent before it.
void Bridge::checkLabels()
{
    auto* focused = handlerFor (focusedId);

    for (const auto& text : std::exchange (pendingAnnouncements, {}))
    {
        emit (focused != nullptr ? pathOf (*focused) : std::string (rootPath), objectEvents, "Announcement", "",
              politeAnnouncement, 0, "s", [&] (Writer& w) { w.string (text); });
        announced = text;
    }

    checkDescription();

    for (auto& [id, seen] : labels)
    {
        auto* handler = handlerFor (id);
        if (handler == nullptr)
            continue;

        if (const auto name = handler->getTitle(); name != seen.name)
        {
            seen.name = name;
            emit (pathOf (*handler), objectEvents, "PropertyChange", "accessible-name", 0, 0,
                  "s", [&] (Writer& w) { w.string (name); });
        }

        checkText (*handler);
        checkShowing (*handler);
    }
}

// The focused control's description, as last seen: Orca 43 says a new
// one, on the object that has the focus. Not what was just announced,
// which a screen reader would hear twice.
void Bridge::checkDescription()
{
    auto* focused = handlerFor (focusedId);
    const auto now = focused != nullptr ? focused->getDescription() : juce::String();
    const auto sameControl = std::exchange (describedId, focusedId) == focusedId;
    const auto again = std::exchange (describeAgain, false);

    if ((std::exchange (described, now) == now && ! again) || ! sameControl || focused == nullptr)
        return;

    if (std::exchange (announced, juce::String()) != now)
        emit (pathOf (*focused), objectEvents, "PropertyChange", "accessible-description", 0, 0,
              "s", [&] (Writer& w) { w.string (now); });
}

// Checks the labels once the messages already posted have run: a button
// that JUCE clicks runs its listeners from a message of its own.
void Bridge::checkLabelsLater()
{
    if (! registered || std::exchange (labelCheckPending, true))
        return;

    juce::MessageManager::callAsync ([]
    {
        juce::MessageManager::callAsync ([]
        {
            if (running == nullptr)
                return;

            running->labelCheckPending = false;
            running->checkLabels();
        });
    });
}

//==============================================================================
// The events each screen reader listens for, kept as the registry keeps them
// (announcements, Orca 45.2 and later): the registry's list, which its
// signals keep up to date.
bool Bridge::hearsAnnouncements() const
{
    return wanted (objectEvents, "Announcement", {});
}

void Bridge::askForEventListeners()
{
    auto* message = dbus_message_new_method_call (registryName, registryPath, registryName, "GetRegisteredEvents");
    bus->call (message, [this] (DBusMessage* reply)
    {
        if (! dbus_message_has_signature (reply, "a(ss)"))
            return;

        eventListeners.clear();
        auto events = Reader (reply).array();

        while (events.type() == DBUS_TYPE_STRUCT)
        {
            auto event = events.structure();
            const auto listener = event.string().toStdString();
            eventListeners[listener].insert (splitEventName (event.string()));
        }
    });
}

// The registry's EventListenerRegistered and EventListenerDeregistered:
// whether SIGNAL was one. The registry keeps every registration, and a
// deregistration drops all of the client's registrations that the name
// covers, whether or not it was ever registered: "Object:" drops
// "Object:Announcement:" with it, and "Object:Announcement" leaves "Object::".
bool Bridge::eventListenerSignal (DBusMessage* signal)
{
    const bool eventAdded = dbus_message_is_signal (signal, registryName, "EventListenerRegistered");

    if (! (eventAdded || dbus_message_is_signal (signal, registryName, "EventListenerDeregistered"))
        || std::string (dbus_message_get_signature (signal)).rfind ("ss", 0) != 0)
        return false;

    Reader args (signal);
    const auto listener = args.string().toStdString();
    const auto name = splitEventName (args.string());

    if (eventAdded)
    {
        eventListeners[listener].insert (name);
    }
    else if (auto found = eventListeners.find (listener); found != eventListeners.end())
    {
        auto& names = found->second;

        for (auto i = names.begin(); i != names.end();)
            i = covers (name, *i) ? names.erase (i) : std::next (i);

        if (names.empty())
            eventListeners.erase (found);
    }

    return true;
}
}
