// org.a11y.atspi.Component: where an object is on the screen, what lies at a
// point, and the keyboard focus.

#include "Adaptor.h"

namespace glimt_atspi
{
namespace
{
    // Serves GetExtents and GetPosition, which take the same argument and differ in how much of
    // the rectangle they send.
    DBusMessage* extents (const Call& call)
    {
        // The coordinate type comes from the client, so it is checked before any bounds are worked
        // out with it.
        const auto coordinates = Reader (call.message).uint32();
        if (! knownCoordinates (coordinates))
            return unknownCoordinates (call);

        const auto bounds = extentsOf (call.handler(), coordinates);
        return call.reply ([&] (Writer& w)
        {
            // GetExtents sends the four numbers as one rectangle; GetPosition sends x and y as two
            // separate int32 values.
            if (call.member == "GetExtents")
                w.rect (bounds);
            else
                { w.int32 (bounds.getX()); w.int32 (bounds.getY()); }
        });
    }

    // Moving and scrolling are the window's and the layout's business.
    DBusMessage* refused (const Call& call)
    {
        // A plain false rather than an error: the method exists, but nothing was moved. The
        // arguments are not read, so one function serves signatures of different lengths.
        return call.reply ([] (Writer& w) { w.boolean (false); });
    }
}

const Adaptor& componentAdaptor()
{
    // Covers each object but the root. The two empty entries at the end stand for no properties
    // and no setter; the Properties handler tests for both before it calls them.
    static const Adaptor adaptor
    {
        componentInterface,
        [] (const Target& target) { return ! target.isRoot; },
        {
            { "GetExtents", "u", extents },
            { "GetPosition", "u", extents },

            { "GetSize", "", [] (const Call& call)
            {
                // The call names no coordinate type, and only width and height are sent, so the
                // screen's serves.
                const auto bounds = extentsOf (call.handler(), ATSPI_COORD_TYPE_SCREEN);
                return call.reply ([&] (Writer& w)
                {
                    w.int32 (bounds.getWidth());
                    w.int32 (bounds.getHeight());
                });
            } },

            { "Contains", "iiu", [] (const Call& call)
            {
                // The point is optional: without one the answer is false, and the test below must
                // look at has_value first, since it reads *point.
                return pointCall (call, [&] (std::optional<juce::Point<int>> point)
                {
                    return call.reply ([&] (Writer& w)
                    {
                        // Tests the component's bounding rectangle on the screen, not its hitTest,
                        // so a transparent corner counts as inside.
                        w.boolean (point.has_value() && call.handler().getComponent().getScreenBounds().contains (*point));
                    });
                });
            } },

            { "GetAccessibleAtPoint", "iiu", [] (const Call& call)
            {
                return pointCall (call, [&] (std::optional<juce::Point<int>> point)
                {
                    // Null where there is no point and where no child is found; the reference is
                    // written in both cases, so the reply keeps its form.
                    auto* found = point.has_value() ? childAt (call.handler(), *point) : nullptr;
                    return call.reply ([&] (Writer& w) { call.writeRef (w, found); });
                });
            } },

            { "GetLayer", "", [] (const Call& call)
            {
                return call.reply ([&] (Writer& w)
                {
                    w.uint32 (static_cast<std::uint32_t> (isTopLevel (call.handler()) ? ATSPI_LAYER_WINDOW : ATSPI_LAYER_WIDGET));
                });
            } },

            { "GetMDIZOrder", "", [] (const Call& call) { return call.reply ([] (Writer& w) { w.int16 (0); }); } },

            { "GetAlpha", "", [] (const Call& call)
            {
                // The component's own alpha, not multiplied by its parents'. JUCE holds it as a
                // float, D-Bus sends a double.
                return call.reply ([&] (Writer& w) { w.number (static_cast<double> (call.handler().getComponent().getAlpha())); });
            } },

            { "GrabFocus", "", [] (const Call& call)
            {
                return call.reply ([&] (Writer& w)
                {
                    // Asked before the focus is moved, and sent back as the answer: true says that
                    // the object takes keyboard focus and was told to grab it, not that the focus
                    // was seen to arrive.
                    const bool focusable = takesKeyboardFocus (call.handler());
                    if (focusable)
                        call.handler().grabFocus();

                    w.boolean (focusable);
                });
            } },

            { "SetExtents", "iiiiu", refused },
            { "SetPosition", "iiu", refused },
            { "SetSize", "ii", refused },
            { "ScrollTo", "u", refused },
            { "ScrollToPoint", "uii", refused },
        },
        {},
        {}
    };

    return adaptor;
}
}
