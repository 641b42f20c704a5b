/*
 * Runs a private libdbus connection from JUCE's message loop. libdbus hands over its watches,
 * rewatch turns them into one callback per file descriptor, and handleReady feeds readiness back
 * and dispatches what was read. Messages then reach onSignal, the served handler or the callback
 * of a pending call. Each dispatch has a budget, and onMoreToDispatch tells the owner of what is
 * left. Both call and send use up the caller's reference to the message.
 */
#include "Bus.h"

#include <poll.h>

#include <algorithm>

namespace glimt_atspi
{
// A private connection is shared with nobody, so the destructor may close it. Failure gives null
// and its text is discarded; nothing has been sent yet, so the owner must call sayHello first.
std::unique_ptr<Connection> Connection::open (const std::string& address)
{
    DBusError error;
    dbus_error_init (&error);
    auto* raw = dbus_connection_open_private (address.c_str(), &error);
    dbus_error_free (&error);

    if (raw == nullptr)
        return nullptr;

    return std::unique_ptr<Connection> (new Connection (raw));
}

Connection::Connection (DBusConnection* raw) : connection (raw)
{
    dbus_connection_set_exit_on_disconnect (connection, FALSE);
    // libdbus calls addWatch from inside this call for the watches it already has, so the lists
    // must exist by now.
    dbus_connection_set_watch_functions (connection, addWatch, removeWatch, toggleWatch, this, nullptr);
    dbus_connection_set_dispatch_status_function (connection, dispatchStatusChanged, this, nullptr);
    dbus_connection_add_filter (connection, filter, this, nullptr);
}

Connection::~Connection()
{
    // Closing removes the watches, and with them the message loop's callbacks.
    dbus_connection_close (connection);
    dbus_connection_unref (connection);
}

std::string Connection::uniqueName() const
{
    const char* name = dbus_bus_get_unique_name (connection);
    return name != nullptr ? name : "";
}

void Connection::call (DBusMessage* message, std::function<void (DBusMessage*)> onReply)
{
    DBusPendingCall* pending = nullptr;

    // An infinite timeout needs no timer, and none is hooked up here. If the connection is already
    // closed, pending stays null and onReply is never called.
    if (dbus_connection_send_with_reply (connection, message, &pending, DBUS_TIMEOUT_INFINITE) && pending != nullptr)
    {
        auto* callback = new std::function<void (DBusMessage*)> (std::move (onReply));
        // The pending call now owns the callback and frees it through forget. The connection keeps
        // its own reference until the reply comes, so ours can go.
        dbus_pending_call_set_notify (pending, replied, callback, forget);
        dbus_pending_call_unref (pending);
    }

    dbus_message_unref (message);
}

void Connection::send (DBusMessage* message)
{
    if (message == nullptr)
        return;

    if (dbus_connection_get_outgoing_size (connection) < outgoingLimit)
        dbus_connection_send (connection, message, nullptr);

    dbus_message_unref (message);
}

// With a budget of 2 and three messages queued, two are dispatched and the result is true; with
// two queued, the second leaves nothing and it is false.
bool Connection::dispatch (int budget)
{
    while (budget-- > 0)
        if (dbus_connection_dispatch (connection) != DBUS_DISPATCH_DATA_REMAINS)
            return false;

    return dbus_connection_get_dispatch_status (connection) == DBUS_DISPATCH_DATA_REMAINS;
}

void Connection::serve (Handler handler)
{
    objectHandler = std::move (handler);
    static const DBusObjectPathVTable table { nullptr, handleMessage, nullptr, nullptr, nullptr, nullptr };
    dbus_connection_register_fallback (connection, "/", &table, this);
}

void Connection::listenFor (const char* rule)
{
    auto* message = dbus_message_new_method_call (DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "AddMatch");
    dbus_message_append_args (message, DBUS_TYPE_STRING, &rule, DBUS_TYPE_INVALID);
    send (message);
}

void Connection::sayHello (std::function<void (bool)> done)
{
    call (dbus_message_new_method_call (DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"),
          [this, done = std::move (done)] (DBusMessage* reply)
          {
              const char* name = nullptr;
              const bool ok = dbus_message_get_type (reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN
                           && dbus_message_get_args (reply, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);

              // Opened by address, the connection does not learn its name by itself. It is set
              // before done runs, because embed sends uniqueName from there.
              if (ok)
                  dbus_bus_set_unique_name (connection, name);

              done (ok);
          });
}

void Connection::replied (DBusPendingCall* pending, void* data)
{
    auto* reply = dbus_pending_call_steal_reply (pending);

    if (reply != nullptr)
    {
        (*static_cast<std::function<void (DBusMessage*)>*> (data)) (reply);
        dbus_message_unref (reply);
    }
}

void Connection::forget (void* data)
{
    delete static_cast<std::function<void (DBusMessage*)>*> (data);
}

DBusHandlerResult Connection::handleMessage (DBusConnection*, DBusMessage* message, void* data)
{
    auto& self = *static_cast<Connection*> (data);
    return self.objectHandler ? self.objectHandler (message) : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

DBusHandlerResult Connection::filter (DBusConnection*, DBusMessage* message, void* data)
{
    if (dbus_message_is_signal (message, DBUS_INTERFACE_LOCAL, "Disconnected"))
    {
        // Not from inside libdbus's dispatch: the owner may delete this connection.
        auto& self = *static_cast<Connection*> (data);
        // callAsync holds a copy of the function, which outlives this connection when the owner
        // deletes it.
        if (self.onDisconnect)
            juce::MessageManager::callAsync (self.onDisconnect);
    }
    else if (dbus_message_get_type (message) == DBUS_MESSAGE_TYPE_SIGNAL)
    {
        auto& self = *static_cast<Connection*> (data);
        if (self.onSignal)
            self.onSignal (message);
    }

    // Even a signal already passed on is left unclaimed, and method calls must go on to
    // handleMessage.
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

void Connection::dispatchStatusChanged (DBusConnection*, DBusDispatchStatus status, void* data)
{
    auto& self = *static_cast<Connection*> (data);

    // libdbus forbids dispatching from within this callback, so the owner has to put it off.
    if (status == DBUS_DISPATCH_DATA_REMAINS && self.onMoreToDispatch)
        self.onMoreToDispatch();
}

//==============================================================================
dbus_bool_t Connection::addWatch (DBusWatch* watch, void* data)
{
    auto& self = *static_cast<Connection*> (data);
    self.watches.push_back (watch);
    self.rewatch (dbus_watch_get_unix_fd (watch));
    return TRUE;
}

void Connection::removeWatch (DBusWatch* watch, void* data)
{
    auto& self = *static_cast<Connection*> (data);
    // Taken out before rewatch, which would otherwise count its flags again.
    self.watches.erase (std::remove (self.watches.begin(), self.watches.end(), watch), self.watches.end());
    self.rewatch (dbus_watch_get_unix_fd (watch));
}

void Connection::toggleWatch (DBusWatch* watch, void* data)
{
    static_cast<Connection*> (data)->rewatch (dbus_watch_get_unix_fd (watch));
}

// libdbus can have separate read and write watches on one descriptor. Both enabled give POLLIN |
// POLLOUT; with the write watch disabled, POLLIN remains; with neither, the callback is removed.
void Connection::rewatch (int fd)
{
    short events = 0;

    for (auto* watch : watches)
    {
        if (dbus_watch_get_unix_fd (watch) != fd || ! dbus_watch_get_enabled (watch))
            continue;

        const auto flags = dbus_watch_get_flags (watch);
        if ((flags & DBUS_WATCH_READABLE) != 0)  events |= POLLIN;
        if ((flags & DBUS_WATCH_WRITABLE) != 0)  events |= POLLOUT;
    }

    if (std::find (watchedFds.begin(), watchedFds.end(), fd) != watchedFds.end())
    {
        juce::LinuxEventLoop::unregisterFdCallback (fd);
        watchedFds.erase (std::remove (watchedFds.begin(), watchedFds.end(), fd), watchedFds.end());
    }

    if (events != 0)
    {
        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int ready) { handleReady (ready); }, events);
        watchedFds.push_back (fd);
    }
}

void Connection::handleReady (int fd)
{
    // The callback brings only the descriptor, so a poll that does not wait finds out what it is
    // ready for.
    pollfd ready { fd, POLLIN | POLLOUT, 0 };

    if (poll (&ready, 1, 0) <= 0)
        return;

    unsigned flags = 0;
    if ((ready.revents & POLLIN) != 0)   flags |= DBUS_WATCH_READABLE;
    if ((ready.revents & POLLOUT) != 0)  flags |= DBUS_WATCH_WRITABLE;
    if ((ready.revents & POLLHUP) != 0)  flags |= DBUS_WATCH_HANGUP;
    if ((ready.revents & POLLERR) != 0)  flags |= DBUS_WATCH_ERROR;

    // Handling one watch can remove another; take them one at a time.
    for (std::size_t i = 0; i < watches.size(); ++i)
    {
        auto* watch = watches[i];

        if (dbus_watch_get_unix_fd (watch) != fd || ! dbus_watch_get_enabled (watch))
            continue;

        // Hangup and error count for any watch, asked for or not. A read watch on a descriptor
        // ready both ways is told only of READABLE.
        const auto wanted = dbus_watch_get_flags (watch) | DBUS_WATCH_HANGUP | DBUS_WATCH_ERROR;
        if ((flags & wanted) != 0)
            dbus_watch_handle (watch, flags & wanted);
    }

    // Handling a watch only moves bytes in and out; the messages read are delivered here.
    if (dispatch (dispatchBudget) && onMoreToDispatch)
        onMoreToDispatch();
}
}
