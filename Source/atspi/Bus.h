// A bus connection watched by JUCE's message loop: the bridge's only way to
// the session and accessibility buses. Each connection's sockets are watched
// with registerFdCallback; when one is readable the callback reads, and
// dispatches a bounded number of messages, so that a client flooding requests
// cannot starve the window; what remains waits for a later turn of the loop.
// Nothing here waits on a reply, starts a thread or runs a timer.

#pragma once

#include "Message.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace glimt_atspi
{
    // Messages dispatched per turn of the message loop, and the most that may
    // wait unsent before events are dropped rather than queued: a client that
    // floods or stops reading costs a little latency, never the window.
    constexpr int dispatchBudget = 32;
    constexpr long outgoingLimit = 4 * 1024 * 1024;

    class Connection
    {
    public:
        using Handler = std::function<DBusHandlerResult (DBusMessage*)>;

        // Connects without blocking on the bus and says hello; nullptr where
        // the address cannot be reached.
        static std::unique_ptr<Connection> open (const std::string& address);

        ~Connection();

        DBusConnection* get() const  { return connection; }
        bool isOpen() const          { return dbus_connection_get_is_connected (connection) != FALSE; }
        std::string uniqueName() const;

        // call (MESSAGE, ON_REPLY): sends a call; ON_REPLY gets the reply or error
        // later, from the message loop (never if the connection closes first).
        void call (DBusMessage* message, std::function<void (DBusMessage*)> onReply);

        // Sends and lets go of a message, unless too much is waiting unsent.
        void send (DBusMessage* message);

        // Up to BUDGET messages to their handlers; whether more wait.
        bool dispatch (int budget);

        // Requests to any object path go to HANDLER.
        void serve (Handler handler);

        std::function<void()> onDisconnect;   // called from the loop once the bus has gone
        std::function<void()> onMoreToDispatch;
        std::function<void (DBusMessage*)> onSignal;   // every signal that a match rule brings

        // Asks the bus for the signals that RULE matches (a D-Bus match rule).
        void listenFor (const char* rule);

        void sayHello (std::function<void (bool)> done);

    private:
        explicit Connection (DBusConnection* raw);

        static void replied (DBusPendingCall*, void* data);
        static void forget (void* data);
        static DBusHandlerResult handleMessage (DBusConnection*, DBusMessage*, void* data);
        static DBusHandlerResult filter (DBusConnection*, DBusMessage*, void* data);
        static void dispatchStatusChanged (DBusConnection*, DBusDispatchStatus, void* data);

        // libdbus's watches, as callbacks of the message loop: one per socket, for
        // reading or writing as libdbus asks.
        static dbus_bool_t addWatch (DBusWatch*, void* data);
        static void removeWatch (DBusWatch*, void* data);
        static void toggleWatch (DBusWatch*, void* data);
        void rewatch (int fd);
        void handleReady (int fd);

        DBusConnection* connection;
        Handler objectHandler;
        std::vector<DBusWatch*> watches;
        std::vector<int> watchedFds;

        JUCE_DECLARE_NON_COPYABLE (Connection)
    };
}
