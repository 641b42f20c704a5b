// org.a11y.atspi.Value: a number in a range (the sliders), read and set as
// properties; the interface has no methods.

#include "Adaptor.h"

#include <cmath>

namespace glimt_atspi
{
// Serves the numeric value of a JUCE accessibility handler over D-Bus. The first lambda admits a
// target only if it is not the root and its handler has a numeric value; the next takes one
// reading of range, value and text and hands back writers for them; the last checks a new number
// and passes it to the component. That setter returns nullptr for a name it does not handle, and
// otherwise either an error or an empty reply.
const Adaptor& valueAdaptor()
{
    static const Adaptor adaptor
    {
        valueInterface,
        [] (const Target& target) { return ! target.isRoot && numericValueOf (*target.handler) != nullptr; },
        {},
        [] (const Call& call) -> std::vector<Property>
        {
            auto* value = numericValueOf (call.handler());
            const auto range = value->getRange();
            const auto current = value->getCurrentValue();
            const auto text = value->getCurrentValueAsString();

            // Each writer captures its own copy of what was read above, so the five properties
            // describe the same moment whenever they are written.
            return { property ("MinimumValue",     "d", [range] (Writer& w) { w.number (range.getMinimumValue()); }),
                     property ("MaximumValue",     "d", [range] (Writer& w) { w.number (range.getMaximumValue()); }),
                     property ("MinimumIncrement", "d", [range] (Writer& w) { w.number (range.getInterval()); }),
                     property ("CurrentValue",     "d", [current] (Writer& w) { w.number (current); }),
                     property ("Text",             "s", [text] (Writer& w) { w.string (text); }) };
        },
        [] (const Call& call, const juce::String& name, Reader& value) -> DBusMessage*
        {
            if (name != "CurrentValue")
                return nullptr;

            auto* slider = numericValueOf (call.handler());
            double number = 0;

            // NaN has to be stopped here: it compares false with both ends of the range, so the
            // check below would let it through.
            if (! value.number (number) || ! std::isfinite (number))
                return call.error (invalidArgs, "CurrentValue is a number");

            const auto range = slider->getRange();
            if (number < range.getMinimumValue() || number > range.getMaximumValue())
                return call.error (invalidArgs, "CurrentValue " + juce::String (number) + " is outside "
                                                + juce::String (range.getMinimumValue()) + " to "
                                                + juce::String (range.getMaximumValue()));

            if (slider->isReadOnly())
                return call.error (readOnlyProp, "CurrentValue is read-only here");

            // As a user's move: the component's listeners run before the reply goes.
            slider->setValue (number);
            return dbus_message_new_method_return (call.message);
        }
    };

    return adaptor;
}
}
