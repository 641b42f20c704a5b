/*
 * Shows a network of three layers as a picture of neurons and weights, and puts the same numbers
 * into words for a details box, a table and screen readers. The view takes one snapshot from the
 * trainer, hands it to the picture and makes the texts from it, so that they agree. A neuron is
 * picked by mouse or arrow keys in the picture, or by focusing a table row, and each way ends in
 * the details box being refilled. The picture and the functions that describe a whole network or
 * its rows do nothing with a snapshot that has not exactly three layers. A neuron's bias weight is
 * stored after its last input's weight, at the index equal to the number of inputs.
 */
#include "InsideNetworkView.h"

#include "OneLineText.h"

#include "Language.h"
#include "SegmentColour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace
{
    // The texts' size, as the trainer screen's labels have theirs.
    constexpr float text_height = 14.0f;

    const auto background = juce::Colour::fromRGB (240, 240, 240);
    const auto focus_colour = juce::Colour::fromRGB (0, 0, 128);

    // Dark enough round a neuron of value 0, whose fill is nearly the picture's white.
    const auto outline_colour = juce::Colour::fromRGB (60, 60, 60);

    // These number the layers in a snapshot and in a NeuronPlace alike. Code below counts on their
    // order: layer - 1 is the layer that feeds a neuron, and the left and right keys step by one.
    constexpr int input_layer = 0, hidden_layer = 1, output_layer = 2;

    // Letters, places and centres are three arrays with one shared index, the segment's number
    // from 0 to 6; a change of order in one must be made in the others.
    const std::array<const char*, 7> segment_letters { "a", "b", "c", "d", "e", "f", "g" };
    // NEEDS_TRANS only marks the words for translation and leaves them as they are. neuron_name
    // translates them when it is called, in the language in use by then.
    const std::array<const char*, 7> segment_places { NEEDS_TRANS ("top"), NEEDS_TRANS ("upper right"), NEEDS_TRANS ("lower right"), NEEDS_TRANS ("bottom"),
                                                      NEEDS_TRANS ("lower left"), NEEDS_TRANS ("upper left"), NEEDS_TRANS ("middle") };

    // Where each input sits, as its segment does in a digit: a at the top, b
    // and c down the right, d at the bottom, e and f up the left, g in the middle.
    const std::array<juce::Point<float>, 7> input_centres {{
        { 80.0f, 96.0f }, { 120.0f, 151.0f }, { 120.0f, 261.0f }, { 80.0f, 316.0f },
        { 40.0f, 261.0f }, { 40.0f, 151.0f }, { 80.0f, 206.0f }
    }};

    // The hidden and output columns are centred on middle_y, the height of the middle segment's
    // input.
    constexpr float hidden_x = 250.0f, output_x = 420.0f, middle_y = 206.0f;

    // The hidden neurons' spacing, and the outputs' at most: ten outputs
    // closer, so that they fit, their rings still apart.
    constexpr float hidden_step = 50.0f, output_span = 324.0f;

    // The index is not checked: it must be from 0 to 6, so a network shown here can have at most
    // seven inputs.
    juce::String letter_of (int segment)
    {
        return segment_letters[static_cast<std::size_t> (segment)];
    }

    // A name of one letter as words give it, a capital, as the main screen
    // names its segments ("Segment A, top"): espeak-ng says a capital as the
    // letter, where a lone "a" is the article.
    juce::String in_words (const juce::String& name)
    {
        return name.length() == 1 ? name.toUpperCase() : name;
    }

    // An output's name as the picture labels it, and as words give it.
    juce::String output_label (const std::vector<juce::String>& names, int output)
    {
        // An output without a name goes by its number, counted from 0: with two names, output 5 is
        // called "5". The names are kept untranslated and looked up here.
        return output >= 0 && static_cast<std::size_t> (output) < names.size() ? TRANS (names[static_cast<std::size_t> (output)])
                                                                                 : juce::String (output);
    }

    juce::String output_name (const std::vector<juce::String>& names, int output)
    {
        return in_words (output_label (names, output));
    }

    // The index of the value farthest from 0 of those given.
    template <typename Value>
    int strongest (int count, Value value)
    {
        // Of equal distances the first wins: for -3, 2 and 3 the answer is 0. A count of 0 also
        // gives 0 without a call of value, so a caller that goes on to read that item needs at
        // least one.
        auto best = 0;

        for (int i = 1; i < count; ++i)
            if (std::abs (value (i)) > std::abs (value (best)))
                best = i;

        return best;
    }
}

//==============================================================================
const juce::Colour WeightStyle::positive = juce::Colour::fromRGB (0, 114, 178);
const juce::Colour WeightStyle::negative = juce::Colour::fromRGB (213, 94, 0);

// The width grows evenly from thinnest at weight 0 to widest at widest_weight, whatever the sign.
// A weight of half widest_weight gets the width halfway between; beyond widest_weight the share
// stays 1, so a huge weight cannot cover the picture.
float WeightStyle::width_of (double weight)
{
    const auto share = std::min (std::abs (weight), widest_weight) / widest_weight;
    return thinnest + (widest - thinnest) * static_cast<float> (share);
}

juce::Colour WeightStyle::colour_of (double weight)
{
    // A weight of exactly 0 counts as positive.
    return weight < 0.0 ? negative : positive;
}

// Used for the picture's weights and the legend's samples alike, so that the two cannot differ.
// The butt ends stop the line exactly at the two points given.
void WeightStyle::draw (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, double weight)
{
    juce::Path line;
    line.startNewSubPath (from);
    line.lineTo (to);
    const juce::PathStrokeType stroke (width_of (weight), juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (colour_of (weight));

    if (is_dashed (weight))
    {
        const std::array<float, 2> dashes { dash, gap };
        juce::Path dashed;
        // The result is the outline of the dashes, already as wide as the stroke, so it is filled;
        // stroking it would draw round the edge of each dash. The array holds the length drawn,
        // then the length left out.
        stroke.createDashedStroke (dashed, line, dashes.data(), static_cast<int> (dashes.size()));
        g.fillPath (dashed);
    }
    else
    {
        g.strokePath (line, stroke);
    }
}

// The one way a weight or a value becomes text in this view, so that the table, the details and
// the description write a number alike. The final text goes through glimt_language.
juce::String number_text (double value)
{
    // A value that two decimals show as zero is shown as zero, without a sign.
    if (std::abs (value) < 0.005)
        return glimt_language::number_text ("0.00");

    // Without the case above, -0.004 would come out here as "-0.00". snprintf cuts a number too
    // long for the array short rather than write past its end.
    std::array<char, 40> text {};
    std::snprintf (text.data(), text.size(), "%.2f", value);
    return glimt_language::number_text (text.data());
}

// The index counts from 0 and the name from 1, so hidden neuron 0 is "Hidden neuron 1". A layer
// that is neither input nor hidden is taken for the output. An input's index must be from 0 to 6,
// as it is looked up unchecked.
juce::String neuron_name (const std::vector<juce::String>& output_names, NeuronPlace neuron, bool within_sentence)
{
    // Each as a name of its own, and as it reads within a sentence: a
    // language decides for itself where its words take a capital.
    if (neuron.layer == input_layer)
        return (within_sentence ? TRANS ("input {segment}, {place}") : TRANS ("Input {segment}, {place}"))
                   .replace ("{segment}", in_words (letter_of (neuron.index)))
                   .replace ("{place}", TRANS (segment_places[static_cast<std::size_t> (neuron.index)]));

    if (neuron.layer == hidden_layer)
        return (within_sentence ? TRANS ("hidden neuron {number}") : TRANS ("Hidden neuron {number}"))
                   .replace ("{number}", juce::String (neuron.index + 1));

    // A lone output needs no name to tell it from others, so its own is left out.
    if (output_names.size() == 1)
        return within_sentence ? TRANS ("output neuron") : TRANS ("Output neuron");

    return (within_sentence ? TRANS ("output neuron {name}") : TRANS ("Output neuron {name}"))
               .replace ("{name}", output_name (output_names, neuron.index));
}

juce::String name_and_number (const juce::String& name, const juce::String& number)
{
    // TRANSLATORS: a segment or an output and a weight in one cell of the hidden
    // neurons' table ("A, 0.67"); where your numbers have a decimal comma,
    // part them with another sign.
    return TRANS ("{name}, {value}").replace ("{name}", name).replace ("{value}", number);
}

// Builds two sentences: the most active hidden neuron with the segment that moves it most, then
// the output, or the highest of several. strongest finds each of them, so the first of equals is
// named.
juce::String describe_network (const NetworkSnapshot& network, const std::vector<juce::String>& output_names)
{
    if (network.layers.size() != 3)
        return {};

    const auto hidden = strongest (network.layers[1], [&] (int h) { return network.value (hidden_layer, h); });

    // What each segment adds to its sum as the sliders are set: an unlit
    // segment moves it not at all, however large its weight.
    const auto added = [&] (int k) { return network.value (input_layer, k) * network.weight (hidden_layer, hidden, k); };
    // With values 1 and 0 and weights 0.5 and -3, the products are 0.5 and 0, so the first segment
    // is named although the second has the larger weight. The product's sign then chooses between
    // "follows" and "held back". If the strongest product is 0, every product is, and only the
    // bias weight is left to name.
    const auto input = strongest (network.layers[0], added);

    // Values lie between 0 and 1: the highest is the farthest from 0.
    juce::String words = TRANS ("Hidden neuron {number} is most active, {value}").replace ("{number}", juce::String (hidden + 1))
                                                                                 .replace ("{value}", number_text (network.value (hidden_layer, hidden)));

    // A letter is said as the letter before a comma or a full stop, but as
    // the article before a word ("segment a holds" is "segment uh holds"),
    // so the words end with it.
    if (added (input) == 0.0)
        words << TRANS (", from its bias weight alone.");
    else if (added (input) < 0.0)
        words << TRANS ("; most of all it is held back by segment {segment}.").replace ("{segment}", in_words (letter_of (input)));
    else
        words << TRANS ("; most of all it follows segment {segment}.").replace ("{segment}", in_words (letter_of (input)));

    // This is the number of outputs. With one there is nothing to compare, and its value is given
    // without a name.
    const auto outputs = network.layers[2];

    if (outputs == 1)
        return words + " " + TRANS ("The output is {value}.").replace ("{value}", number_text (network.value (output_layer, 0)));

    const auto highest = strongest (outputs, [&] (int o) { return network.value (output_layer, o); });
    return words + " " + TRANS ("The highest output is {name}, {value}.").replace ("{name}", output_name (output_names, highest))
                                                                           .replace ("{value}", number_text (network.value (output_layer, highest)));
}

// Gives one line for each number, under the neuron's name. An input has a value and weights out,
// but no bias weight; a hidden or output neuron has its output, its bias weight and its weights
// in. The neuron's place must exist in the snapshot, as only the number of layers is checked.
juce::String describe_neuron (const NetworkSnapshot& network, const std::vector<juce::String>& output_names, NeuronPlace neuron)
{
    if (network.layers.size() != 3)
        return {};

    juce::StringArray lines { neuron_name (output_names, neuron) };

    if (neuron.layer == input_layer)
    {
        lines.add (TRANS ("Value: {value}").replace ("{value}", number_text (network.value (input_layer, neuron.index))));
        // A weight is stored with the neuron it leads to. The weights out of an input are
        // therefore gathered by asking each hidden neuron for its weight at this input's index.
        lines.add (TRANS ("Weights out:"));

        for (int h = 0; h < network.layers[1]; ++h)
            lines.add (TRANS ("to hidden neuron {number}: {value}").replace ("{number}", juce::String (h + 1))
                                                                   .replace ("{value}", number_text (network.weight (hidden_layer, h, neuron.index))));

        return lines.joinIntoString ("\n");
    }

    // Inputs have returned above, so the layer before exists: the inputs for a hidden neuron, the
    // hidden neurons for an output.
    const auto inputs = network.layers[static_cast<std::size_t> (neuron.layer - 1)];
    lines.add (TRANS ("Output: {value}").replace ("{value}", number_text (network.value (neuron.layer, neuron.index))));
    // The weights in have the indices 0 to inputs - 1, and the bias weight comes next: with seven
    // inputs it is number 7.
    lines.add (TRANS ("Bias weight: {value}").replace ("{value}", number_text (network.weight (neuron.layer, neuron.index, inputs))));
    lines.add (TRANS ("Weights in:"));

    for (int k = 0; k < inputs; ++k)
        lines.add ((neuron.layer == hidden_layer ? TRANS ("from {segment}: {value}").replace ("{segment}", in_words (letter_of (k)))
                                                 : TRANS ("from hidden neuron {number}: {value}").replace ("{number}", juce::String (k + 1)))
                       .replace ("{value}", number_text (network.weight (neuron.layer, neuron.index, k))));

    return lines.joinIntoString ("\n");
}

// Makes one row per hidden neuron: its name, value, bias weight, strongest weight in and strongest
// weight out. Row h must stay neuron h, because the view takes the row focused in the table as the
// index of the neuron to pick.
std::vector<std::vector<juce::String>> hidden_neuron_rows (const NetworkSnapshot& network, const std::vector<juce::String>& output_names)
{
    std::vector<std::vector<juce::String>> rows;

    if (network.layers.size() != 3)
        return rows;

    for (int h = 0; h < network.layers[1]; ++h)
    {
        // Here the weight alone counts, not the weight times the input's value as in
        // describe_network. The table can thus name another segment than the description does: a
        // large weight from an unlit segment wins here and counts for nothing there.
        const auto input = strongest (network.layers[0], [&] (int k) { return network.weight (hidden_layer, h, k); });
        // The weights out again lie with the neurons they lead to, so the output is what varies
        // and h is the fixed input index.
        const auto output = strongest (network.layers[2], [&] (int o) { return network.weight (output_layer, o, h); });

        rows.push_back ({ neuron_name (output_names, { hidden_layer, h }),
                          number_text (network.value (hidden_layer, h)),
                          number_text (network.weight (hidden_layer, h, network.layers[0])),
                          name_and_number (in_words (letter_of (input)), number_text (network.weight (hidden_layer, h, input))),
                          name_and_number (output_name (output_names, output), number_text (network.weight (output_layer, output, h))) });
    }

    return rows;
}

//==============================================================================
NetworkPicture::NetworkPicture()
{
    setTitle (TRANS ("Network"));
    // Without this the picture would get neither the arrow keys nor focusGained, and only the
    // mouse or the table could pick a neuron.
    setWantsKeyboardFocus (true);
    setSize (width, height);
}

// Takes its own copies, so that painting does not depend on the caller's. The neuron picked stays
// picked, and a picture refreshed during training keeps its mark in place.
void NetworkPicture::show (NetworkSnapshot network, std::vector<juce::String> output_names)
{
    snapshot = std::move (network);
    names = std::move (output_names);
    repaint();
}

int NetworkPicture::count_in (int layer) const
{
    // A layer that does not exist counts as empty, so loops over it do nothing before the first
    // snapshot is shown.
    return layer >= 0 && static_cast<std::size_t> (layer) < snapshot.layers.size() ? snapshot.layers[static_cast<std::size_t> (layer)] : 0;
}

// The one source of a neuron's position: drawing, the pick's frame and the mouse test all ask it,
// so what is seen is what can be hit.
juce::Point<float> NetworkPicture::centre_of (NeuronPlace neuron) const
{
    const auto index = static_cast<float> (neuron.index);

    if (neuron.layer == input_layer)
        return input_centres[static_cast<std::size_t> (juce::jlimit (0, 6, neuron.index))];

    // The column is centred on middle_y: three neurons have their centres at 156, 206 and 256.
    if (neuron.layer == hidden_layer)
        return { hidden_x, middle_y + (index - static_cast<float> (count_in (hidden_layer) - 1) / 2.0f) * hidden_step };

    const auto count = count_in (output_layer);
    // Ten outputs get 324 / 9 = 36 pixels each and reach from 44 to 368; up to seven keep the full
    // 50. A single output gets a step of 0, which avoids a division by 0 and leaves it at
    // middle_y.
    const auto step = count > 1 ? std::min (hidden_step, output_span / static_cast<float> (count - 1)) : 0.0f;
    return { output_x, middle_y + (index - static_cast<float> (count - 1) / 2.0f) * step };
}

// Marks the neuron but does not call on_pick; whoever calls this tells of the change itself. The
// table's callback can thus pick a neuron here without setting off the picture's own callback.
void NetworkPicture::pick (std::optional<NeuronPlace> neuron)
{
    if (neuron != chosen)
    {
        chosen = neuron;
        repaint();
    }
}

// Goes through the same centres that paint uses, and the first neuron within reach is the answer.
// Between neurons there is none.
std::optional<NeuronPlace> NetworkPicture::neuron_at (juce::Point<float> point) const
{
    // Anywhere within a neuron's bias ring at its widest.
    const auto reach = radius + ring_gap + WeightStyle::widest;

    for (int layer = 0; layer < static_cast<int> (snapshot.layers.size()); ++layer)
        for (int index = 0; index < count_in (layer); ++index)
            if (centre_of ({ layer, index }).getDistanceFrom (point) <= reach)
                return NeuronPlace { layer, index };

    return std::nullopt;
}

void NetworkPicture::mouseMove (const juce::MouseEvent& event)
{
    // Pointing elsewhere keeps the neuron last pointed at, whose numbers stay in view.
    if (const auto neuron = neuron_at (event.position); neuron.has_value() && neuron != chosen)
    {
        // The pick comes before the call, because the view's on_pick ignores its argument and
        // reads the neuron back from the picture.
        pick (neuron);

        if (on_pick != nullptr)
            on_pick (*neuron);
    }
}

void NetworkPicture::mouseDown (const juce::MouseEvent& event)
{
    // A press picks even where no move came before it, as with a touch. On the neuron already
    // picked it changes nothing.
    mouseMove (event);
}

// Up and down move within a layer, left and right between layers. An arrow key counts as handled
// even at an edge where the pick cannot move, so that it does not go on to another component.
bool NetworkPicture::keyPressed (const juce::KeyPress& key)
{
    // With a modifier held, or without a network to move in, the key is left to others.
    if (key.getModifiers().isAnyModifierKeyDown() || snapshot.layers.size() != 3)
        return false;

    // With nothing picked yet the step is taken from the first hidden neuron, so a first press of
    // down picks the second.
    auto neuron = chosen.value_or (NeuronPlace { hidden_layer, 0 });
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::upKey)          --neuron.index;
    else if (code == juce::KeyPress::downKey)   ++neuron.index;
    else if (code == juce::KeyPress::leftKey)   --neuron.layer;
    else if (code == juce::KeyPress::rightKey)  ++neuron.layer;
    else return false;

    // The layer is limited first, since the index's limit depends on it. From hidden neuron 6,
    // index 5, the right key in a network of three outputs gives index 2, the last output.
    neuron.layer = juce::jlimit (input_layer, output_layer, neuron.layer);
    neuron.index = juce::jlimit (0, count_in (neuron.layer) - 1, neuron.index);
    pick (neuron);

    if (on_pick != nullptr)
        on_pick (neuron);

    return true;
}

// Picks the first hidden neuron if none is picked yet; an earlier pick is kept when the focus
// comes back.
void NetworkPicture::focusGained (FocusChangeType)
{
    // The arrow keys start from a neuron that shows.
    if (! chosen.has_value() && snapshot.layers.size() == 3)
    {
        pick (NeuronPlace { hidden_layer, 0 });

        if (on_pick != nullptr)
            on_pick (*chosen);
    }

    // Needed even if nothing new was picked, as paint draws the border round the picture only
    // while it has the focus.
    repaint();
}

void NetworkPicture::draw_bias_ring (juce::Graphics& g, juce::Point<float> centre, double weight) const
{
    // Its inside a gap away from the neuron, however wide it is.
    const auto ring_width = WeightStyle::width_of (weight);
    // A stroke lies half on each side of its path, so half the width is added. A ring 4 wide has
    // its path at radius + ring_gap + 2 and covers radius + ring_gap to radius + ring_gap + 4.
    const auto ring_radius = radius + ring_gap + ring_width / 2.0f;
    juce::Path ring;
    ring.addCentredArc (centre.x, centre.y, ring_radius, ring_radius, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, true);
    ring.closeSubPath();
    const juce::PathStrokeType stroke (ring_width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (WeightStyle::colour_of (weight));

    if (WeightStyle::is_dashed (weight))
    {
        const std::array<float, 2> dashes { WeightStyle::dash, WeightStyle::gap };
        juce::Path dashed;
        // As for the lines, this gives the outline of the dashes, to be filled and not stroked.
        stroke.createDashedStroke (dashed, ring, dashes.data(), static_cast<int> (dashes.size()));
        g.fillPath (dashed);
    }
    else
    {
        g.strokePath (ring, stroke);
    }
}

// Draws the disc, its outline and its label. Inputs and hidden neurons have a short label inside;
// outputs have theirs at the right, where names have more room.
void NetworkPicture::draw_neuron (juce::Graphics& g, NeuronPlace neuron, const juce::String& label, bool label_inside) const
{
    const auto centre = centre_of (neuron);
    const auto disc = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
    // The fill shows the neuron's value in the colours that the segments have.
    g.setColour (segment_colour (snapshot.value (neuron.layer, neuron.index)));
    g.fillEllipse (disc);
    g.setColour (outline_colour);
    g.drawEllipse (disc.reduced (0.5f), 1.5f);

    g.setColour (juce::Colours::black);
    g.setFont (text_height);

    if (label_inside)
        one_line_text::draw (g, label, disc.expanded (4.0f, 0.0f), juce::Justification::centred);
    else
    {
        // Up to the picture's edge, which a longer name would otherwise run past.
        const auto left = centre.x + radius + ring_gap + WeightStyle::widest + 4.0f;
        // The text starts 4 pixels beyond the widest possible ring, so labels stay in line
        // whatever their neurons' bias weights are. It gets 60 pixels, or fewer if the edge is
        // nearer.
        one_line_text::draw (g, label, juce::Rectangle<float> (left, centre.y - text_height / 2.0f - 2.0f,
                                                               std::min (60.0f, static_cast<float> (getWidth()) - left), text_height + 4.0f),
                             juce::Justification::centredLeft);
    }
}

// Later drawing covers earlier, so the order matters: weights run from centre to centre, and the
// discs must come after them to hide their ends. The frame of the pick and the focus border come
// last, on top.
void NetworkPicture::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);

    g.setColour (juce::Colours::black);
    // The headings are drawn before the check below, so they show even while there is no network.
    g.setFont (juce::Font (text_height, juce::Font::bold));

    for (const auto& [x, heading] : { std::pair<float, juce::String> { 80.0f, TRANS ("Inputs") }, { hidden_x, TRANS ("Hidden") }, { output_x, TRANS ("Outputs") } })
        one_line_text::draw (g, heading, juce::Rectangle<float> (x - 50.0f, 4.0f, 100.0f, text_height + 4.0f), juce::Justification::centred);

    if (snapshot.layers.size() != 3)
        return;

    // The weights first, then each neuron's bias ring and the neuron over the lines' ends.
    for (int layer = hidden_layer; layer <= output_layer; ++layer)
        for (int n = 0; n < count_in (layer); ++n)
            for (int k = 0; k < count_in (layer - 1); ++k)
                WeightStyle::draw (g, centre_of ({ layer - 1, k }), centre_of ({ layer, n }), snapshot.weight (layer, n, k));

    // Starts at the hidden layer, as inputs have no bias weight. The number of neurons in the
    // layer before is the index of the bias weight.
    for (int layer = hidden_layer; layer <= output_layer; ++layer)
        for (int n = 0; n < count_in (layer); ++n)
            draw_bias_ring (g, centre_of ({ layer, n }), snapshot.weight (layer, n, count_in (layer - 1)));

    for (int k = 0; k < count_in (input_layer); ++k)
        draw_neuron (g, { input_layer, k }, letter_of (k), true);

    for (int h = 0; h < count_in (hidden_layer); ++h)
        draw_neuron (g, { hidden_layer, h }, juce::String (h + 1), true);

    for (int o = 0; o < count_in (output_layer); ++o)
        draw_neuron (g, { output_layer, o }, output_label (names, o), false);

    if (chosen.has_value())
    {
        // The 2 added are the thickness of the frame, which is drawn inwards from the rectangle,
        // so it clears even the widest ring.
        const auto reach = radius + ring_gap + WeightStyle::widest + 2.0f;
        g.setColour (focus_colour);
        g.drawRect (juce::Rectangle<float> (2.0f * reach, 2.0f * reach).withCentre (centre_of (*chosen)), 2.0f);
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (focus_colour);
        g.drawRect (getLocalBounds(), 2);
    }
}

// A screen reader meets the picture as one image; its words are the title set above and the
// description that the view sets in refresh.
std::unique_ptr<juce::AccessibilityHandler> NetworkPicture::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::image);
}

//==============================================================================
namespace
{
    // The legend's rows: a sample at the left, its words beside it.
    constexpr float legend_row = 22.0f, legend_sample = 44.0f;
}

WeightLegend::WeightLegend()
{
    // The legend's words are painted and so are out of a screen reader's reach; the title says the
    // same in sentences. A change to the colours or dashes must be made here too.
    setTitle (TRANS ("Legend. A line is a weight: blue and solid where it is positive, orange and dashed where it is negative, "
                     "wider the larger it is, up to {widest}. A ring round a neuron is its bias weight, drawn the same way. "
                     "A neuron's fill is its value, pale at 0 to red at 1.").replace ("{widest}", juce::String (WeightStyle::widest_weight, 0)));
}

// Paints five rows of 22 pixels, 110 in all, which is the height that InsideNetworkView::resized
// gives the legend. The samples are drawn with the picture's own styles and colours.
void WeightLegend::paint (juce::Graphics& g)
{
    g.fillAll (background);

    const auto words_x = legend_sample + 12.0f;
    const auto words_width = static_cast<float> (getWidth()) - words_x;

    const auto line_sample = [&g] (float y, double weight, float from, float to)
    {
        WeightStyle::draw (g, { from, y }, { to, y }, weight);
    };

    const auto words = [&] (int row, const juce::String& text)
    {
        g.setColour (juce::Colours::black);
        g.setFont (text_height);
        one_line_text::draw (g, text, juce::Rectangle<float> (words_x, static_cast<float> (row) * legend_row, words_width, legend_row),
                             juce::Justification::centredLeft);
    };

    // The middle of a row's height: 11 for row 0, 55 for row 2.
    const auto middle = [] (int row) { return (static_cast<float> (row) + 0.5f) * legend_row; };

    line_sample (middle (0), 4.0, 4.0f, legend_sample);
    words (0, TRANS ("A positive weight: blue"));
    line_sample (middle (1), -4.0, 4.0f, legend_sample);
    words (1, TRANS ("A negative weight: orange, dashed"));

    // Three short lines share the width of one sample, with gaps of 4 between them. A weight of 0
    // still shows, as a line of the thinnest width.
    line_sample (middle (2), 0.0, 4.0f, 14.0f);
    line_sample (middle (2), 3.0, 18.0f, 28.0f);
    line_sample (middle (2), WeightStyle::widest_weight, 32.0f, legend_sample);
    words (2, TRANS ("Wider: larger, up to {widest} and beyond").replace ("{widest}", juce::String (WeightStyle::widest_weight, 0)));

    const auto ring_centre = juce::Point<float> (legend_sample / 2.0f + 2.0f, middle (3));
    // The disc below is one radius across, half the size of a neuron in the picture, and the
    // ring's path runs 4 pixels outside its edge.
    const auto ring_radius = NetworkPicture::radius / 2.0f + 4.0f;
    g.setColour (WeightStyle::positive);
    g.drawEllipse (juce::Rectangle<float> (2.0f * ring_radius, 2.0f * ring_radius).withCentre (ring_centre), 2.0f);
    g.setColour (segment_colour (0.5));
    g.fillEllipse (juce::Rectangle<float> (NetworkPicture::radius, NetworkPicture::radius).withCentre (ring_centre));
    g.setColour (outline_colour);
    g.drawEllipse (juce::Rectangle<float> (NetworkPicture::radius, NetworkPicture::radius).withCentre (ring_centre), 1.0f);
    words (3, TRANS ("Ring round a neuron: its bias weight"));

    // The shades of 0, a half and 1 side by side, as the main screen's segments have them.
    for (int i = 0; i < 3; ++i)
    {
        // The centres are at 10, 24 and 38, so discs 12 wide stand 2 pixels apart. The same i
        // gives the values 0, 0.5 and 1 for the fill.
        const auto disc = juce::Rectangle<float> (12.0f, 12.0f).withCentre ({ 10.0f + 14.0f * static_cast<float> (i), middle (4) });
        g.setColour (segment_colour (i / 2.0));
        g.fillEllipse (disc);
        g.setColour (outline_colour);
        g.drawEllipse (disc, 1.0f);
    }

    words (4, TRANS ("Fill: its value, 0 pale to 1 red"));
}

std::unique_ptr<juce::AccessibilityHandler> WeightLegend::createAccessibilityHandler()
{
    // As static text the legend is read out by its title.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

//==============================================================================
InsideNetworkView::InsideNetworkView (TrainerState& trainer_to_show)
    : trainer (trainer_to_show), output_names (trainer_to_show.output_names())
{
    addAndMakeVisible (picture);
    addAndMakeVisible (legend);
    addAndMakeVisible (details_caption);
    addAndMakeVisible (details);
    addAndMakeVisible (table_caption);
    addAndMakeVisible (table);

    // The captions are real labels, not painted text, and have a place in the focus order below,
    // each just before the part it names.
    details_caption.setText (TRANS ("Neuron picked"), juce::dontSendNotification);
    table_caption.setText (TRANS ("Hidden neurons"), juce::dontSendNotification);

    for (auto* caption : { &details_caption, &table_caption })
    {
        caption->setFont (text_height);
        caption->setColour (juce::Label::backgroundColourId, background);
    }

    // Several lines without word wrap, so that each number keeps a line of its own. The box is
    // read-only but still a text editor, so its text can be selected and read line by line.
    details.setMultiLine (true, false);
    details.setReadOnly (true);
    details.setCaretVisible (false);
    details.setScrollbarsShown (true);
    details.setFont (text_height);
    details.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    details.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    details.setColour (juce::TextEditor::outlineColourId, juce::Colours::black);

    picture.setExplicitFocusOrder (1);
    legend.setExplicitFocusOrder (2);
    details_caption.setExplicitFocusOrder (3);
    details.setExplicitFocusOrder (4);
    table_caption.setExplicitFocusOrder (5);
    table.setExplicitFocusOrder (6);

    // The numbers follow the neuron pointed at, moved to, or whose row has the focus.
    picture.on_pick = [this] (NeuronPlace) { show_details(); };
    // A table row's index is the hidden neuron's index. As pick does not call on_pick, the details
    // must be refilled here.
    table.on_cell_focused = [this] (int row, int)
    {
        picture.pick (NeuronPlace { hidden_layer, row });
        show_details();
    };

    // Setting the size runs resized, which places the children, and refresh then fills them
    // without waiting for news from the trainer. The view begins to listen last, when it is ready
    // to be refreshed.
    setSize (width, height);
    refresh();
    trainer.add_listener (*this);
}

InsideNetworkView::~InsideNetworkView()
{
    // The trainer is held by reference and must outlive the view. Without this it would keep a
    // listener that no longer exists.
    trainer.remove_listener (*this);
}

void InsideNetworkView::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

// The places are fixed numbers that suit the size set in the constructor. The picture takes the
// left, the legend and the details share the column from 508, and the table runs below both with a
// margin of 8 at each side.
void InsideNetworkView::resized()
{
    picture.setBounds (0, 0, NetworkPicture::width, NetworkPicture::height);
    legend.setBounds (508, 6, 284, 110);
    details_caption.setBounds (508, 124, 284, 22);
    details.setBounds (508, 148, 284, 244);
    table_caption.setBounds (8, 398, 300, 22);
    table.setBounds (8, 420, width - 16, TextTable::row_height * 8 + 1);
}

void InsideNetworkView::refresh()
{
    // The snapshot is kept for show_details, which also runs on a pick between two refreshes. A
    // neuron picked during a run therefore shows the numbers of the latest snapshot, though the
    // table and the description still wait.
    shown = trainer.network_snapshot();
    picture.show (shown, output_names);

    // During a run the picture follows it; its words wait for its end, but a
    // view opened during the run has them at once.
    if (! trainer.is_training() || ! words_shown)
    {
        picture.setDescription (describe_network (shown, output_names));
        table.show (hidden_neuron_rows (shown, output_names));
        show_details();
        // Set once the words have been filled in; from then on a refresh during training changes
        // only the picture.
        words_shown = true;
    }
}

void InsideNetworkView::show_details()
{
    // Until a neuron is picked in the picture, the table's current row says which hidden neuron to
    // describe.
    const auto neuron = picture.picked().value_or (NeuronPlace { hidden_layer, table.current_row_index() });
    const auto text = describe_neuron (shown, output_names, neuron);

    // An unchanged text is not set again, so the box is left as the reader has it. The false keeps
    // listeners of the editor from being told.
    if (text != details.getText())
        details.setText (text, false);

    // The name is asked for as it reads within a sentence: "Numbers of hidden neuron 3".
    details.setTitle (TRANS ("Numbers of {neuron}").replace ("{neuron}", neuron_name (output_names, neuron, true)));
}
