// Text the screen-reader bridge writes to the bus: libdbus ends the program on
// a string that is not valid UTF-8, so every string is written valid, each
// invalid sequence as U+FFFD, whatever bytes it came with; and a key's text is
// what the key types, in UTF-8, whatever charset Xlib looked it up in.

#include <gtest/gtest.h>

#include "AtspiBridge.h"
#include "Message.h"

#include <memory>
#include <string>

namespace
{
    const std::string fffd = "\xef\xbf\xbd";

    struct Case
    {
        const char* what;
        std::string bytes, written;
    };

    const Case cases[] = {
        // Valid text goes byte for byte, at every length of sequence and at the ends of the range.
        { "empty",                         "", "" },
        { "ASCII with controls",           "10 \x01\x7f", "10 \x01\x7f" },
        { "two bytes, U+0080 and U+00A3",  "\xc2\x80\xc2\xa3", "\xc2\x80\xc2\xa3" },
        { "three bytes, U+D7FF and U+E000", "\xed\x9f\xbf\xee\x80\x80", "\xed\x9f\xbf\xee\x80\x80" },
        { "U+FFFF, a noncharacter",        "\xef\xbf\xbf", "\xef\xbf\xbf" },
        { "four bytes, U+10000",           "\xf0\x90\x80\x80", "\xf0\x90\x80\x80" },
        { "four bytes, U+10FFFF",          "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf" },
        // Each invalid sequence, alone.
        { "surrogate U+D800",              "\xed\xa0\x80", fffd },
        { "surrogate U+DFFF",              "\xed\xbf\xbf", fffd },
        { "U+110000, past the end",        "\xf4\x90\x80\x80", fffd },
        { "five bytes",                    "\xf8\x88\x80\x80\x80", fffd },
        { "six bytes",                     "\xfc\x84\x80\x80\x80\x80", fffd },
        { "overlong NUL",                  "\xc0\x80", fffd },
        { "overlong two bytes",            "\xc1\xbf", fffd },
        { "overlong three bytes",          "\xe0\x80\xaf", fffd },
        { "overlong four bytes",           "\xf0\x80\x80\x80", fffd },
        { "a Latin-1 pound sign",          "\xa3", fffd },
        { "a run of continuation bytes",   "\x80\xbf\x80", fffd },
        { "FE and FF",                     "\xfe\xff", fffd + fffd },
        { "truncated at the end",          "\xe2\x82", fffd },
        { "truncated, text after it",      "\xe2\x82" "A\xf0\x9f\x98" "B", fffd + "A" + fffd + "B" },
        // Embedded in valid text, which stays as it was around them.
        { "amid valid text",               "1\xed\xa0\x80" "2\xa3" "3\xf4\x8f\xbf\xbf\xf8\x88\x80\x80\x80\xc2\xb0",
                                           "1" + fffd + "2" + fffd + "3\xf4\x8f\xbf\xbf" + fffd + "\xc2\xb0" },
        { "valid after a stray byte",      "\xa3\xc2\xa3\xa7", fffd + "\xc2\xa3" + fffd },
    };

    using Message = std::unique_ptr<DBusMessage, decltype (&dbus_message_unref)>;

    Message signal()
    {
        return { dbus_message_new_signal ("/a", "glimt.Test", "Text"), &dbus_message_unref };
    }

    std::string firstString (DBusMessage* message)
    {
        return glimt_atspi::Reader (message).string().toStdString();
    }
}

TEST (BridgeText, EveryStringWrittenIsValidUtf8AndValidTextIsKeptByteForByte)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (glimt_atspi::valid_utf8 (c.bytes.c_str()), c.written);

        // As the bridge writes them: a juce::String made from the bytes keeps
        // them, and libdbus takes only valid UTF-8 (it aborts on the rest).
        auto fromJuce = signal(), fromStd = signal();
        glimt_atspi::Writer (fromJuce.get()).string (juce::String::fromUTF8 (c.bytes.data(), static_cast<int> (c.bytes.size())));
        glimt_atspi::Writer (fromStd.get()).string (c.bytes);
        EXPECT_EQ (firstString (fromJuce.get()), c.written);
        EXPECT_EQ (firstString (fromStd.get()), c.written);
    }
}

TEST (BridgeText, AnErrorReplyCarriesItsTextAsValidUtf8)
{
    Message call { dbus_message_new_method_call ("a.b", "/a", "glimt.Test", "Call"), &dbus_message_unref };
    dbus_message_set_serial (call.get(), 7);

    Message error { glimt_atspi::errorReply (call.get(), glimt_atspi::invalidArgs,
                                             juce::String::fromUTF8 ("no \xed\xa0\x80 here \xa3")),
                    &dbus_message_unref };
    ASSERT_NE (error, nullptr);
    EXPECT_EQ (firstString (error.get()), "no " + fffd + " here " + fffd);
}

// The keysym and the bytes XLookupString gives for it in the C locale (one
// Latin-1 byte) or in a UTF-8 one; the text is the character the key types.
TEST (BridgeText, AKeysTextIsWhatItTypesInUtf8)
{
    const struct
    {
        std::uint32_t keysym;
        std::string lookedUp, text;
    } keys[] = {
        { 0xa3, "\xa3", "£" },   { 0xa7, "\xa7", "§" },   { 0xb0, "\xb0", "°" },   { 0xb2, "\xb2", "²" },
        { 0xb5, "\xb5", "µ" },   { 0xac, "\xac", "¬" },   { 0xb4, "\xb4", "´" },   { 0xa1, "\xa1", "¡" },
        { 0xbf, "\xbf", "¿" },   { 0xba, "\xba", "º" },   { 0xa0, "\xa0", "\xc2\xa0" },  { 0xff, "\xff", "ÿ" },
        { 0xa3, "\xc2\xa3", "£" },                      // from a UTF-8 locale
        { 0x61, "a", "a" },      { 0x20, " ", " " },      { 0x7e, "~", "~" },
        { 0x76, "\x16", "\x16" },                       // Ctrl+V: the control character X gives
        { 0xff0d, "\r", "\r" },  { 0xff09, "\t", "\t" },  { 0xffb1, "1", "1" },   // Return, Tab, keypad 1
        { 0x20ac, "", "" },      { 0x20ac, "€", "€" },    // EuroSign, in the C locale and in a UTF-8 one
        { 0x010020ac, "", "€" }, { 0x0101f600, "", "\xf0\x9f\x98\x80" },            // Unicode keysyms
        { 0x0100d800, "", "" },  { 0x01110000, "", "" },                           // no character
        { 0x6c1, "\xc1", "" },                          // Cyrillic_a in KOI8-R: not UTF-8
        { 0xffe1, "", "" },                             // Shift_L
    };

    for (const auto& key : keys)
        EXPECT_EQ (glimt_atspi::key_text (key.keysym, key.lookedUp), key.text) << std::hex << "keysym 0x" << key.keysym;
}
