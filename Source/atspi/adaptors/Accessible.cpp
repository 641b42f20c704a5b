// org.a11y.atspi.Accessible: what every object is (name, role, states) and
// where it stands in the tree. The application's root object has the
// registry's desktop for its parent and the windows for its children.

#include "Adaptor.h"

namespace glimt_atspi
{
namespace
{
    // Title of a handler, or the application's name for the root. The nested test lets a root
    // without a JUCE application instance fall through to an empty string instead of touching a
    // handler.
    juce::String nameOf (const Target& target)
    {
        if (target.isRoot)
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                return app->getApplicationName();

        return target.isRoot ? juce::String() : target.handler->getTitle();
    }

    // Picks one of three parents: the registry's desktop for the root, the parent handler for a
    // nested object, the root for a window. Before registration the desktop's bus name is empty,
    // so the root answers with the null path under its own bus name.
    void writeParent (Writer& w, const Call& call)
    {
        const auto& application = call.application;

        if (call.target.isRoot)
            return application.desktopBus.empty() ? writeRef (w, call.busName, nullPath)
                                                  : writeRef (w, application.desktopBus, application.desktopPath);

        // A handler without a parent is a top-level window, so control falls through to the root
        // reference, the counterpart of childrenOf (nullptr) listing the windows.
        if (auto* parent = call.target.handler->getParent())
            return call.writeRef (w, parent);

        call.writeRootRef (w);
    }

    // Searches the same list that GetChildren and GetChildAtIndex use, so the index found here
    // leads back to the object: the third child gives 2.
    int indexInParent (const Target& target)
    {
        if (target.isRoot)
            return -1;

        // For a window getParent gives nullptr, which makes childrenOf return the windows, so
        // windows need no case of their own.
        const auto siblings = childrenOf (target.handler->getParent());
        const auto found = std::find (siblings.begin(), siblings.end(), target.handler);
        // The -1 stands for a handler that its parent's list leaves out, as it does for the root.
        return found != siblings.end() ? static_cast<int> (found - siblings.begin()) : -1;
    }

    // The qualified call is needed: inside this unnamed namespace the overload for a Target hides
    // the one for a handler.
    AtspiRole roleOf (const Target& target)
    {
        return target.isRoot ? ATSPI_ROLE_APPLICATION : glimt_atspi::roleOf (*target.handler);
    }

    // Serves both GetRoleName and GetLocalizedRoleName, so the localized name is the same
    // untranslated string.
    DBusMessage* getRoleName (const Call& call)
    {
        return call.reply ([&] (Writer& w) { w.string (std::string (glimt_atspi::roleName (roleOf (call.target)))); });
    }

    // Values are worked out while the list is built and captured by copy, because the writers run
    // after this function has returned and its locals are gone. Parent and Locale are worked out
    // when written.
    std::vector<Property> properties (const Call& call)
    {
        auto* handler = call.target.handler;
        const auto name = nameOf (call.target);
        const auto description = handler != nullptr ? handler->getDescription() : juce::String();
        const auto help = handler != nullptr ? handler->getHelp() : juce::String();
        // A null handler stands for the root here, so the count is then the number of windows and
        // agrees with GetChildren.
        const auto count = static_cast<int> (childrenOf (handler).size());
        const auto id = handler != nullptr ? handler->getComponent().getComponentID() : juce::String();

        // The Parent writer copies the Call, but the copy still points to the same message and
        // refers to the same Application, so the list must not outlive them.
        return { property ("Name",         "s",    [name] (Writer& w) { w.string (name); }),
                 property ("Description",  "s",    [description] (Writer& w) { w.string (description); }),
                 property ("HelpText",     "s",    [help] (Writer& w) { w.string (help); }),
                 property ("Parent",       "(so)", [call] (Writer& w) { writeParent (w, call); }),
                 property ("ChildCount",   "i",    [count] (Writer& w) { w.int32 (count); }),
                 property ("Locale",       "s",    [] (Writer& w) { w.string (userLocale ("LC_MESSAGES")); }),
                 property ("AccessibleId", "s",    [id] (Writer& w) { w.string (id); }) };
    }
}

const Adaptor& accessibleAdaptor()
{
    // Built once, on the first call, and shared from then on. The last field, the setter, is
    // empty: none of these properties can be set.
    static const Adaptor adaptor
    {
        accessibleInterface,
        [] (const Target&) { return true; },
        {
            { "GetChildAtIndex", "i", [] (const Call& call)
            {
                const auto children = childrenOf (call.target.handler);
                const auto index = Reader (call.message).int32();

                // Both ends are tested while the index is still signed, since a negative one would
                // turn into a huge unsigned subscript below. With three children, 0 to 2 pass, and
                // -1 and 3 get the error.
                if (index < 0 || index >= static_cast<int> (children.size()))
                    return call.error (invalidArgs, "No child at index " + juce::String (index));

                return call.reply ([&] (Writer& w) { call.writeRef (w, children[static_cast<std::size_t> (index)]); });
            } },

            { "GetChildren", "", [] (const Call& call)
            {
                const auto children = childrenOf (call.target.handler);
                return call.reply ([&] (Writer& w)
                {
                    // The element signature is given apart from the elements, so an object without
                    // children still replies with a properly typed empty array.
                    w.array ("(so)", [&] (Writer& a) { for (auto* child : children) call.writeRef (a, child); });
                });
            } },

            { "GetIndexInParent", "", [] (const Call& call)
            {
                return call.reply ([&] (Writer& w) { w.int32 (indexInParent (call.target)); });
            } },

            { "GetRelationSet", "", [] (const Call& call)
            {
                // No relations are reported for any object; the reply is an empty array that keeps
                // its element type.
                return call.reply ([] (Writer& w) { w.array ("(ua(so))", [] (Writer&) {}); });
            } },

            { "GetRole", "", [] (const Call& call)
            {
                return call.reply ([&] (Writer& w) { w.uint32 (static_cast<std::uint32_t> (roleOf (call.target))); });
            } },

            { "GetRoleName", "", getRoleName },
            { "GetLocalizedRoleName", "", getRoleName },

            { "GetState", "", [] (const Call& call)
            {
                // The root has no handler to ask, so it must be sorted out before call.handler()
                // dereferences one; it reports no states.
                const auto states = call.target.isRoot ? std::uint64_t { 0 } : statesOf (call.handler());
                return call.reply ([&] (Writer& w)
                {
                    w.array ("u", [&] (Writer& a)
                    {
                        // The 64 state bits go out as two 32-bit words, low word first. State 33
                        // alone, for instance, gives 0 and then 2.
                        a.uint32 (static_cast<std::uint32_t> (states & 0xffffffffu));
                        a.uint32 (static_cast<std::uint32_t> (states >> 32));
                    });
                });
            } },

            { "GetAttributes", "", [] (const Call& call)
            {
                // A table cell's index in its table (row * columns + column), which
                // screen readers take in place of its index among its parent's children.
                const auto cellIndex = call.target.isRoot ? std::optional<int>() : tableCellIndexOf (call.handler());

                return call.reply ([&] (Writer& w)
                {
                    w.array ("{ss}", [&] (Writer& a)
                    {
                        a.entry ([] (Writer& e) { e.string (std::string ("toolkit")); e.string (std::string ("JUCE")); });

                        // This tests whether there is an index, not its value, so the first cell's
                        // 0 is still written. Row 2, column 1 of a four-column table gives 2 * 4 +
                        // 1, sent as the text "9" because both halves of an entry are strings.
                        if (cellIndex)
                            a.entry ([&] (Writer& e) { e.string (std::string ("table-cell-index")); e.string (std::to_string (*cellIndex)); });
                    });
                });
            } },

            { "GetApplication", "", [] (const Call& call)
            {
                return call.reply ([&] (Writer& w) { call.writeRootRef (w); });
            } },

            { "GetInterfaces", "", [] (const Call& call)
            {
                // Asked of the adaptors themselves, so the list follows the target: an object
                // without actions, for example, does not name the action interface.
                const auto adaptors = adaptorsOf (call.target);
                return call.reply ([&] (Writer& w)
                {
                    w.array ("s", [&] (Writer& a) { for (const auto* i : adaptors) a.string (std::string (i->interface)); });
                });
            } },
        },
        properties,
        {}
    };

    return adaptor;
}
}
