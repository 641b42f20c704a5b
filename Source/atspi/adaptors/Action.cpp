// org.a11y.atspi.Action: what can be done to a control (press, toggle, focus,
// show its menu), by index.

#include "Adaptor.h"

namespace glimt_atspi
{
namespace
{
    // The action at the call's index, for BODY; an error where there is none.
    DBusMessage* withAction (const Call& call, const std::function<DBusMessage* (juce::AccessibilityActionType, const char*)>& body)
    {
        // The list is fetched anew for each call, so an index means a place in the handler's
        // actions as they are now, in the order GetActions gives them.
        const auto actions = actionsOf (call.handler());
        const auto index = Reader (call.message).int32();

        // With two actions, 0 and 1 pass; -1 and 2 get the error, and BODY does not run.
        if (index < 0 || index >= static_cast<int> (actions.size()))
            return call.error (invalidArgs, "No action " + juce::String (index));

        const auto& action = actions[static_cast<std::size_t> (index)];
        return body (action.first, action.second);
    }

    // GetName and GetLocalizedName: the action's name; its description and
    // key binding: none.
    DBusMessage* name (const Call& call)
    {
        return withAction (call, [&] (juce::AccessibilityActionType, const char* actionName)
        {
            // Four methods share this function, so the member called decides between the name and
            // an empty string. The index has been checked by then, so asking for the description
            // of an action that does not exist is an error, not an empty reply.
            const bool isName = call.member == "GetName" || call.member == "GetLocalizedName";
            return call.reply ([&] (Writer& w) { w.string (std::string (isName ? actionName : "")); });
        });
    }
}

const Adaptor& actionAdaptor()
{
    // The offer test rules out the root first, because the second half dereferences the handler. A
    // handler without actions does not offer the interface at all.
    static const Adaptor adaptor
    {
        actionInterface,
        [] (const Target& target) { return ! target.isRoot && ! actionsOf (*target.handler).empty(); },
        {
            { "GetActions", "", [] (const Call& call)
            {
                // Each action goes out as its name and two empty strings, in keeping with the
                // empty description and key binding that the calls by index return.
                const auto actions = actionsOf (call.handler());
                return call.reply ([&] (Writer& w)
                {
                    w.array ("(sss)", [&] (Writer& a)
                    {
                        for (const auto& action : actions)
                            a.structure ([&] (Writer& s) { s.string (std::string (action.second)); s.string (std::string()); s.string (std::string()); });
                    });
                });
            } },

            { "GetName", "i", name },
            { "GetLocalizedName", "i", name },
            { "GetDescription", "i", name },
            { "GetKeyBinding", "i", name },

            { "DoAction", "i", [] (const Call& call)
            {
                return withAction (call, [&] (juce::AccessibilityActionType type, const char*)
                {
                    // The outcome of invoke is passed on as the boolean reply, so an action that
                    // was not carried out gives false, while a bad index gives an error.
                    const auto done = call.handler().getActions().invoke (type);
                    return call.reply ([&] (Writer& w) { w.boolean (done); });
                });
            } },
        },
        [] (const Call& call) -> std::vector<Property>
        {
            // Counted when the list is built and captured by value; valid indexes run from 0 to
            // one less than this.
            const auto count = static_cast<int> (actionsOf (call.handler()).size());
            return { property ("NActions", "i", [count] (Writer& w) { w.int32 (count); }) };
        },
        {}
    };

    return adaptor;
}
}
