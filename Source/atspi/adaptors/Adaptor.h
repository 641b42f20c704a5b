// The AT-SPI interfaces an object offers, one adaptor each, as at-spi2-core's
// own toolkit bridge has them: the methods of the interface, each with the
// signature of its arguments, and its properties. The bridge finds the object
// a call is made on and hands the call to the adaptor of its interface, which
// checks the arguments against the method's signature before the method runs.

#pragma once

#include "../Message.h"
#include "../ObjectTree.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace glimt_atspi
{
    // The application as the accessibility bus knows it.
    struct Application
    {
        std::string desktopBus, desktopPath;   // its parent, the registry's desktop, once registered
        int id = 0;                            // the Id the registry gave it
    };

    // The object a call is made on: the application itself, or a handler's.
    struct Target
    {
        bool isRoot = false;
        juce::AccessibilityHandler* handler = nullptr;
    };

    // One method call, or property request, on one object.
    struct Call
    {
        DBusMessage* message;
        juce::String member;
        Target target;
        std::string busName;   // the application's name on the bus
        Application& application;

        juce::AccessibilityHandler& handler() const  { return *target.handler; }

        // The reply that BODY writes.
        DBusMessage* reply (const std::function<void (Writer&)>& body) const;
        DBusMessage* error (const char* name, const juce::String& text) const;

        // A reference to HANDLER's object, or the null object's.
        void writeRef (Writer&, const juce::AccessibilityHandler* handler) const;
        void writeRootRef (Writer&) const;
    };

    struct Method
    {
        const char* name;
        const char* signature;   // of its arguments, checked before it runs
        std::function<DBusMessage* (const Call&)> run;
    };

    // A property: its name, and what writes its value as a variant.
    using Property = std::pair<const char*, std::function<void (Writer&)>>;

    // property (NAME, SIGNATURE, body): a property whose value body writes.
    Property property (const char* name, const char* signature, std::function<void (Writer&)> body);

    struct Adaptor
    {
        const char* interface;
        std::function<bool (const Target&)> offeredBy;
        std::vector<Method> methods;
        std::function<std::vector<Property> (const Call&)> properties;   // none where empty

        // Sets property NAME to VALUE (where it can be set), or says why not;
        // nullptr where the property cannot be set at all.
        std::function<DBusMessage* (const Call&, const juce::String& name, Reader& value)> set;

        // The method's reply, or the error for an unknown method or arguments
        // not of its signature.
        DBusMessage* handle (const Call&) const;
    };

    // The error for a call whose arguments are not of SIGNATURE.
    DBusMessage* wrongArguments (DBusMessage* message, const char* signature);

    // Coordinates (AtspiCoordType) of the screen, a window or a parent.
    bool knownCoordinates (std::uint32_t coordinates);
    DBusMessage* unknownCoordinates (const Call&);

    // pointCall (CALL, body): for a call whose arguments are X, Y and their
    // coordinates ("iiu"), the reply that body gives for that point on the
    // screen (none where it lies beyond any screen).
    DBusMessage* pointCall (const Call& call, const std::function<DBusMessage* (std::optional<juce::Point<int>>)>& body);

    // The locale that the user chose for a category (LC_MESSAGES, LC_NUMERIC...),
    // as setlocale (category, "") would take it from the environment, but
    // without setting it: the program writes its numbers in the C locale. For
    // LC_MESSAGES, the language of the program's texts where it is not English
    // ("de", "pt_BR").
    std::string userLocale (const char* category);

    //==============================================================================
    // The adaptors, in the order an object lists its interfaces.
    const Adaptor& accessibleAdaptor();
    const Adaptor& applicationAdaptor();
    const Adaptor& componentAdaptor();
    const Adaptor& actionAdaptor();
    const Adaptor& valueAdaptor();
    const Adaptor& textAdaptor();
    const Adaptor& editableTextAdaptor();
    const Adaptor& tableAdaptor();
    const Adaptor& tableCellAdaptor();

    // The interfaces that TARGET offers.
    std::vector<const Adaptor*> adaptorsOf (const Target&);

    // What the standard interfaces of every object answer: Introspect with the
    // names of its interfaces, and the properties of those interfaces (Get,
    // GetAll and Set).
    DBusMessage* introspect (DBusMessage* message, const std::vector<const char*>& interfaces);
    DBusMessage* handleProperties (const Call&, const std::vector<const Adaptor*>& adaptors);

    // The cache at /org/a11y/atspi/cache: empty, since clients ask for what they read.
    DBusMessage* handleCache (DBusMessage* message);
}
