// Keys for the screen readers: every key that reaches the program is offered
// to the screen readers that listen for keys (Orca's keypad and Insert
// commands), through the registry's device event controller, before JUCE
// sees it (JuceAccessibilityLayer.cpp holds it until they answer). Only
// while one listens: the registry's list of them, and its signals, say which.

#include "Bridge.h"

namespace glimt_atspi
{
namespace
{
    constexpr const char* deviceListenerInterface = "org.a11y.atspi.DeviceEventListener";
    constexpr const char* keyListenerSignature    = "(souua(iisi)u(bbb))";   // bus name first

    // The name a key goes by where it types nothing, as Xlib names keysyms.
    juce::String keyName (std::uint32_t keysym)
    {
        switch (keysym)
        {
            case 0xff08: return "BackSpace";    case 0xff09: return "Tab";         case 0xfe20: return "ISO_Left_Tab";
            case 0xff0d: return "Return";       case 0xff1b: return "Escape";      case 0xffff: return "Delete";
            case 0xff50: return "Home";         case 0xff51: return "Left";        case 0xff52: return "Up";
            case 0xff53: return "Right";        case 0xff54: return "Down";        case 0xff55: return "Page_Up";
            case 0xff56: return "Page_Down";    case 0xff57: return "End";         case 0xff63: return "Insert";
            case 0x0020: return "space";        case 0xffe1: return "Shift_L";     case 0xffe2: return "Shift_R";
            case 0xffe3: return "Control_L";    case 0xffe4: return "Control_R";   case 0xffe9: return "Alt_L";
            case 0xffea: return "Alt_R";        case 0xffe5: return "Caps_Lock";   case 0xff7f: return "Num_Lock";
            case 0xff8d: return "KP_Enter";     case 0xff95: return "KP_Home";     case 0xff96: return "KP_Left";
            case 0xff97: return "KP_Up";        case 0xff98: return "KP_Right";    case 0xff99: return "KP_Down";
            case 0xff9a: return "KP_Prior";     case 0xff9b: return "KP_Next";     case 0xff9c: return "KP_End";
            case 0xff9d: return "KP_Begin";     case 0xff9e: return "KP_Insert";   case 0xff9f: return "KP_Delete";
            case 0xffaa: return "KP_Multiply";  case 0xffab: return "KP_Add";      case 0xffad: return "KP_Subtract";
            case 0xffaf: return "KP_Divide";
            default:     break;
        }

        if (keysym >= 0xffbe && keysym <= 0xffc9)
            return "F" + juce::String (keysym - 0xffbe + 1);

        if (keysym >= 0xffb0 && keysym <= 0xffb9)
            return "KP_" + juce::String (keysym - 0xffb0);

        return {};
    }
}

std::string key_text (std::uint32_t keysym, const std::string& looked_up)
{
    // A control character: Return's, Tab's, or one that Ctrl makes of a letter.
    if (looked_up.size() == 1 && (static_cast<unsigned char> (looked_up[0]) < 0x20 || looked_up[0] == 0x7f))
        return looked_up;

    std::uint32_t character = 0;

    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        character = keysym;
    else if ((keysym & 0xff000000) == 0x01000000)
        character = keysym & 0x00ffffff;
    else
        return valid_utf8 (looked_up.c_str()) == looked_up ? looked_up : std::string();

    if (character > 0x10ffff || (character >= 0xd800 && character <= 0xdfff) || character < 0x20)
        return {};

    return juce::String::charToString (static_cast<juce::juce_wchar> (character)).toStdString();
}

bool Bridge::askAboutKey (const KeyEvent& event, std::function<void (bool)> answer)
{
    if (! registered || keyListeners.empty())
        return false;

    auto* message = dbus_message_new_method_call (registryName, deviceEventControllerPath, deviceEventControllerInterface,
                                                  "NotifyListenersSync");
    const auto printable = event.text.isNotEmpty() && ! juce::CharacterFunctions::isWhitespace (event.text[0])
                           && event.text[0] >= 0x20;

    Writer (message).structure ([&] (Writer& w)
    {
        w.uint32 (event.pressed ? 0u : 1u);
        w.int32 (static_cast<int> (event.keysym));
        // Key code and modifiers go as 16-bit numbers, as the registry reads them.
        w.int16 (static_cast<std::int16_t> (event.keycode));
        w.int16 (static_cast<std::int16_t> (event.modifiers));
        w.int32 (static_cast<int> (event.time));
        w.string (printable ? event.text : keyName (event.keysym));
        w.boolean (printable);
    });

    // Answers false when dropped unanswered (the bus went, or the call
    // could not be sent).
    struct Answer
    {
        std::function<void (bool)> give;

        void operator() (bool taken)
        {
            if (auto once = std::exchange (give, nullptr))
                once (taken);
        }

        Answer() = default;
        Answer (const Answer&) = delete;
        Answer& operator= (const Answer&) = delete;
        ~Answer()  { (*this) (false); }
    };

    // Made in place, never copied: a copy's destructor would answer at once.
    auto pending = std::make_shared<Answer>();
    pending->give = std::move (answer);

    bus->call (message, [pending] (DBusMessage* reply)
    {
        dbus_bool_t taken = FALSE;

        if (dbus_message_get_type (reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN
            || ! dbus_message_get_args (reply, nullptr, DBUS_TYPE_BOOLEAN, &taken, DBUS_TYPE_INVALID))
            taken = FALSE;

        (*pending) (taken != FALSE);
    });

    return true;
}

// The screen readers that listen for keys now, by bus name: the
// registry's list, which the signals after it keep up to date.
void Bridge::askForKeyListeners()
{
    auto* message = dbus_message_new_method_call (registryName, deviceEventControllerPath, deviceEventControllerInterface,
                                                  "GetKeystrokeListeners");
    bus->call (message, [this] (DBusMessage* reply)
    {
        if (! dbus_message_has_signature (reply, (std::string ("a") + keyListenerSignature).c_str()))
            return;

        keyListeners.clear();
        auto listeners = Reader (reply).array();

        while (listeners.type() == DBUS_TYPE_STRUCT)
        {
            auto listener = listeners.structure();
            const auto name = listener.string().toStdString();
            keyListeners[name].insert (listener.string().toStdString());   // its path
        }
    });
}

// The registry's KeystrokeListenerRegistered and KeystrokeListenerDeregistered.
// The registry keeps a listener by its bus name and path, once for each
// registration, and drops all of them at one deregistration of that path,
// whatever keys and modifiers either named.
bool Bridge::keySignal (DBusMessage* signal)
{
    const bool added = dbus_message_is_signal (signal, deviceListenerInterface, "KeystrokeListenerRegistered");
    const bool removed = dbus_message_is_signal (signal, deviceListenerInterface, "KeystrokeListenerDeregistered");

    if (! (added || removed) || ! dbus_message_has_signature (signal, keyListenerSignature))
        return false;

    auto listener = Reader (signal).structure();
    const auto name = listener.string().toStdString();
    const auto path = listener.string().toStdString();   // its object path

    if (added)
        keyListeners[name].insert (path);
    else if (auto found = keyListeners.find (name); found != keyListeners.end() && found->second.erase (path) > 0
             && found->second.empty())
        keyListeners.erase (found);

    return true;
}
}
