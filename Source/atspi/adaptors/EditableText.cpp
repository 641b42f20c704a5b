// org.a11y.atspi.EditableText: an editor's text, changed as typing changes it.
// The clipboard stays the user's: nothing copies, cuts or pastes for a client.

#include "Adaptor.h"

namespace glimt_atspi
{
namespace
{
    // Replaces RANGE of an editor's text with TEXT. A TextEditor takes it as it
    // takes typing and pasting, through its input restrictions (such as its
    // longest text).
    void replaceText (juce::AccessibilityHandler& handler, juce::Range<int> range, const juce::String& text)
    {
        // This comes first because setText, used below for other objects, replaces the whole text
        // at once instead of editing a part of it.
        if (auto* editor = dynamic_cast<juce::TextEditor*> (&handler.getComponent()))
        {
            // The selection must be set before the insertion, which replaces whatever is
            // highlighted. An empty range only places the caret, so the same two calls insert,
            // replace and, with an empty text, delete.
            editor->setHighlightedRegion (range);
            editor->insertTextAtCaret (text);
            return;
        }

        // Not null, because the adaptor applies only to objects with a text interface.
        auto& editable = *handler.getTextInterface();
        const auto all = editable.getAllText();
        // The text is put together again around the range: in "abcdef", replacing 2 to 4 with "X"
        // gives "ab" + "X" + "ef". The range must lie within the text, which the callers check.
        editable.setText (all.substring (0, range.getStart()) + text + all.substring (range.getEnd()));
    }

    int lengthOf (const Call& call)
    {
        return call.handler().getTextInterface()->getTotalNumCharacters();
    }

    DBusMessage* done (const Call& call, bool result)
    {
        return call.reply ([result] (Writer& w) { w.boolean (result); });
    }
}

const Adaptor& editableTextAdaptor()
{
    static const Adaptor adaptor
    {
        editableTextInterface,
        [] (const Target& target)
        {
            // The root is ruled out before its handler is read.
            auto* text = target.isRoot ? nullptr : target.handler->getTextInterface();
            // A read-only text does not offer this interface at all, so the methods below need not
            // check for it again.
            return text != nullptr && ! text->isReadOnly();
        },
        {
            { "SetTextContents", "s", [] (const Call& call)
            {
                // The range from 0 to the current length covers the whole text, so this is a
                // replacement and needs no offset check.
                replaceText (call.handler(), { 0, lengthOf (call) }, Reader (call.message).string());
                return done (call, true);
            } },

            { "InsertText", "isi", [] (const Call& call)
            {
                Reader args (call.message);
                // Each read moves the reader on by one argument, so these must stay in the order
                // of "isi".
                const auto position = args.int32();
                const auto inserted = args.string();
                const auto count = args.int32();

                // A position equal to the length is valid and appends. The count is only checked
                // for being negative, since substring stops at the end of the text.
                if (position < 0 || position > lengthOf (call) || count < 0)
                    return call.error (invalidArgs, "Offset out of range");

                // The count is in characters: "hello" with 3 inserts "hel", with 9 all of "hello",
                // with 0 nothing.
                replaceText (call.handler(), { position, position }, inserted.substring (0, count));
                return done (call, true);
            } },

            { "DeleteText", "ii", [] (const Call& call)
            {
                Reader args (call.message);
                const auto start = args.int32();
                const auto end = args.int32();

                // Together these give 0 <= start <= end <= length, which replaceText relies on.
                // Equal offsets pass and delete nothing.
                if (start < 0 || end < start || end > lengthOf (call))
                    return call.error (invalidArgs, "Offsets out of range");

                replaceText (call.handler(), { start, end }, {});
                return done (call, true);
            } },

            { "CopyText", "ii", [] (const Call& call) { return done (call, false); } },
            { "CutText", "ii", [] (const Call& call) { return done (call, false); } },
            { "PasteText", "i", [] (const Call& call) { return done (call, false); } },
        },
        {},
        {}
    };

    return adaptor;
}
}
