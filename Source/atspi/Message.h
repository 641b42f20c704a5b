// Reading and writing D-Bus messages, and the names AT-SPI gives its objects,
// interfaces and errors: what every part of the bridge speaks.

#pragma once

#include "AtspiBridge.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <dbus/dbus.h>

#include <cstdint>
#include <functional>
#include <string>

namespace glimt_atspi
{
    constexpr const char* rootPath     = "/org/a11y/atspi/accessible/root";
    // Ends in a slash because pathOf appends the id straight to it. rootPath starts with it too,
    // but handlerAt refuses that path, as root is no number.
    constexpr const char* objectPrefix = "/org/a11y/atspi/accessible/";
    constexpr const char* nullPath     = "/org/a11y/atspi/null";
    constexpr const char* cachePath    = "/org/a11y/atspi/cache";

    constexpr const char* accessibleInterface   = "org.a11y.atspi.Accessible";
    constexpr const char* applicationInterface  = "org.a11y.atspi.Application";
    constexpr const char* componentInterface    = "org.a11y.atspi.Component";
    constexpr const char* actionInterface       = "org.a11y.atspi.Action";
    constexpr const char* valueInterface        = "org.a11y.atspi.Value";
    constexpr const char* textInterface         = "org.a11y.atspi.Text";
    constexpr const char* editableTextInterface = "org.a11y.atspi.EditableText";
    constexpr const char* tableInterface        = "org.a11y.atspi.Table";
    constexpr const char* tableCellInterface    = "org.a11y.atspi.TableCell";
    constexpr const char* cacheInterface        = "org.a11y.atspi.Cache";
    constexpr const char* propertiesInterface   = "org.freedesktop.DBus.Properties";
    constexpr const char* introspectInterface   = "org.freedesktop.DBus.Introspectable";

    constexpr const char* registryName                   = "org.a11y.atspi.Registry";
    constexpr const char* registryPath                   = "/org/a11y/atspi/registry";
    constexpr const char* deviceEventControllerPath      = "/org/a11y/atspi/registry/deviceeventcontroller";
    constexpr const char* deviceEventControllerInterface = "org.a11y.atspi.DeviceEventController";

    constexpr const char* objectEvents          = "org.a11y.atspi.Event.Object";
    constexpr const char* windowEvents          = "org.a11y.atspi.Event.Window";

    constexpr const char* invalidArgs   = "org.freedesktop.DBus.Error.InvalidArgs";
    constexpr const char* unknownObject = "org.freedesktop.DBus.Error.UnknownObject";
    constexpr const char* unknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
    constexpr const char* unknownIface  = "org.freedesktop.DBus.Error.UnknownInterface";
    constexpr const char* unknownProp   = "org.freedesktop.DBus.Error.UnknownProperty";
    constexpr const char* readOnlyProp  = "org.freedesktop.DBus.Error.PropertyReadOnly";

    //==============================================================================
    // Writing D-Bus messages.
    // Every string goes as valid UTF-8 (valid_utf8), whatever bytes it holds.
    class Writer
    {
    public:
        // Appends after whatever the message already holds, so the order of calls is the order of
        // the arguments. The message is not referenced here and has to outlive the Writer.
        explicit Writer (DBusMessage* message)           { dbus_message_iter_init_append (message, &iter); }

        void string (const juce::String& text)            { string (text.toStdString()); }
        // c_str() ends the text at its first zero byte. The repaired copy lives until basic
        // returns, which is long enough, as libdbus copies the characters into the message.
        void string (const std::string& text)             { basic (DBUS_TYPE_STRING, valid_utf8 (text.c_str()).c_str()); }
        // Goes out as given: the caller must pass a well-formed object path.
        void path (const std::string& path)               { basic (DBUS_TYPE_OBJECT_PATH, path.c_str()); }

        void boolean (bool value)
        {
            // libdbus reads a whole dbus_bool_t, 32 bits wide, through the pointer; the address of
            // a C++ bool would give it too few bytes.
            dbus_bool_t b = value ? TRUE : FALSE;
            dbus_message_iter_append_basic (&iter, DBUS_TYPE_BOOLEAN, &b);
        }

        void int32 (int value)
        {
            dbus_int32_t v = value;
            dbus_message_iter_append_basic (&iter, DBUS_TYPE_INT32, &v);
        }

        void uint32 (std::uint32_t value)
        {
            dbus_uint32_t v = value;
            dbus_message_iter_append_basic (&iter, DBUS_TYPE_UINT32, &v);
        }

        void int16 (std::int16_t value)
        {
            // The variable's width has to match the type code, since libdbus reads exactly that
            // many bytes from the address.
            dbus_int16_t v = value;
            dbus_message_iter_append_basic (&iter, DBUS_TYPE_INT16, &v);
        }

        void number (double value)
        {
            dbus_message_iter_append_basic (&iter, DBUS_TYPE_DOUBLE, &value);
        }

        // container (TYPE, SIGNATURE, body): body writes into the container.
        void container (int type, const char* signature, const std::function<void (Writer&)>& body)
        {
            // Between open and close only inner may append: body gets that one, and the outer
            // iterator is used again after the close. Containers nest by calling these methods on
            // the Writer the body receives.
            Writer inner;
            dbus_message_iter_open_container (&iter, type, signature, &inner.iter);
            body (inner);
            dbus_message_iter_close_container (&iter, &inner.iter);
        }

        // Structures and dictionary entries pass no signature, as theirs comes from what the body
        // writes. Arrays and variants must name theirs up front, so even an empty array has an
        // element type.
        void structure (const std::function<void (Writer&)>& body)                        { container (DBUS_TYPE_STRUCT, nullptr, body); }
        void array (const char* signature, const std::function<void (Writer&)>& body)     { container (DBUS_TYPE_ARRAY, signature, body); }
        void variant (const char* signature, const std::function<void (Writer&)>& body)   { container (DBUS_TYPE_VARIANT, signature, body); }
        void entry (const std::function<void (Writer&)>& body)                            { container (DBUS_TYPE_DICT_ENTRY, nullptr, body); }

        void rect (juce::Rectangle<int> r)
        {
            structure ([&] (Writer& w) { w.int32 (r.getX()); w.int32 (r.getY()); w.int32 (r.getWidth()); w.int32 (r.getHeight()); });
        }

    private:
        // For container's use: iter holds nothing usable until dbus_message_iter_open_container
        // fills it.
        Writer() = default;

        void basic (int type, const char* text)
        {
            // For strings and paths libdbus wants the address of the pointer, not the pointer
            // itself.
            dbus_message_iter_append_basic (&iter, type, &text);
        }

        DBusMessageIter iter;
    };

    // Reading a call's arguments, once its signature has been checked.
    class Reader
    {
    public:
        // Starts at the first argument; with no arguments, type() gives DBUS_TYPE_INVALID at once.
        explicit Reader (DBusMessage* message)  { dbus_message_iter_init (message, &iter); }

        juce::String string()
        {
            // Also reads object paths, as keySignal does for a listener's. The characters belong
            // to the message, so they are copied into the result. The pointer is meaningful only
            // for string-like types, hence the signature check beforehand.
            const char* text = nullptr;
            dbus_message_iter_get_basic (&iter, &text);
            dbus_message_iter_next (&iter);
            return juce::String::fromUTF8 (text);
        }

        int int32()
        {
            // Getting the value does not move the iterator; the step after it does, so successive
            // calls return successive arguments.
            dbus_int32_t value = 0;
            dbus_message_iter_get_basic (&iter, &value);
            dbus_message_iter_next (&iter);
            return value;
        }

        std::uint32_t uint32()
        {
            dbus_uint32_t value = 0;
            dbus_message_iter_get_basic (&iter, &value);
            dbus_message_iter_next (&iter);
            return value;
        }

        bool boolean()
        {
            dbus_bool_t value = FALSE;
            dbus_message_iter_get_basic (&iter, &value);
            dbus_message_iter_next (&iter);
            return value != FALSE;
        }

        // A reader for what a variant, structure or array argument holds.
        Reader variant()    { return inside(); }
        Reader structure()  { return inside(); }
        Reader array()      { return inside(); }

        // DBUS_TYPE_INVALID once nothing is left, which ends a loop over an array's elements, as
        // in askForKeyListeners.
        int type()  { return dbus_message_iter_get_arg_type (&iter); }

        // A number of any numeric D-Bus type, as a double.
        bool number (double& result)
        {
            // The type is looked at first because each case must read into a variable of its own
            // width. Other types give false and leave result as it was.
            switch (type())
            {
                case DBUS_TYPE_DOUBLE:  { double v = 0; dbus_message_iter_get_basic (&iter, &v); result = v; return true; }
                case DBUS_TYPE_INT32:   result = int32(); return true;
                case DBUS_TYPE_UINT32:  result = uint32(); return true;
                default:                return false;
            }
        }

    private:
        Reader() = default;

        Reader inside()
        {
            // The outer reader steps past the whole container at once, while inner walks its
            // contents. For (so) followed by u, structure() leaves this reader at the u.
            Reader inner;
            dbus_message_iter_recurse (&iter, &inner.iter);
            dbus_message_iter_next (&iter);
            return inner;
        }

        DBusMessageIter iter;
    };

    //==============================================================================
    // Replies.
    DBusMessage* errorReply (DBusMessage* call, const char* name, const juce::String& text);

    // A reference to an object: the bus name of its application and its path.
    void writeRef (Writer& w, const std::string& bus, const std::string& path);
}
