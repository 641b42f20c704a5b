// The standard D-Bus interfaces of every object: org.freedesktop.DBus.Properties
// over the properties of each AT-SPI interface the object offers, and
// org.freedesktop.DBus.Introspectable.

#include "Adaptor.h"

namespace glimt_atspi
{
namespace
{
    const Adaptor* adaptorNamed (const std::vector<const Adaptor*>& adaptors, const juce::String& name)
    {
        for (const auto* adaptor : adaptors)
            if (name == adaptor->interface)
                return adaptor;

        return nullptr;
    }

    // An adaptor without a property function has an empty list, not an error. The values belong to
    // this one call: some writers hold a reference to it, so the list must not be kept beyond it.
    std::vector<Property> propertiesOf (const Adaptor& adaptor, const Call& call)
    {
        return adaptor.properties ? adaptor.properties (call) : std::vector<Property>();
    }

    DBusMessage* noInterface (const Call& call, const juce::String& interface)
    {
        return call.error (unknownIface, "No interface " + interface + " here");
    }

    DBusMessage* get (const Call& call, const std::vector<const Adaptor*>& adaptors)
    {
        // handleProperties has matched the signature already, so the strings are read without a
        // check, in the order interface, then name.
        Reader args (call.message);
        const auto interface = args.string();
        const auto name = args.string();
        const auto* adaptor = adaptorNamed (adaptors, interface);

        if (adaptor == nullptr)
            return noInterface (call, interface);

        // The whole list is built even for one property; its writers run only when they are
        // called, so the others send nothing.
        const auto properties = propertiesOf (*adaptor, call);
        const auto found = std::find_if (properties.begin(), properties.end(), [&] (const auto& p) { return name == p.first; });

        if (found == properties.end())
            return call.error (unknownProp, "No property " + name);

        // The iterator points into the list above, which must live until the reply is written.
        return call.reply ([&] (Writer& w) { found->second (w); });
    }

    DBusMessage* getAll (const Call& call, const std::vector<const Adaptor*>& adaptors)
    {
        const auto interface = Reader (call.message).string();
        const auto* adaptor = adaptorNamed (adaptors, interface);

        if (adaptor == nullptr)
            return noInterface (call, interface);

        const auto properties = propertiesOf (*adaptor, call);
        return call.reply ([&] (Writer& w)
        {
            w.array ("{sv}", [&] (Writer& a)
            {
                // A {sv} entry is the name and then a variant, so the property's writer has to
                // write the variant itself. Get runs the same writer, with no name before it.
                for (const auto& property : properties)
                    a.entry ([&] (Writer& e) { e.string (std::string (property.first)); property.second (e); });
            });
        });
    }

    DBusMessage* set (const Call& call, const std::vector<const Adaptor*>& adaptors)
    {
        Reader args (call.message);
        const auto interface = args.string();
        const auto name = args.string();
        // The reader of the variant's content. The setter checks its type, as only the setter
        // knows which one the property takes.
        auto value = args.variant();
        const auto* adaptor = adaptorNamed (adaptors, interface);

        if (adaptor == nullptr)
            return noInterface (call, interface);

        // The setter goes first, and any reply from it is final, an error included. Null means
        // that it does not handle the name, and the call falls through to the refusals below.
        if (adaptor->set)
            if (auto* reply = adaptor->set (call, name, value))
                return reply;

        const auto properties = propertiesOf (*adaptor, call);
        // The property list decides between the two errors: on the application, setting
        // ToolkitName is refused as read-only, while a name that is not listed is an unknown
        // property. A settable property such as Id has been answered by now.
        const bool known = std::any_of (properties.begin(), properties.end(), [&] (const auto& p) { return name == p.first; });
        return call.error (known ? readOnlyProp : unknownProp, "Cannot set " + name);
    }
}

DBusMessage* handleProperties (const Call& call, const std::vector<const Adaptor*>& adaptors)
{
    // The signature is matched before the handler runs, which is what lets the handlers read their
    // arguments unchecked. The three handlers must share one function type, or the braced list has
    // no single element type to loop over.
    for (const auto& [member, signature, run] : { std::make_tuple ("Get", "ss", get),
                                                  std::make_tuple ("GetAll", "s", getAll),
                                                  std::make_tuple ("Set", "ssv", set) })
        if (call.member == member)
            return dbus_message_has_signature (call.message, signature) ? run (call, adaptors) : wrongArguments (call.message, signature);

    return call.error (unknownMethod, "Unknown method " + call.member);
}

// Names the interfaces without their methods. Properties and Introspectable are added here, so
// callers pass only the others. The names go into the XML unescaped and must hold no markup
// characters. The caller owns the message returned.
DBusMessage* introspect (DBusMessage* message, const std::vector<const char*>& interfaces)
{
    std::string xml = "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\" "
                      "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n";

    for (const auto* name : interfaces)
        xml += std::string ("  <interface name=\"") + name + "\"/>\n";

    xml += "  <interface name=\"org.freedesktop.DBus.Properties\"/>\n"
           "  <interface name=\"org.freedesktop.DBus.Introspectable\"/>\n</node>\n";

    auto* reply = dbus_message_new_method_return (message);
    Writer (reply).string (xml);
    return reply;
}
}
