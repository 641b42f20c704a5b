/*
 * Takes a call from its member name to its reply, and holds the helpers that the adaptors share.
 * Adaptor::handle finds the method by name, checks the message's signature and runs it; the method
 * reads its arguments and answers through Call::reply or Call::error. adaptorsOf asks each adaptor
 * whether it suits a target, which decides the interfaces an object lists. Replies are returned
 * unsent, so sending and releasing them falls to the caller.
 */
#include "Adaptor.h"

namespace glimt_atspi
{
    // BODY runs before this returns, so the lambdas passed in may capture their caller's locals by
    // reference.
    DBusMessage* Call::reply (const std::function<void (Writer&)>& body) const
    {
        auto* result = dbus_message_new_method_return (message);
        Writer w (result);
        body (w);
        return result;
    }

    DBusMessage* Call::error (const char* name, const juce::String& text) const
    {
        return errorReply (message, name, text);
    }

    void Call::writeRef (Writer& w, const juce::AccessibilityHandler* handler) const
    {
        glimt_atspi::writeRef (w, busName, handler != nullptr ? pathOf (*handler) : std::string (nullPath));
    }

    void Call::writeRootRef (Writer& w) const
    {
        glimt_atspi::writeRef (w, busName, rootPath);
    }

    // The signature is kept as a bare pointer until the value is written, so it must live as long
    // as the property does; string literals do.
    Property property (const char* name, const char* signature, std::function<void (Writer&)> body)
    {
        return { name, [signature, body = std::move (body)] (Writer& w) { w.variant (signature, body); } };
    }

    // The signature must match exactly, and an empty one means no arguments. This check is what
    // lets methods read their arguments without testing types. A known name with wrong arguments
    // ends here and does not go on to the unknown-method error.
    DBusMessage* Adaptor::handle (const Call& call) const
    {
        for (const auto& method : methods)
            if (call.member == method.name)
                return dbus_message_has_signature (call.message, method.signature) ? method.run (call)
                                                                                    : wrongArguments (call.message, method.signature);

        return call.error (unknownMethod, "Unknown method " + call.member);
    }

    DBusMessage* wrongArguments (DBusMessage* message, const char* signature)
    {
        return errorReply (message, invalidArgs, juce::String ("Expected arguments of type \"") + signature + "\"");
    }

    bool knownCoordinates (std::uint32_t coordinates)
    {
        // One comparison is enough: the value is unsigned, and screen, window and parent are 0, 1
        // and 2, so 3 is the first refused.
        return coordinates <= ATSPI_COORD_TYPE_PARENT;
    }

    DBusMessage* unknownCoordinates (const Call& call)
    {
        return call.error (invalidArgs, "Unknown coordinate type");
    }

    DBusMessage* pointCall (const Call& call, const std::function<DBusMessage* (std::optional<juce::Point<int>>)>& body)
    {
        // The reads must follow the order of the arguments, as each takes the next one. The
        // coordinate type is checked before screenPointOf has to interpret it.
        Reader args (call.message);
        const auto x = args.int32();
        const auto y = args.int32();
        const auto coordinates = args.uint32();

        if (! knownCoordinates (coordinates))
            return unknownCoordinates (call);

        return body (screenPointOf (call.handler(), x, y, coordinates));
    }

    std::vector<const Adaptor*> adaptorsOf (const Target& target)
    {
        std::vector<const Adaptor*> result;

        // The order here is the order of the result, and so of the names in GetInterfaces. The
        // result holds pointers to the shared adaptors, not copies.
        for (const auto* adaptor : { &accessibleAdaptor(), &applicationAdaptor(), &componentAdaptor(), &actionAdaptor(),
                                     &valueAdaptor(), &textAdaptor(), &editableTextAdaptor(), &tableAdaptor(),
                                     &tableCellAdaptor() })
            if (adaptor->offeredBy (target))
                result.push_back (adaptor);

        return result;
    }
}
