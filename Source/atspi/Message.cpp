#include "Message.h"

namespace glimt_atspi
{
DBusMessage* errorReply (DBusMessage* call, const char* name, const juce::String& text)
{
    return dbus_message_new_error (call, name, text.toRawUTF8());
}

void writeRef (Writer& w, const std::string& bus, const std::string& path)
{
    w.structure ([&] (Writer& s) { s.string (bus); s.path (path); });
}
}
