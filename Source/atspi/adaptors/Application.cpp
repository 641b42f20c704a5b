// org.a11y.atspi.Application, on the root object only: the toolkit, the
// user's locale, and the Id that the registry sets.

#include "Adaptor.h"

#include <cstdlib>

namespace glimt_atspi
{
// Gives the language a reader sees first and the process environment after it. The answer is never
// empty: an unnamed mapping or a blank variable counts as not set, and "C" is the last resort.
std::string userLocale (const char* category)
{
    // The texts' language, where the program speaks another than English, so
    // that a screen reader picks a voice for it.
    if (std::string (category) == "LC_MESSAGES")
        if (const auto* texts = juce::LocalisedStrings::getCurrentMappings(); texts != nullptr && texts->getLanguageName().isNotEmpty())
            return texts->getLanguageName().toStdString();

    // The order is that of POSIX: LC_ALL overrides the category's own variable, which overrides
    // LANG. With LC_ALL unset, LC_TIME=de_DE.UTF-8 and LANG=en_GB.UTF-8, LC_TIME gives de_DE.UTF-8
    // and LC_COLLATE gives en_GB.UTF-8.
    for (const auto* variable : { "LC_ALL", category, "LANG" })
        if (const auto* value = std::getenv (variable); value != nullptr && *value != 0)
            return value;

    return "C";
}

const Adaptor& applicationAdaptor()
{
    // Built once, on the first call, and shared by later ones, so its functions capture nothing
    // and take their state from the Call they are handed.
    static const Adaptor adaptor
    {
        applicationInterface,
        [] (const Target& target) { return target.isRoot; },
        {
            { "GetLocale", "u", [] (const Call& call)
            {
                // In the order of AtspiLocaleType.
                const char* const categories[] = { "LC_MESSAGES", "LC_COLLATE", "LC_CTYPE", "LC_MONETARY", "LC_NUMERIC", "LC_TIME" };
                const auto category = Reader (call.message).uint32();

                // The number is unsigned, so one comparison bounds it: 0 to 5 pick a name, 6 and
                // above get an error. It has to come before the array is indexed.
                if (category >= std::size (categories))
                    return call.error (invalidArgs, "Unknown locale category");

                return call.reply ([&] (Writer& w) { w.string (userLocale (categories[category])); });
            } },

            { "GetApplicationBusAddress", "", [] (const Call& call)
            {
                return call.reply ([] (Writer& w) { w.string (std::string()); });
            } },

            { "RegisterEventListener", "s", [] (const Call& call) { return call.reply ([] (Writer&) {}); } },
            { "DeregisterEventListener", "s", [] (const Call& call) { return call.reply ([] (Writer&) {}); } },
        },
        [] (const Call& call) -> std::vector<Property>
        {
            // Copied into the Id writer below, which then needs no reference to the call.
            const auto id = call.application.id;

            return { property ("ToolkitName",  "s", [] (Writer& w) { w.string (std::string ("JUCE")); }),
                     property ("Version",      "s", [] (Writer& w) { w.string (juce::SystemStats::getJUCEVersion()); }),
                     property ("AtspiVersion", "s", [] (Writer& w) { w.string (std::string ("2.1")); }),
                     property ("Id",           "i", [id] (Writer& w) { w.int32 (id); }) };
        },
        [] (const Call& call, const juce::String& name, Reader& value) -> DBusMessage*
        {
            // A null answer leaves the refusal to the Properties handler, which tells a read-only
            // property from an unknown one.
            if (name != "Id")
                return nullptr;

            // A variant can hold any type, so the type is checked before the value is read as an
            // int32.
            if (value.type() != DBUS_TYPE_INT32)
                return call.error (invalidArgs, "Id is an int32");

            // Kept in the application, where the next read of Id finds it.
            call.application.id = value.int32();
            return dbus_message_new_method_return (call.message);
        }
    };

    return adaptor;
}
}
