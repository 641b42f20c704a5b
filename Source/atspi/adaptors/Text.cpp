// org.a11y.atspi.Text: the text that labels and editors show, by character
// offset (offsets count characters, in AT-SPI as in JUCE), with an editor's
// caret and selection.

#include "Adaptor.h"

namespace glimt_atspi
{
namespace
{
    // The text of the call's object, and its editor where it has one.
    struct Text
    {
        // Members are initialised in the order they are declared, not in the order of this list,
        // so text must stay declared above length, which is measured from it.
        explicit Text (const Call& call)
            : text (textOf (call.handler())),
              length (text.length()),
              editable (call.handler().getTextInterface())
        {
        }

        // An end offset: -1 (or any negative) for the end of the text.
        int clamp (int offset) const  { return offset < 0 ? length : juce::jmin (offset, length); }

        // An object without a text interface has no caret, and 0 stands in for it.
        int caret() const  { return editable != nullptr ? editable->getTextInsertionOffset() : 0; }

        // The call's own copy, so offsets checked against its length stay right for this text
        // while the call runs.
        const juce::String text;
        const int length;
        // Null for a text that is only shown, such as a label's. Each use has to test it.
        juce::AccessibilityTextInterface* const editable;
    };

    // The range of the character, word, sentence or line at OFFSET. Glimt's
    // texts are single lines, so sentences and lines are the whole text.
    juce::Range<int> boundaryRange (const juce::String& text, int offset, std::uint32_t boundary, bool granularity)
    {
        const auto length = text.length();

        // Outside the text the range is empty and lies at the nearer end: for 5 characters, offset
        // -1 gives 0 to 0, and 5 or 6 gives 5 to 5. The code below can then count on a character
        // at the offset.
        if (offset < 0 || offset >= length)
            return { juce::jlimit (0, length, offset), juce::jlimit (0, length, offset) };

        // GetStringAtOffset counts granularity (char, word, sentence, line,
        // paragraph) where the others count boundary types.
        const bool isChar = granularity ? boundary == 0 : boundary == ATSPI_TEXT_BOUNDARY_CHAR;
        // The two word boundary types are treated alike: both give the word with the space after
        // it.
        const bool isWord = granularity ? boundary == 1
                                        : (boundary == ATSPI_TEXT_BOUNDARY_WORD_START || boundary == ATSPI_TEXT_BOUNDARY_WORD_END);

        if (isChar)
            return { offset, offset + 1 };

        // Whatever is neither character nor word ends here, numbers that the enumeration does not
        // have included.
        if (! isWord)
            return { 0, length };

        // Reads the character unchecked, so the loops below test their bound before they call it.
        const auto isSpace = [&] (int i) { return juce::CharacterFunctions::isWhitespace (text[i]); };
        auto start = offset;
        auto end = offset;

        // Looks at the character before start, so an offset on the space right after a word goes
        // back to that word. In "one two", offset 3 starts at 0 and offset 5 at 4.
        while (start > 0 && ! isSpace (start - 1))
            --start;

        // Does not move if the offset is already on a space; the next loop takes over from there.
        while (end < length && ! isSpace (end))
            ++end;

        // The spaces after a word belong to it, so that one word's range ends where the next
        // begins: in "one two", offsets 0 to 3 give 0 to 4, and offsets 4 to 6 give 4 to 7.
        while (end < length && isSpace (end))
            ++end;

        return { start, end };
    }

    // GetTextAtOffset, GetTextBeforeOffset, GetTextAfterOffset, GetStringAtOffset.
    DBusMessage* textAround (const Call& call)
    {
        // One handler for four methods with the same arguments. They differ in the step taken from
        // the offset and in how the second number is read.
        const Text t (call);
        Reader args (call.message);
        // Past either end is as good as just past it, and leaves room to step.
        auto offset = juce::jlimit (-1, t.length + 1, args.int32());
        const auto boundary = args.uint32();

        // Before and after move by one character, whatever the boundary, and then take the unit
        // found there. In "one two", the word before offset 4 is looked up at 3 and gives "one ".
        // Before offset 0 the step leads to -1, which gives an empty range at the start.
        if (call.member == "GetTextBeforeOffset")  offset -= 1;
        if (call.member == "GetTextAfterOffset")   offset += 1;

        // The member's name decides how the number is read: a 1 is a word to GetStringAtOffset,
        // but is compared with the boundary types for the other three.
        const auto range = boundaryRange (t.text, offset, boundary, call.member == "GetStringAtOffset");
        return call.reply ([&] (Writer& w)
        {
            // The range goes out with the text, so that a client can go on from its end. An empty
            // range still sends both offsets.
            w.string (t.text.substring (range.getStart(), range.getEnd()));
            w.int32 (range.getStart());
            w.int32 (range.getEnd());
        });
    }

    // AddSelection (start, end) and SetSelection (0, start, end): the one
    // selection an editor has.
    DBusMessage* select (const Call& call)
    {
        const Text t (call);
        Reader args (call.message);
        // Only SetSelection has an index in front, and the && reads it only then. Reading it for
        // AddSelection too would take the start for the index and leave the reads below one
        // argument ahead.
        if (call.member == "SetSelection" && args.int32() != 0)
            return call.error (invalidArgs, "No such selection");

        const auto start = args.int32();
        const auto end = args.int32();
        // Equal offsets are valid and leave an empty selection, which is a caret. The check comes
        // before the test for an editor, so bad offsets are an error on a label too.
        if (start < 0 || end < start || end > t.length)
            return call.error (invalidArgs, "Offsets out of range");

        if (t.editable != nullptr)
            t.editable->setSelection ({ start, end });

        // False, not an error, for a text that cannot hold a selection.
        return call.reply ([&] (Writer& w) { w.boolean (t.editable != nullptr); });
    }

    // GetCharacterExtents (offset, coordinates) and GetRangeExtents (start,
    // end, coordinates): four numbers, not a structure as Component's extents are.
    DBusMessage* textExtents (const Call& call)
    {
        const Text t (call);
        const bool single = call.member == "GetCharacterExtents";
        Reader args (call.message);
        const auto start = juce::jlimit (0, t.length, args.int32());
        // GetCharacterExtents has no end argument, so none may be read for it, or the coordinate
        // type would be taken for the end. With start at the end of the text, this end lies one
        // past it, which is trimmed before use.
        const auto end = single ? start + 1 : t.clamp (args.int32());
        const auto coordinates = args.uint32();

        // Checked only now because the coordinate type is the last argument, but before any
        // extents are worked out with it.
        if (! knownCoordinates (coordinates))
            return unknownCoordinates (call);

        // Without the editor's layout, a label's whole area stands for its text.
        auto extents = extentsOf (call.handler(), coordinates);

        // An empty or reversed range has no text to measure and keeps the object's whole area.
        if (t.editable != nullptr && end > start)
        {
            // The text's bounds come in screen coordinates, so they are moved by the difference
            // between the object's position in the wanted coordinates and on the screen. An object
            // at (500, 300) on the screen and (20, 40) in its window gives (-480, -260), and a
            // character at (510, 305) becomes (30, 45). For screen coordinates the shift is zero.
            const auto shift = extentsOf (call.handler(), coordinates).getPosition()
                             - extentsOf (call.handler(), ATSPI_COORD_TYPE_SCREEN).getPosition();
            // The bounds are a list of rectangles, joined into the one that encloses them. They
            // are converted by physical before the shift is added, so that both are in the same
            // units.
            extents = physical (t.editable->getTextBounds ({ start, juce::jmin (end, t.length) }).getBounds()) + shift;
        }

        return call.reply ([&] (Writer& w)
        {
            w.int32 (extents.getX());
            w.int32 (extents.getY());
            w.int32 (extents.getWidth());
            w.int32 (extents.getHeight());
        });
    }

    // No attributes: the whole text is one run without any.
    DBusMessage* attributes (const Call& call)
    {
        // Serves GetAttributes and GetAttributeRun. The offset is not read, since the same run,
        // from 0 to the length, answers for any of them.
        const Text t (call);
        return call.reply ([&] (Writer& w)
        {
            w.array ("{ss}", [] (Writer&) {});
            w.int32 (0);
            w.int32 (t.length);
        });
    }

    DBusMessage* defaultAttributes (const Call& call)
    {
        // Only the empty set, without the run's two offsets that attributes adds.
        return call.reply ([] (Writer& w) { w.array ("{ss}", [] (Writer&) {}); });
    }
}

const Adaptor& textAdaptor()
{
    // Labels have this interface as well as editors, so the methods below either test editable or
    // go through caret, which does.
    static const Adaptor adaptor
    {
        textInterface,
        [] (const Target& target) { return ! target.isRoot && hasText (*target.handler); },
        {
            { "GetText", "ii", [] (const Call& call)
            {
                const Text t (call);
                Reader args (call.message);
                // The offsets are brought into the text rather than refused, with a negative end
                // for the end of the text. In "hello", 1 and -1 give "ello".
                const auto start = juce::jlimit (0, t.length, args.int32());
                const auto end = t.clamp (args.int32());
                // An end before the start is raised to it, so 4 and 2 give an empty text and not
                // an error.
                return call.reply ([&] (Writer& w) { w.string (t.text.substring (start, juce::jmax (start, end))); });
            } },

            { "GetCharacterAtOffset", "i", [] (const Call& call)
            {
                const Text t (call);
                const auto offset = Reader (call.message).int32();
                return call.reply ([&] (Writer& w)
                {
                    // The character's code point, so "A" gives 65. Outside the text, and at its
                    // very end, the answer is 0.
                    w.int32 (offset >= 0 && offset < t.length ? static_cast<int> (t.text[offset]) : 0);
                });
            } },

            { "GetTextAtOffset", "iu", textAround },
            { "GetTextBeforeOffset", "iu", textAround },
            { "GetTextAfterOffset", "iu", textAround },
            { "GetStringAtOffset", "iu", textAround },

            { "GetCaretOffset", "", [] (const Call& call)
            {
                const Text t (call);
                return call.reply ([&] (Writer& w) { w.int32 (t.caret()); });
            } },

            { "SetCaretOffset", "i", [] (const Call& call)
            {
                const Text t (call);
                const auto offset = Reader (call.message).int32();
                // The length itself is valid: it is the caret's place after the last character.
                if (offset < 0 || offset > t.length)
                    return call.error (invalidArgs, "Offset out of range");

                // An empty selection moves the caret and drops what was selected.
                if (t.editable != nullptr)
                    t.editable->setSelection ({ offset, offset });

                return call.reply ([&] (Writer& w) { w.boolean (t.editable != nullptr); });
            } },

            { "GetNSelections", "", [] (const Call& call)
            {
                const Text t (call);
                return call.reply ([&] (Writer& w)
                {
                    // An editor has at most one selection, and an empty one does not count, as it
                    // is only the caret.
                    w.int32 (t.editable != nullptr && ! t.editable->getSelection().isEmpty() ? 1 : 0);
                });
            } },

            { "GetSelection", "i", [] (const Call& call)
            {
                const Text t (call);
                // No selection reads as an empty one at the caret, as GTK answers.
                auto selection = t.editable != nullptr ? t.editable->getSelection() : juce::Range<int>();
                // An index other than 0 is treated like no selection, not refused. For a label
                // both offsets are 0, as caret gives.
                if (Reader (call.message).int32() != 0 || selection.isEmpty())
                    selection = juce::Range<int>::emptyRange (t.caret());

                return call.reply ([&] (Writer& w) { w.int32 (selection.getStart()); w.int32 (selection.getEnd()); });
            } },

            { "AddSelection", "ii", select },
            { "SetSelection", "iii", select },

            { "RemoveSelection", "i", [] (const Call& call)
            {
                const Text t (call);
                return call.reply ([&] (Writer& w)
                {
                    // Collapses the selection onto the caret, so the caret keeps its place and the
                    // text is untouched. Without a selection nothing moves.
                    if (t.editable != nullptr)
                        t.editable->setSelection ({ t.caret(), t.caret() });

                    w.boolean (t.editable != nullptr);
                });
            } },

            { "GetCharacterExtents", "iu", textExtents },
            { "GetRangeExtents", "iiu", textExtents },

            { "GetOffsetAtPoint", "iiu", [] (const Call& call)
            {
                // Only the interface is needed here, so the text itself is not fetched.
                auto* editable = call.handler().getTextInterface();
                return pointCall (call, [&] (std::optional<juce::Point<int>> point)
                {
                    return call.reply ([&] (Writer& w)
                    {
                        // -1 where there is no editor to ask or no usable point, since 0 would be
                        // a real offset.
                        w.int32 (editable != nullptr && point.has_value() ? editable->getOffsetAtPoint (*point) : -1);
                    });
                });
            } },

            { "GetAttributes", "i", attributes },
            { "GetAttributeRun", "ib", attributes },
            { "GetDefaultAttributes", "", defaultAttributes },
            { "GetDefaultAttributeSet", "", defaultAttributes },

            { "GetAttributeValue", "is", [] (const Call& call)
            {
                return call.reply ([] (Writer& w) { w.string (std::string()); });
            } },
        },
        [] (const Call& call) -> std::vector<Property>
        {
            // This goes out of scope before the writers run, so the two numbers are copied out of
            // it for them to hold.
            const Text t (call);
            const auto count = t.length;
            const auto caret = t.caret();

            // There is no setter, so setting CaretOffset as a property is refused as read-only;
            // SetCaretOffset is the way to move the caret.
            return { property ("CharacterCount", "i", [count] (Writer& w) { w.int32 (count); }),
                     property ("CaretOffset",    "i", [caret] (Writer& w) { w.int32 (caret); }) };
        },
        {}
    };

    return adaptor;
}
}
