// org.a11y.atspi.Cache at /org/a11y/atspi/cache: empty. Nothing is cached
// ahead; clients ask for what they read.

#include "Adaptor.h"

namespace glimt_atspi
{
DBusMessage* handleCache (DBusMessage* message)
{
    if (dbus_message_is_method_call (message, cacheInterface, "GetItems"))
    {
        auto* reply = dbus_message_new_method_return (message);
        Writer (reply).array ("((so)(so)(so)iiassusau)", [] (Writer&) {});
        return reply;
    }

    if (dbus_message_is_method_call (message, introspectInterface, "Introspect"))
        return introspect (message, { cacheInterface });

    return errorReply (message, unknownMethod, "Unknown method");
}
}
