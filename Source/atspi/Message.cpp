/*
 * Repairs text for the bus and builds two small message helpers on top of that. valid_utf8 hands
 * valid text back as it is and otherwise rebuilds it sequence by sequence, with U+FFFD where one
 * is malformed. errorReply repairs its text directly, writeRef through Writer::string.
 */
#include "Message.h"

namespace glimt_atspi
{
std::string valid_utf8 (const char* text)
{
    if (dbus_validate_utf8 (text, nullptr))
        return text;

    static constexpr char replacement[] = "\xef\xbf\xbd";   // U+FFFD
    const auto* byte = reinterpret_cast<const unsigned char*> (text);
    const auto isContinuation = [] (unsigned char b) { return (b & 0xc0) == 0x80; };
    std::string valid;

    while (*byte != 0)
    {
        const auto lead = *byte;

        if (lead < 0x80)
        {
            valid += static_cast<char> (*byte++);
            continue;
        }

        // The continuation bytes the lead announces (of the old five- and
        // six-byte forms too, so that each goes as one replacement).
        const int announced = lead >= 0xfc ? 5 : lead >= 0xf8 ? 4 : lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;

        if (announced == 0 || lead >= 0xfe)
        {
            // A continuation byte with no lead, and any that follow it; or FE, FF.
            ++byte;

            if (isContinuation (lead))
                while (isContinuation (*byte))
                    ++byte;

            valid += replacement;
            continue;
        }

        // The mask strips the lead's length bits: E2 82 AC gives 2, then 0x82, then 0x20AC. The
        // terminating zero is no continuation byte, so a cut-off sequence ends the loop there.
        std::uint32_t codePoint = lead & (0x3fu >> announced);
        int taken = 0;

        while (taken < announced && isContinuation (byte[1 + taken]))
            codePoint = (codePoint << 6) | (byte[1 + taken++] & 0x3fu);

        // Indexed by announced, whose limit of 3 is tested first. The minimum refuses overlong
        // forms such as C0 80.
        constexpr std::uint32_t shortest[] = { 0, 0x80, 0x800, 0x10000 };
        const auto wellFormed = taken == announced && announced <= 3 && codePoint >= shortest[announced]
                                && codePoint <= 0x10ffff && ! (codePoint >= 0xd800 && codePoint <= 0xdfff);

        if (wellFormed)
            valid.append (reinterpret_cast<const char*> (byte), static_cast<size_t> (1 + taken));
        else
            valid += replacement;

        // Skips just the bytes taken: E2 82 41 gives one replacement, then A.
        byte += 1 + taken;
    }

    return valid;
}

DBusMessage* errorReply (DBusMessage* call, const char* name, const juce::String& text)
{
    // The caller owns the new message.
    return dbus_message_new_error (call, name, valid_utf8 (text.toRawUTF8()).c_str());
}

void writeRef (Writer& w, const std::string& bus, const std::string& path)
{
    w.structure ([&] (Writer& s) { s.string (bus); s.path (path); });
}
}
