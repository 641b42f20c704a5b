/*
 * Joins the program to the accessibility bus and answers what is asked of it there. The free
 * functions at the end reach a single Bridge through the running pointer. Its start finds the bus,
 * by way of the session bus unless the environment names it, and from there each reply sets off
 * the next step: hello, match rules, embed, registered. Signals keep the listener lists in step
 * with the registry, while handle picks a target by object path and an adaptor by interface.
 */
#include "Bridge.h"

#include <sys/stat.h>

namespace glimt_atspi
{
Bridge* Bridge::running = nullptr;

void InputWatcher::follow (juce::Component* focused)
{
    // followed is a weak reference: a component deleted in the meantime reads as null and needs no
    // listener taken off.
    if (auto* before = followed.get())
        before->removeKeyListener (this);

    followed = focused;

    if (focused != nullptr)
        focused->addKeyListener (this);
}

//==============================================================================
Bridge::Bridge()
    : input ([this] { checkLabelsLater(); })
{
}

Bridge::~Bridge()
{
    watch_keys (false);
    input.follow (nullptr);
    juce::Desktop::getInstance().removeGlobalMouseListener (&input);
}

void Bridge::start()
{
    if (juce::SystemStats::getEnvironmentVariable ("NO_AT_BRIDGE", {}) == "1")
        return;

    if (const auto direct = juce::SystemStats::getEnvironmentVariable ("AT_SPI_BUS_ADDRESS", {}); direct.isNotEmpty())
        return connectAccessibilityBus (direct.toStdString());

    const auto address = sessionBusAddress();
    if (address.empty())
        return;

    session = Connection::open (address);
    if (session == nullptr)
        return;

    session->onDisconnect = [this] { session.reset(); };
    session->onMoreToDispatch = [this] { dispatchLater(); };
    // Hello has to be the first message on a bus; GetAddress can be queued right behind it, as
    // messages keep their order. Hello's outcome is ignored, since an error reply to GetAddress
    // ends the search anyway.
    session->sayHello ([] (bool) {});

    // The launcher holds the accessibility bus's address; asking may start it.
    session->call (dbus_message_new_method_call ("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"),
                   [this] (DBusMessage* reply)
                   {
                       // Points into the reply, so it is good only while this callback runs.
                       const char* busAddress = nullptr;

                       if (dbus_message_get_type (reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN
                           && dbus_message_get_args (reply, nullptr, DBUS_TYPE_STRING, &busAddress, DBUS_TYPE_INVALID)
                           && busAddress != nullptr && *busAddress != 0)
                       {
                           connectAccessibilityBus (busAddress);
                       }

                       // Not needed any more; closed once this reply has been dispatched.
                       juce::MessageManager::callAsync ([] { if (running != nullptr) running->session.reset(); });
                   });
}

std::string Bridge::sessionBusAddress()
{
    const auto address = juce::SystemStats::getEnvironmentVariable ("DBUS_SESSION_BUS_ADDRESS", {});
    if (address.isNotEmpty())
        return address.toStdString();

    // The per-user bus of systemd sessions; never libdbus's autolaunch, which
    // would start a bus of its own.
    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    // Only an existing socket counts; otherwise the result is empty and start gives up. With
    // XDG_RUNTIME_DIR at /run/user/1000 the answer is unix:path=/run/user/1000/bus.
    struct stat info {};
    const auto socket = runtime + "/bus";

    if (runtime.isNotEmpty() && stat (socket.toRawUTF8(), &info) == 0 && S_ISSOCK (info.st_mode))
        return "unix:path=" + socket.toStdString();

    return {};
}

void Bridge::connectAccessibilityBus (const std::string& address)
{
    bus = Connection::open (address);
    if (bus == nullptr)
        return;

    bus->onDisconnect = [this] { disconnected(); };
    bus->onMoreToDispatch = [this] { dispatchLater(); };
    bus->onSignal = [this] (DBusMessage* signal) { signalled (signal); };
    bus->serve ([this] (DBusMessage* message) { return handle (message); });
    bus->sayHello ([this] (bool ok)
    {
        if (! ok)
            return;

        // Before registering: a registry that starts or listens from now on is heard of.
        bus->listenFor ("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged'");
        bus->listenFor ("type='signal',sender='org.a11y.atspi.Registry',interface='org.a11y.atspi.DeviceEventListener'");
        bus->listenFor ("type='signal',sender='org.a11y.atspi.Registry',interface='org.a11y.atspi.Registry'");
        embed();
    });
}

// The registry and the screen readers, followed as GTK's bridge follows
// them: a registry that the bus starts anew (after the last one was
// killed) gets the application again, and keys and announcements go out
// only while a screen reader listens for them.
void Bridge::signalled (DBusMessage* signal)
{
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;

    if (dbus_message_is_signal (signal, DBUS_INTERFACE_DBUS, "NameOwnerChanged")
        && dbus_message_has_sender (signal, DBUS_SERVICE_DBUS)
        && dbus_message_get_args (signal, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                                  DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID))
    {
        // The registry's own name changed hands, so what the old one had recorded is void. An
        // empty AFTER means it is gone for now; otherwise a new one has the name, and embed asks
        // it for the listeners afresh.
        if (std::string (name) == registryName)
        {
            keyListeners.clear();
            eventListeners.clear();

            if (*after != 0)
                embed();
        }
        else if (*after == 0)
        {
            // For example, name ":1.42" with AFTER empty is a client that left the bus, and its
            // entries are filed under that same name. A name that merely appears needs nothing
            // here.
            keyListeners.erase (name);   // a screen reader gone without a word
            eventListeners.erase (name);
        }

        return;
    }

    if (! eventListenerSignal (signal))
        keySignal (signal);
}

// Registers the application with the registry, which answers with the
// desktop: the application's parent.
void Bridge::embed()
{
    auto* message = dbus_message_new_method_call (registryName, rootPath, "org.a11y.atspi.Socket", "Embed");
    Writer (message).structure ([&] (Writer& w) { w.string (bus->uniqueName()); w.path (rootPath); });

    bus->call (message, [this] (DBusMessage* reply)
    {
        // The getters below do not check types, so the signature is tested first. An error or a
        // reply of another shape leaves registered as it was.
        if (dbus_message_get_type (reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN
            || ! dbus_message_has_signature (reply, "(so)"))
            return;

        DBusMessageIter args, ref;
        dbus_message_iter_init (reply, &args);
        dbus_message_iter_recurse (&args, &ref);
        const char* name = nullptr;
        const char* path = nullptr;
        dbus_message_iter_get_basic (&ref, &name);
        dbus_message_iter_next (&ref);
        dbus_message_iter_get_basic (&ref, &path);
        application.desktopBus = name;
        application.desktopPath = path;
        registered = true;
        askForKeyListeners();
        askForEventListeners();

        juce::Desktop::getInstance().addGlobalMouseListener (&input);
        watch_keys (true);

        // Focus may have settled before the registry answered; without this a reader would hear
        // nothing of it until the next move.
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
            if (auto* handler = focused->getAccessibilityHandler())
                focusChanged (*handler);
    });
}

void Bridge::disconnected()
{
    watch_keys (false);
    registered = false;
    keyListeners.clear();
    eventListeners.clear();
    focusedId = activeWindowId = 0;
    input.follow (nullptr);
    juce::Desktop::getInstance().removeGlobalMouseListener (&input);
    // Last, since it deletes the connection. The connection posts this callback to the message
    // loop, so its own dispatch is not left returning into a deleted object.
    bus.reset();
}

// Dispatches what the connections hold beyond one turn's budget, a turn
// of the message loop later, so that input and painting come in between.
void Bridge::dispatchLater()
{
    if (std::exchange (dispatchPending, true))
        return;

    juce::MessageManager::callAsync ([]
    {
        if (running == nullptr)
            return;

        // Cleared before dispatching, so that a connection reporting more meanwhile can queue the
        // next turn; the call at the end then finds it pending and adds none.
        running->dispatchPending = false;
        bool more = false;

        // dispatch stands left of the ||, so the accessibility bus gets its turn even when the
        // session bus has more. The list is fixed beforehand: a bus opened by the session's reply
        // is not dispatched in this turn.
        for (auto* connection : { running->session.get(), running->bus.get() })
            if (connection != nullptr)
                more = connection->dispatch (dispatchBudget) || more;

        if (more)
            running->dispatchLater();
    });
}

//==============================================================================
// Requests: each to the object it names, and there to the adaptor of its interface.
DBusHandlerResult Bridge::handle (DBusMessage* message)
{
    if (dbus_message_get_type (message) != DBUS_MESSAGE_TYPE_METHOD_CALL)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;

    // HANDLED drops the request silently; NOT_YET_HANDLED would make libdbus queue an error reply
    // of its own.
    if (dbus_connection_get_outgoing_size (bus->get()) >= outgoingLimit)
        return DBUS_HANDLER_RESULT_HANDLED; // the bus is not reading: no more replies to queue

    const std::string path = dbus_message_get_path (message) != nullptr ? dbus_message_get_path (message) : "";
    DBusMessage* reply = nullptr;

    if (path == cachePath)
        reply = handleCache (message);
    else if (path == rootPath)
        reply = handleObject (message, Target { true, nullptr });
    else if (auto* handler = handlerAt (path))
        reply = handleObject (message, Target { false, handler });
    else
        reply = errorReply (message, unknownObject, "No such object: " + juce::String (path));

    // send takes over the reply's reference; where the caller wants no reply it is dropped here
    // instead, or it would leak.
    if (! dbus_message_get_no_reply (message) && reply != nullptr)
        bus->send (reply);
    else if (reply != nullptr)
        dbus_message_unref (reply);

    checkLabelsLater();
    return DBUS_HANDLER_RESULT_HANDLED;
}

DBusMessage* Bridge::handleObject (DBusMessage* message, const Target& target)
{
    const Call call { message, juce::String::fromUTF8 (dbus_message_get_member (message)), target, bus->uniqueName(), application };
    const juce::String interface = juce::String::fromUTF8 (dbus_message_get_interface (message));
    const auto adaptors = adaptorsOf (target);

    if (interface == propertiesInterface)
        return handleProperties (call, adaptors);

    // With arguments, or under another member name, a call to this interface falls through to
    // unknownMethod rather than unknownIface, because the interface itself is known.
    if (interface == introspectInterface && call.member == "Introspect" && dbus_message_has_signature (message, ""))
    {
        std::vector<const char*> names;
        for (const auto* adaptor : adaptors)
            names.push_back (adaptor->interface);

        return introspect (message, names);
    }

    for (const auto* adaptor : adaptors)
        if (interface == adaptor->interface)
            return adaptor->handle (call);

    return errorReply (message, interface.isEmpty() || interface == introspectInterface ? unknownMethod : unknownIface,
                       "No interface " + interface + " with " + call.member + " here");
}

//==============================================================================
namespace
{
    std::unique_ptr<Bridge>& bridge()
    {
        static std::unique_ptr<Bridge> instance;
        return instance;
    }
}

void start()
{
    // A bridge that found no bus counts too: only stop followed by start tries again.
    if (bridge() != nullptr)
        return;

    bridge() = std::make_unique<Bridge>();
    Bridge::running = bridge().get();
    Bridge::running->start();
}

void stop()
{
    // Cleared first, so that whatever the destructor sets off finds no bridge to report to.
    Bridge::running = nullptr;
    bridge().reset();
}

bool is_registered()
{
    return Bridge::running != nullptr && Bridge::running->isRegistered();
}

std::uint32_t handler_created (juce::AccessibilityHandler& handler)
{
    // Ids are given out whether or not a bridge runs, so one started later can find the handlers
    // already there. The counter only goes up, so a destroyed handler's id is not passed to the
    // next.
    auto& registry = handlerIds();
    const auto id = registry.next++;
    registry.handlers[id] = &handler;
    registry.ids[&handler] = id;
    return id;
}

void handler_destroyed (std::uint32_t id)
{
    auto& registry = handlerIds();

    // The pointer is looked up while the id still leads to it; otherwise ids would keep a dangling
    // key.
    if (auto* handler = handlerFor (id))
        registry.ids.erase (handler);

    registry.handlers.erase (id);

    if (Bridge::running != nullptr)
        Bridge::running->destroyed (id);
}

void handler_changed (const juce::AccessibilityHandler& handler, juce::AccessibilityEvent event)
{
    if (Bridge::running != nullptr)
        Bridge::running->changed (handler, event);
}

void tree_changed (const juce::AccessibilityHandler& handler, TreeEvent event)
{
    if (Bridge::running != nullptr)
        Bridge::running->treeChanged (handler, event);
}

bool ask_about_key (const KeyEvent& event, std::function<void (bool)> answer)
{
    // Without a bridge the right side is not evaluated: ANSWER is not called, and false tells the
    // caller to pass the key on itself.
    return Bridge::running != nullptr && Bridge::running->askAboutKey (event, std::move (answer));
}

void announce (const juce::String& text)
{
    if (Bridge::running != nullptr)
        Bridge::running->announce (text);
}
}
