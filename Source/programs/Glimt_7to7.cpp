/*
 * Shows seven output values as sliders and as a drawn digit, and puts the pattern they light into
 * words. The sliders hold the panel's state: show_outputs writes the values into them, and paint
 * takes its colours from them rather than from the network. answer_in_words works from the raw
 * outputs instead. One index, from a to g, links outputs, sliders, places and digit patterns, so
 * their orders must agree.
 */
#include "Glimt_7to7.h"

const VariantProfile& program_variant()
{
    static const VariantProfile profile {
        "Glimt_7to7",
        { 7, 7, 7 },
        750, 350,
        { 290, 150, 90, 25 },
        [] {
            // Each digit's target is its own segment pattern.
            std::array<std::vector<double>, 10> targets;

            for (std::size_t digit = 0; digit < targets.size(); ++digit)
                targets[digit].assign (digit_segments[digit].begin(), digit_segments[digit].end());

            return targets;
        }(),
        [] () -> std::unique_ptr<OutputPanel> { return std::make_unique<SevenSegmentOutputPanel>(); },
        { "a", "b", "c", "d", "e", "f", "g" }
    };

    return profile;
}

namespace
{
    // An output slider's value as a screen reader reads it, with its range; no
    // client can set it.
    class OutputValue : public juce::AccessibilityValueInterface
    {
    public:
        // Keeps only a reference, so the slider must outlive this object.
        explicit OutputValue (juce::Slider& s) : slider (s) {}

        bool isReadOnly() const override                            { return true; }
        double getCurrentValue() const override                     { return slider.getValue(); }
        void setValue (double) override                             {}
        juce::String getCurrentValueAsString() const override       { return slider.getTextFromValue (slider.getValue()); }
        void setValueAsString (const juce::String&) override        {}

        AccessibleValueRange getRange() const override
        {
            // The step is a hundredth of the slider's range, 0.01 for a range from 0 to 1.
            return { { slider.getMinimum(), slider.getMaximum() }, slider.getRange().getLength() / 100.0 };
        }

    private:
        juce::Slider& slider;
    };
}

OutputSlider::OutputSlider()
{
    // The slider can be reached with the keyboard, so its value can be read there, but a click
    // does not take the focus away from where the learner is working.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

std::unique_ptr<juce::AccessibilityHandler> OutputSlider::createAccessibilityHandler()
{
    // Replaces the handler that juce::Slider would make, whose value a client can set. The role
    // stays that of a slider, with no actions and a read-only value.
    return std::make_unique<juce::AccessibilityHandler> (*this,
                                                         juce::AccessibilityRole::slider,
                                                         juce::AccessibilityActions {},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<OutputValue> (*this) });
}

void SevenSegmentOutputPanel::add_to (MainContentComponent& screen)
{
    for (int segment = 0; segment < segment_count; ++segment)
        screen.add_segment_slider (output_sliders[static_cast<std::size_t> (segment)], segment, TRANS ("Output"));
}

void SevenSegmentOutputPanel::lay_out()
{
    for (std::size_t segment = 0; segment < output_sliders.size(); ++segment)
        output_sliders[segment].setBounds (segment_places[segment].slider_bounds.translated (offset, 0));
}

void SevenSegmentOutputPanel::show_outputs (const std::vector<double>& out)
{
    // Asynchronous: each slider that changes comes back through the screen's
    // slider handler, which colours it and repaints; that pass changes nothing.
    for (std::size_t segment = 0; segment < output_sliders.size(); ++segment)
        output_sliders[segment].setValue (out[segment], juce::sendNotificationAsync);
}

std::vector<juce::Component*> SevenSegmentOutputPanel::reading_order()
{
    std::vector<juce::Component*> order;

    for (auto& slider : output_sliders)
        order.push_back (&slider);

    return order;
}

juce::String SevenSegmentOutputPanel::answer_in_words (const std::vector<double>& out) const
{
    std::array<double, segment_count> lit {};
    juce::StringArray letters;

    for (std::size_t segment = 0; segment < lit.size(); ++segment)
    {
        // Exactly 0.5 counts as unlit. Rounding to 1.0 or 0.0 is what lets the whole array be
        // compared with a digit's pattern by equality below.
        lit[segment] = out[segment] > 0.5 ? 1.0 : 0.0;

        if (out[segment] > 0.5)
            letters.add (juce::String::charToString (static_cast<juce::juce_wchar> ('a' + segment)));
    }

    // All seven segments must match; one too many or too few falls through to the list of letters.
    for (std::size_t digit = 0; digit < digit_segments.size(); ++digit)
        if (digit_segments[digit] == lit)
            return TRANS ("Output draws {digit}").replace ("{digit}", juce::String (digit));

    // Has to come before the last letter is taken, which needs at least one in the list.
    if (letters.isEmpty())
        return TRANS ("Output lights nothing");

    // A comma before "and": espeak-ng says "a and e" with the article, "a, and
    // e" with the letter, and Orca's default punctuation says no comma.
    const auto last = letters[letters.size() - 1];
    // last is a copy, so it survives this removal. With a, b and c lit, the list keeps a and b,
    // which join to "a, b" before ", and c" is added. With one letter lit the list is now empty,
    // and last stands alone.
    letters.remove (letters.size() - 1);
    // TRANSLATORS: between the last two of the segments that the output lights, as in "a, b, and c".
    const auto and_last = TRANS (", and ") + last;
    return TRANS ("Output lights {segments}").replace ("{segments}", letters.isEmpty() ? last : letters.joinIntoString (", ") + and_last);
}

void SevenSegmentOutputPanel::paint (juce::Graphics& g) const
{
    for (std::size_t segment = 0; segment < output_sliders.size(); ++segment)
    {
        // The slider already holds its new value when setValue returns, even though its
        // notification comes later, so any repaint shows current outputs.
        g.setColour (segment_colour (output_sliders[segment].getValue()));
        g.fillRect (segment_places[segment].rectangle.translated (offset, 0));
    }
}

std::vector<juce::Rectangle<int>> SevenSegmentOutputPanel::painted_segments() const
{
    std::vector<juce::Rectangle<int>> rectangles;

    // These are the same rectangles that paint fills, in the same order; a change to one must be
    // made in the other.
    for (const auto& place : segment_places)
        rectangles.push_back (place.rectangle.translated (offset, 0));

    return rectangles;
}
