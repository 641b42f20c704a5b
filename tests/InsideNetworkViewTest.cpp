// Inside the network, the companion view: the weights and values of the real
// screen's network drawn with the widths, colours, dashes and shades the view
// promises, its table and words, and the view following the screen's slider
// moves, training and "Reset". The network is given known weights: a few
// large, a few negative, the rest near zero.

#include "InsideNetworkView.h"
#include "ResidentMemory.h"
#include "ScreenFixture.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
    using Weights = std::vector<std::vector<std::vector<double>>>;

    // Hidden neuron 1 takes segment a at 20 (beyond the widest width), hidden
    // neuron 4 segment g at 4, hidden neuron 7 segment d at -6 with a bias
    // weight of 12; hidden neuron 2 has weights below 1 of both signs. Output
    // 4 takes hidden neuron 7 at -7.5; output 10 has a bias weight of 4,
    // output 1 of -20. Every other weight is 0.05.
    Weights knownWeights()
    {
        Weights w (2);
        w[0].assign (7, std::vector<double> (8, 0.05));
        w[0][0][0] = 20.0;  w[0][0][7] = -1.0;
        w[0][1] = { 0.3, -0.9, 0.2, 0.1, 0.0, -0.05, 0.4, 0.25 };
        w[0][3][6] = 4.0;   w[0][3][7] = 0.0;
        w[0][6][3] = -6.0;  w[0][6][7] = 12.0;

        w[1].assign (10, std::vector<double> (8, 0.05));
        w[1][3][6] = -7.5;
        w[1][9][7] = 4.0;
        w[1][0][7] = -20.0;
        return w;
    }

    const auto blue = juce::Colour::fromRGB (0, 114, 178);
    const auto orange = juce::Colour::fromRGB (213, 94, 0);

    // The main screen's segment colour for a value, as the screen is designed:
    // (230, 230, 230) at 0 to (255, 0, 0) at 1, each channel truncated.
    juce::Colour designedShade (double value)
    {
        const auto grey = 230 - static_cast<int> (value * 230.0);
        return rgb (230 + static_cast<int> (value * 25.0), grey, grey);
    }

    bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    // A line of `width` pixels from one point to the other, blue on white, as
    // JUCE draws a line of that width: what the picture's weight of that width
    // is held against, its edges shaded alike.
    juce::Image referenceLine (juce::Point<float> from, juce::Point<float> to, float width)
    {
        juce::Image image (juce::Image::ARGB, 500, 396, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.setColour (blue);
        juce::Path line;
        line.startNewSubPath (from);
        line.lineTo (to);
        g.strokePath (line, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        return image;
    }

    // How many pixels of the column at x, from y0 to y1, differ from the
    // reference's by more than `tolerance` in a channel.
    int differingDown (const juce::Image& image, const juce::Image& reference, int x, int y0, int y1, int tolerance)
    {
        int differing = 0;

        for (int y = y0; y <= y1; ++y)
            differing += near (image.getPixelAt (x, y), reference.getPixelAt (x, y), tolerance) ? 0 : 1;

        return differing;
    }

    juce::String twoDecimals (double value)
    {
        std::array<char, 40> text {};
        std::snprintf (text.data(), text.size(), "%.2f", value);
        return text.data();
    }

    // A column between an input and a hidden neuron where no other line
    // between the two layers passes within 8 px of the one between them.
    int clearColumn (const NetworkPicture& picture, NeuronPlace input, NeuronPlace hidden)
    {
        const auto yAt = [&picture] (NeuronPlace a, NeuronPlace b, float x)
        {
            const auto p = picture.centre_of (a), q = picture.centre_of (b);
            return p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x);
        };

        const auto from = picture.centre_of (input).x + 20.0f, to = picture.centre_of (hidden).x - 20.0f;

        for (auto x = from; x <= to; x += 1.0f)
        {
            auto clear = true;

            for (int k = 0; k < 7; ++k)
                for (int n = 0; n < 7; ++n)
                    if ((k != input.index || n != hidden.index) && picture.centre_of ({ 0, k }).x < x
                        && std::abs (yAt ({ 0, k }, { 1, n }, x) - yAt (input, hidden, x)) < 8.0f)
                        clear = false;

            if (clear)
                return static_cast<int> (x);
        }

        return -1;
    }

    class InsideView : public ScreenTest
    {
    protected:
        InsideView()
        {
            screen.ann->set_weights (knownWeights());
        }

        // The network's own values for the segments given, from a network of the
        // same shape given the same weights.
        std::vector<std::vector<double>> valuesFor (std::vector<double> segments)
        {
            MultiLayerPerceptron reference ({ 7, 7, 10 }, 1.0, 0.5);
            reference.set_weights (knownWeights());
            reference.run (std::move (segments));
            return reference.values;
        }

        juce::Image pictureOf (InsideNetworkView& view)
        {
            return view.picture.createComponentSnapshot (view.picture.getLocalBounds(), true, 1.0f);
        }
    };
}

TEST (WeightStyle, WidthGrowsWithTheWeightUpToEightColourAndDashesFollowItsSign)
{
    // Half a pixel at 0, five at 8 and beyond, in proportion between.
    const struct { double weight; float width; juce::Colour colour; bool dashed; } cases[] {
        { 0.0, 0.5f, blue, false },
        { 4.0, 2.75f, blue, false },
        { -4.0, 2.75f, orange, true },
        { 8.0, 5.0f, blue, false },
        { 20.0, 5.0f, blue, false },
        { -100.0, 5.0f, orange, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (WeightStyle::width_of (c.weight), c.width) << c.weight;
        EXPECT_EQ (WeightStyle::colour_of (c.weight), c.colour) << c.weight;
        EXPECT_EQ (WeightStyle::is_dashed (c.weight), c.dashed) << c.weight;
    }

    EXPECT_EQ (number_text (-0.004), "0.00");
    EXPECT_EQ (number_text (-2.405), "-2.40");  // -2.405 is a little above -2.405 in binary
    EXPECT_EQ (number_text (12.0), "12.00");
}

TEST_F (InsideView, DrawsEachWeightAsWideAsItsScaleSaysAndNegativeOnesDashed)
{
    InsideNetworkView view (screen);
    const auto image = pictureOf (view);
    const auto& picture = view.picture;

    // Segment a to hidden neuron 1, weight 20: drawn at the widest, 5 px, as
    // a line of 5 px between their centres is, where no other line crosses it.
    const auto a = picture.centre_of ({ 0, 0 }), hidden1 = picture.centre_of ({ 1, 0 });
    ASSERT_EQ (a, juce::Point<float> (80.0f, 96.0f)) << "segment a at the top of the digit";
    const auto ax = clearColumn (picture, { 0, 0 }, { 1, 0 });
    ASSERT_GT (ax, 0);
    const auto ay = juce::roundToInt (a.y + (hidden1.y - a.y) * (static_cast<float> (ax) - a.x) / (hidden1.x - a.x));
    EXPECT_EQ (image.getPixelAt (ax, ay), blue) << "its middle";
    EXPECT_EQ (differingDown (image, referenceLine (a, hidden1, 5.0f), ax, ay - 7, ay + 7, 3), 0) << "a weight of 20, clamped at the width of 8";
    EXPECT_GT (differingDown (image, referenceLine (a, hidden1, 4.5f), ax, ay - 7, ay + 7, 3), 0) << "the same line 4.5 px wide, to tell them apart";

    // Segment g to hidden neuron 4, weight 4, level: 0.5 + 4.5 * 4 / 8 = 2.75 px.
    const auto g = picture.centre_of ({ 0, 6 }), hidden4 = picture.centre_of ({ 1, 3 });
    ASSERT_EQ (g.y, hidden4.y) << "g and hidden neuron 4 side by side";
    const auto x = clearColumn (picture, { 0, 6 }, { 1, 3 }), y = juce::roundToInt (g.y);
    ASSERT_GT (x, 0);
    EXPECT_EQ (differingDown (image, referenceLine (g, hidden4, 2.75f), x, y - 6, y + 6, 3), 0) << "a weight of 4";
    EXPECT_GT (differingDown (image, referenceLine (g, hidden4, 3.0f), x, y - 6, y + 6, 3), 0) << "the same line 3 px wide, to tell them apart";
    EXPECT_EQ (image.getPixelAt (x, y), blue) << "its middle";

    // Hidden neuron 7's bias weight, 12: a ring of the widest, 5 px, round
    // the neuron 2 px outside its radius of 10; at its top, as a level line.
    const auto hidden7 = picture.centre_of ({ 1, 6 });
    const auto top = hidden7.y - 14.5f;
    const auto ring = referenceLine ({ hidden7.x - 20.0f, top }, { hidden7.x + 20.0f, top }, 5.0f);
    EXPECT_EQ (differingDown (image, ring, juce::roundToInt (hidden7.x), juce::roundToInt (top) - 5, juce::roundToInt (top) + 2, 12), 0)
        << "the bias ring, clamped";

    // Segment d to hidden neuron 7, weight -6: orange dashes with white gaps
    // along its middle half, and no blue.
    const auto d = picture.centre_of ({ 0, 3 });
    int dashes = 0, gaps = 0, other = 0;

    for (float t = 0.25f; t <= 0.75f; t += 0.01f)
    {
        const auto at = d + (hidden7 - d) * t;
        const auto pixel = image.getPixelAt (juce::roundToInt (at.x), juce::roundToInt (at.y));

        if (near (pixel, orange, 30))
            ++dashes;
        else if (near (pixel, juce::Colours::white, 30))
            ++gaps;
        else if (near (pixel, blue, 60))
            ++other;
    }

    EXPECT_GT (dashes, 15) << "orange along the negative weight";
    EXPECT_GT (gaps, 5) << "white gaps between its dashes";
    EXPECT_EQ (other, 0) << "blue on a negative weight";
}

TEST_F (InsideView, ShadesEveryNeuronByTheValueTheNetworkComputes)
{
    // The digit 3's segments on the sliders; the values from a network of the
    // same weights, run on them.
    showDigit (3);
    InsideNetworkView view (screen);
    const auto image = pictureOf (view);
    const auto values = valuesFor ({ digit_segments[3].begin(), digit_segments[3].end() });
    const int sizes[] { 7, 7, 10 };

    for (int layer = 0; layer < 3; ++layer)
    {
        for (int n = 0; n < sizes[layer]; ++n)
        {
            // Left of its label, inside its outline.
            const auto centre = view.picture.centre_of ({ layer, n });
            const auto pixel = image.getPixelAt (juce::roundToInt (centre.x) - 7, juce::roundToInt (centre.y));
            const auto value = values[static_cast<std::size_t> (layer)][static_cast<std::size_t> (n)];
            EXPECT_EQ (pixel, designedShade (value)) << "layer " << layer << " neuron " << n << ", value " << value;
        }
    }

    // The shades differ: lit inputs red, unlit ones pale, the hidden ones between.
    EXPECT_EQ (designedShade (values[0][0]), rgb (255, 0, 0));
    EXPECT_EQ (designedShade (values[0][4]), rgb (230, 230, 230));
}

TEST_F (InsideView, TabulatesTheHiddenNeuronsAndSaysTheMostActive)
{
    // No segment set: each hidden neuron's output is the sigmoid of its bias weight.
    InsideNetworkView view (screen);
    const auto& table = view.table;
    ASSERT_EQ (table.row_count(), 7);
    ASSERT_EQ (table.column_count(), 5);

    const struct { int row; const char* cells[5]; } rows[] {
        { 0, { "Hidden neuron 1", "0.27", "-1.00", "A, 20.00", "0, 0.05" } },        // sigmoid (-1) = 0.269
        { 1, { "Hidden neuron 2", "0.56", "0.25", "B, -0.90", "0, 0.05" } },         // sigmoid (0.25) = 0.562
        { 3, { "Hidden neuron 4", "0.50", "0.00", "G, 4.00", "0, 0.05" } },
        { 6, { "Hidden neuron 7", "1.00", "12.00", "D, -6.00", "3, -7.50" } },       // sigmoid (12) = 0.999994
    };

    for (const auto& r : rows)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ (table.cell_text (r.row, column), r.cells[column]) << "row " << r.row << " column " << column;

    // Output 9's bias weight of 4 makes it the highest.
    const auto values = valuesFor (std::vector<double> (7, 0.0));
    EXPECT_EQ (view.picture.getDescription(), "Hidden neuron 7 is most active, 1.00, from its bias weight alone. The highest output is 9, "
                                              + twoDecimals (values[2][9]) + ".");

    // The table's focused row's numbers, in full, beside it: the view on the
    // desktop, where a cell can take the focus.
    view.addToDesktop (0);
    view.setVisible (true);
    view.table.focus_cell (6, 0);
    ASSERT_TRUE (view.table.hasKeyboardFocus (true));
    EXPECT_EQ (view.details.getText(), "Hidden neuron 7\nOutput: 1.00\nBias weight: 12.00\nWeights in:\n"
                                       "from A: 0.05\nfrom B: 0.05\nfrom C: 0.05\nfrom D: -6.00\nfrom E: 0.05\nfrom F: 0.05\nfrom G: 0.05");
    EXPECT_EQ (view.details.getTitle(), "Numbers of hidden neuron 7");
}

TEST_F (InsideView, FollowsASliderMoveATrainingAndAReset)
{
    InsideNetworkView view (screen);
    ASSERT_EQ (view.table.cell_text (0, 1), "0.27");

    // Segment a lit: hidden neuron 1 takes 20 - 1, all but 1.
    screen.segment_sliders[0].setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (view.table.cell_text (0, 1), "1.00") << "after segment a's move";
    EXPECT_EQ (pictureOf (view).getPixelAt (juce::roundToInt (view.picture.centre_of ({ 0, 0 }).x) - 7,
                                            juce::roundToInt (view.picture.centre_of ({ 0, 0 }).y)), rgb (255, 0, 0))
        << "input a shaded as lit";
    EXPECT_TRUE (view.picture.getDescription().startsWith ("Hidden neuron 1 is most active, 1.00; most of all it follows segment A."))
        << view.picture.getDescription();

    // Segment d lit too: it holds hidden neuron 7 back, 12 - 6 leaves 0.998,
    // and hidden neuron 1 stays the most active.
    screen.segment_sliders[3].setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (view.table.cell_text (6, 1), "1.00");
    screen.segment_sliders[0].setValue (0.0, juce::sendNotificationSync);
    EXPECT_TRUE (view.picture.getDescription().startsWith ("Hidden neuron 7 is most active, 1.00; most of all it is held back by segment D."))
        << view.picture.getDescription();

    // One epoch changes every bias weight; the table shows the trained one.
    train ("1");
    EXPECT_NE (screen.ann->neurons[1][0].weights[7], -1.0);
    EXPECT_EQ (view.table.cell_text (0, 2), twoDecimals (screen.ann->neurons[1][0].weights[7])) << "after training";

    // A long run: the view follows it between two epochs, and shows where it ended.
    screen.training_pace.first_look = std::chrono::milliseconds (1);
    screen.training_pace.short_run = std::chrono::milliseconds (1);
    train ("200000");
    EXPECT_EQ (screen.epochs_so_far, 200001);
    EXPECT_EQ (view.table.cell_text (6, 2), twoDecimals (screen.ann->neurons[1][6].weights[7])) << "after a long run";

    // "Reset": a new network of weights within 1.
    screen.reset_ann();
    EXPECT_EQ (view.table.cell_text (0, 2), twoDecimals (screen.ann->neurons[1][0].weights[7])) << "after Reset";
    EXPECT_LE (std::abs (view.table.cell_text (0, 3).fromFirstOccurrenceOf (", ", false, false).getDoubleValue()), 1.0);
}

TEST_F (InsideView, OpenedDuringARunTabulatesTheNetworkAsItStands)
{
    screen.training_pace.first_look = std::chrono::milliseconds (1);
    screen.training_pace.short_run = std::chrono::milliseconds (1);
    screen.epochs_editor.setText ("100000000");
    screen.train_ann();
    ASSERT_TRUE (screen.is_training());

    InsideNetworkView view (screen);
    EXPECT_EQ (view.table.row_count(), 7);
    EXPECT_TRUE (view.table.cell_text (0, 0).startsWith ("Hidden neuron 1")) << view.table.cell_text (0, 0);
    EXPECT_TRUE (view.picture.getDescription().startsWith ("Hidden neuron ")) << view.picture.getDescription();

    screen.stop_training();
}

TEST_F (InsideView, PicksANeuronWithTheArrowKeysAndShowsItsNumbers)
{
    InsideNetworkView view (screen);
    view.picture.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_EQ (view.details.getText().upToFirstOccurrenceOf ("\n", false, false), "Hidden neuron 1");

    view.picture.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (view.details.getText(), "Output neuron 0\nOutput: " + twoDecimals (valuesFor (std::vector<double> (7, 0.0))[2][0])
                                       + "\nBias weight: -20.00\nWeights in:\nfrom hidden neuron 1: 0.05\nfrom hidden neuron 2: 0.05\n"
                                         "from hidden neuron 3: 0.05\nfrom hidden neuron 4: 0.05\nfrom hidden neuron 5: 0.05\n"
                                         "from hidden neuron 6: 0.05\nfrom hidden neuron 7: 0.05");

    view.picture.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    view.picture.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    EXPECT_EQ (view.details.getText().upToFirstOccurrenceOf ("\n", false, false), "Input A, top");

    // Writes the view as it looks, where asked to, for a person to look at.
    if (const auto* path = std::getenv ("GLIMT_INSIDE_VIEW_PNG"))
    {
        std::srand (20261216);
        screen.reset_ann();
        train ("2000");
        showDigit (3);

        for (const auto key : { juce::KeyPress::rightKey, juce::KeyPress::downKey, juce::KeyPress::downKey })
            view.picture.keyPressed (juce::KeyPress (key));

        const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
        juce::File file (path);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
}

TEST_F (InsideView, TwentyThousandMovesWithTheViewOpenKeepMemoryBounded)
{
    // Each move takes a snapshot and shows it: the network's size, copied
    // anew, never kept. The process grows by less than 2 MB.
    InsideNetworkView view (screen);
    const auto before = residentKilobytes();

    for (int move = 0; move < 20000; ++move)
        screen.segment_sliders[static_cast<std::size_t> (move % 7)].setValue ((move % 100) / 100.0, juce::sendNotificationSync);

    EXPECT_EQ (view.table.row_count(), 7);

   #if ! defined (__SANITIZE_ADDRESS__)
    EXPECT_LT (residentKilobytes() - before, 2048) << "kilobytes more after twenty thousand moves";
   #else
    juce::ignoreUnused (before);
   #endif
}

// A small repaint (a neuron picked, the focus come or gone) draws only what
// reaches its area, and that area looks as it does in the whole picture.
TEST_F (InsideView, APartPaintedAloneLooksAsInTheWholePicture)
{
    std::srand (20261218);
    screen.reset_ann();
    train ("2000");
    showDigit (3);

    InsideNetworkView view (screen);
    view.picture.pick (NeuronPlace { 1, 2 });
    const auto whole = pictureOf (view);
    const auto bounds = view.picture.getLocalBounds();

    // Round every neuron, each output's label alone, tiles over the whole
    // picture, each edge of the picture, and two places at once, as JUCE
    // repaints a square moved from one to the other.
    std::vector<juce::RectangleList<int>> parts;

    for (int layer = 0; layer < 3; ++layer)
        for (int index = 0; index < (layer == 2 ? 10 : 7); ++index)
            parts.emplace_back (juce::Rectangle<float> (40.0f, 40.0f).withCentre (view.picture.centre_of ({ layer, index }))
                                    .getSmallestIntegerContainer());

    for (int index = 0; index < 10; ++index)
        parts.emplace_back ((juce::Rectangle<float> (40.0f, 14.0f).withCentre (view.picture.centre_of ({ 2, index })) + juce::Point<float> (45.0f, 0.0f))
                                .getSmallestIntegerContainer());

    for (int y = 0; y < bounds.getHeight(); y += 22)
        for (int x = (y / 22) % 2 * 12; x < bounds.getWidth(); x += 25)
            parts.emplace_back (juce::Rectangle<int> (x, y, 25, 22));

    for (const auto& edge : { bounds.withHeight (2), bounds.withTrimmedTop (bounds.getHeight() - 2),
                              bounds.withWidth (2), bounds.withTrimmedLeft (bounds.getWidth() - 2) })
        parts.emplace_back (edge);

    juce::RectangleList<int> two (juce::Rectangle<int> (60, 60, 45, 45));
    two.addWithoutMerging ({ 300, 250, 45, 45 });
    parts.push_back (two);

    for (const auto& part : parts)
    {
        juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        {
            juce::Graphics g (image);
            g.reduceClipRegion (part);
            view.picture.paintEntireComponent (g, true);
        }

        // A clipped stroke's edges are shaded a few levels apart from the
        // whole one's; a line, ring or label left out differs by far more.
        int differing = 0;

        for (const auto& area : part)
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto a = image.getPixelAt (x, y), b = whole.getPixelAt (x, y);

                    if (bounds.contains (x, y) && (std::abs (a.getRed() - b.getRed()) > 32 || std::abs (a.getGreen() - b.getGreen()) > 32
                                                   || std::abs (a.getBlue() - b.getBlue()) > 32))
                        ++differing;
                }

        EXPECT_EQ (differing, 0) << "pixels that differ from the whole picture in " << part.getBounds().toString();
    }
}
