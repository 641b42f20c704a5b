/*
 * Draws the current run's learning curve and the one before it on logarithmic axes, and gives the
 * same data as a sentence and as a table of checkpoints. LearningCurveView listens to the trainer,
 * and its notifications lead to refresh(), which fetches the curves and hands them to the plot.
 * CurvePlot keeps its own copies and fits the scales to them anew at each paint, so axes and
 * curves share one CurveScales. The free functions turn errors, epoch counts and whole curves into
 * text, for the table as well as for the description.
 */
#include "LearningCurveView.h"

#include "Language.h"
#include "OneLineText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace
{
    // The texts' size, as the trainer screen's labels have theirs.
    constexpr float text_height = 14.0f;
    constexpr float exponent_height = 10.0f;

    const auto background = juce::Colour::fromRGB (240, 240, 240);
    const auto grid_colour = juce::Colour::fromRGB (215, 215, 215);
    const auto focus_colour = juce::Colour::fromRGB (0, 0, 128);

    // The floor of the error scale. Zero has no logarithm, so errors are raised to this before one
    // is taken.
    double smallest_drawn()
    {
        return std::pow (10.0, -CurveScales::most_error_decades);
    }

    // 10^power with the power raised and smaller, as plots write it, where
    // the decimals would be too long to read at a glance: "1", "10", "100",
    // "1,000", then 10^4; "0.1" to "0.001", then 10^-4.
    struct DecadeLabel
    {
        // The exponent is empty for a label written out in full, and both label functions below
        // test for that.
        juce::String base, exponent;
    };

    DecadeLabel decade_label (int power)
    {
        if (power >= 0 && power <= 3)
            return { epoch_count_text (static_cast<std::int64_t> (std::pow (10.0, power))), {} };

        // The point is followed by -power - 1 zeros and a 1: power -1 gives 0.1, power -3 gives
        // 0.001.
        if (power < 0 && power >= -3)
            return { glimt_language::number_text ("0." + juce::String::repeatedString ("0", -power - 1) + "1"), {} };

        return { "10", juce::String (power) };
    }

    float label_width (const DecadeLabel& label)
    {
        // The extra pixel is the gap draw_label() leaves before the exponent, so the two must
        // change together for labels to stay centred and right-aligned.
        return juce::Font (text_height).getStringWidthFloat (label.base)
             + (label.exponent.isEmpty() ? 0.0f : juce::Font (exponent_height).getStringWidthFloat (label.exponent) + 1.0f);
    }

    // Draws the label with its left edge at x, centred on y.
    void draw_label (juce::Graphics& g, const DecadeLabel& label, float x, float y)
    {
        const auto base_width = juce::Font (text_height).getStringWidthFloat (label.base);
        g.setFont (text_height);
        g.drawText (label.base, juce::Rectangle<float> (x, y - text_height / 2.0f, base_width + 1.0f, text_height),
                    juce::Justification::centredLeft, false);

        if (label.exponent.isNotEmpty())
        {
            g.setFont (exponent_height);
            g.drawText (label.exponent, juce::Rectangle<float> (x + base_width + 1.0f, y - text_height / 2.0f - 4.0f,
                                                                label_width (label), exponent_height),
                        juce::Justification::centredLeft, false);
        }
    }
}

//==============================================================================
CurveScales CurveScales::fit (const LearningCurve& current, const LearningCurve& previous, juce::Rectangle<float> area)
{
    CurveScales s;
    s.plot = area;

    // Both curves are drawn on one pair of axes, so the longer run sets the reach in epochs and
    // the lowest error of either sets the depth.
    const auto epochs = std::max (current.epoch_count(), previous.epoch_count());

    // Adds a decade for each power of ten, from 10 up, that lies below the epoch count: 1,000
    // epochs add two (10 and 100), 1,001 add three.
    for (std::int64_t reach = 10; reach < epochs; reach *= 10)
        ++s.epoch_decades;

    // Starting from 1.0, the top of the error axis, leaves the scale alone when both curves are
    // empty or hold only larger errors.
    auto lowest = 1.0;

    for (const auto* curve : { &current, &previous })
        for (const auto& bin : curve->recorded())
            lowest = std::min (lowest, bin.lowest);

    lowest = std::max (lowest, smallest_drawn());

    // Deepens the axis until its lower end is no higher than the lowest error: 0.05 needs two
    // decades, as 0.1 is above it and 0.01 is not.
    while (s.error_decades < most_error_decades && std::pow (10.0, -s.error_decades) > lowest)
        ++s.error_decades;

    return s;
}

// Epoch 1 falls on the left edge, and anything smaller is moved there. With four decades, epoch
// 100 lies halfway: log10 (100) / 4 = 0.5.
float CurveScales::x_of (double epoch) const
{
    const auto share = std::log10 (std::max (epoch, 1.0)) / epoch_decades;
    return plot.getX() + static_cast<float> (share) * plot.getWidth();
}

// An error of 1 or more falls on the top edge. With four decades, 0.01 lies halfway down. The min
// holds errors beyond the last decade on the bottom edge, so a zero error is still drawn.
float CurveScales::y_of (double error) const
{
    const auto share = -std::log10 (std::clamp (error, smallest_drawn(), 1.0)) / error_decades;
    return plot.getY() + static_cast<float> (std::min (share, 1.0)) * plot.getHeight();
}

//==============================================================================
juce::String error_with_two_digits (double error)
{
    // Zero is answered first because the logarithm below would be infinite.
    if (error == 0.0)
        return "0";

    // The text spells the limit out as 10^-12, so it has to change together with
    // most_error_decades.
    if (error < smallest_drawn())
        return TRANS ("below {number}").replace ("{number}", glimt_language::number_text ("0.000000000001"));

    // Decimals that give two significant digits: 0.31 has 2, 0.00035 has 5.
    const auto decimals = std::max (1, 1 - static_cast<int> (std::floor (std::log10 (error))));
    // For 0.00035 the logarithm's floor is -4, giving 5 decimals. Errors of 1 and above keep one
    // decimal through the max.
    std::array<char, 40> text {};
    std::snprintf (text.data(), text.size(), "%.*f", decimals, error);
    return glimt_language::number_text (text.data());
}

juce::String epoch_count_text (std::int64_t epochs)
{
    auto digits = juce::String (epochs);
    juce::String grouped;

    for (int i = 0; i < digits.length(); ++i)
    {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: 1234567 gets one at i = 1 and i = 4. Without i > 0, 100 would begin with a comma.
        if (i > 0 && (digits.length() - i) % 3 == 0)
            grouped << ",";

        grouped << digits[i];
    }

    return glimt_language::number_text (grouped);
}

std::vector<Checkpoint> checkpoints_of (const LearningCurve& curve)
{
    std::vector<Checkpoint> checkpoints;
    std::int64_t power = 1;

    // A power of ten opens a bin, so the bin's first error is the epoch's own.
    for (const auto& bin : curve.recorded())
    {
        // The bins come in increasing order, so one pass is enough: power moves on only when its
        // own bin has been met.
        if (bin.first_epoch == power)
        {
            checkpoints.push_back ({ power, bin.first });
            power *= 10;
        }
    }

    // Ends the list at the latest epoch unless that is a power of ten already listed: 250 epochs
    // give 1, 10, 100 and 250, while 100 epochs give 1, 10 and 100. The empty test must come
    // first, as back() needs an element.
    if (curve.epoch_count() > 0 && (checkpoints.empty() || checkpoints.back().epoch != curve.epoch_count()))
        checkpoints.push_back ({ curve.epoch_count(), curve.last_error() });

    return checkpoints;
}

juce::String describe_trend (const LearningCurve& current, const LearningCurve& previous)
{
    juce::String words;
    const auto epochs = current.epoch_count();

    // No epochs has to be handled first: last_error() is not defined then.
    if (epochs == 0)
    {
        words = TRANS ("Not trained since the network was made.");
    }
    else if (epochs == 1)
    {
        words = TRANS ("Training error {error} after 1 epoch.").replace ("{error}", error_with_two_digits (current.last_error()));
    }
    else
    {
        const auto& bins = current.recorded();
        const auto first = bins.front().first, last = current.last_error();
        const auto first_text = error_with_two_digits (first), last_text = error_with_two_digits (last);
        const auto fell = last < first;

        // Compares the rounded texts, not the numbers, so that a sentence never claims a fall
        // between two equal figures: 0.312 and 0.308 both read 0.31 and count as unchanged.
        if (first_text == last_text)
            words = TRANS ("Training error stayed at {error} from epoch 1 to epoch {epoch}").replace ("{error}", last_text);
        else
            words = (fell ? TRANS ("Training error fell from {first} at epoch 1 to {error} at epoch {epoch}")
                          : TRANS ("Training error rose from {first} at epoch 1 to {error} at epoch {epoch}"))
                        .replace ("{first}", first_text).replace ("{error}", last_text);

        words = words.replace ("{epoch}", epoch_count_text (epochs));

        // Back from the end, as long as the error stays within a tenth of where it ended.
        auto steady_since = epochs;

        for (auto bin = bins.rbegin(); bin != bins.rend(); ++bin)
        {
            // Whole bins are judged by their extremes, so one stray epoch ends the steady stretch.
            // For a last error of 0.20 the band is about 0.18 to 0.22. If the last bin already
            // leaves it, steady_since stays at the final epoch.
            if (bin->highest > last * 1.1 || bin->lowest < last / 1.1)
                break;

            steady_since = bin->first_epoch;
        }

        // Little change means steady for at least the latter half of the run: of 1,000 epochs,
        // steady since 500 counts, since 501 does not.
        if (first_text == last_text)
            words << ".";
        else if (steady_since <= epochs / 2)
            words << TRANS ("; little change since epoch {epoch}.").replace ("{epoch}", epoch_count_text (steady_since));
        else
            words << (fell ? TRANS (", still falling.") : TRANS (", still rising."));
    }

    // Added whatever the current run holds, so a freshly reset network still reports how the
    // earlier one ended.
    if (previous.epoch_count() > 0)
        words << " " << (previous.epoch_count() == 1 ? TRANS ("Before the last Reset: {error} after 1 epoch.")
                                                     : TRANS ("Before the last Reset: {error} after {count} epochs."))
                            .replace ("{error}", error_with_two_digits (previous.last_error()))
                            .replace ("{count}", epoch_count_text (previous.epoch_count()));

    return words;
}

//==============================================================================
const juce::Colour CurvePlot::curve_colour = juce::Colour::fromRGB (200, 0, 0);

CurvePlot::CurvePlot()
{
    setTitle (TRANS ("Learning curve"));
    // Focus lets a keyboard user reach the plot; its description is set by
    // LearningCurveView::refresh().
    setWantsKeyboardFocus (true);
}

void CurvePlot::show (LearningCurve now, LearningCurve before)
{
    // The plot owns both curves, so later training cannot alter what it paints between two calls.
    current = std::move (now);
    previous = std::move (before);
    repaint();
}

CurveScales CurvePlot::scales() const
{
    const auto area = getLocalBounds().toFloat().withTrimmedLeft (left_margin).withTrimmedTop (top_margin)
                                                .withTrimmedRight (right_margin).withTrimmedBottom (bottom_margin);
    return CurveScales::fit (current, previous, area);
}

void CurvePlot::paint (juce::Graphics& g)
{
    g.fillAll (background);

    const auto s = scales();
    g.setColour (juce::Colours::white);
    g.fillRect (s.plot);

    // The grid goes down first so that the curves lie over it.
    draw_axes (g, s);

    {
        // The curves stay inside the axes whatever they hold.
        juce::Graphics::ScopedSaveState inside (g);
        g.reduceClipRegion (s.plot.toNearestInt());
        // The earlier run comes first, leaving the current one on top where they cross.
        draw_curve (g, s, previous, true);
        draw_curve (g, s, current, false);
    }

    draw_legend (g, s);

    if (hasKeyboardFocus (false))
    {
        g.setColour (focus_colour);
        g.drawRect (getLocalBounds(), 2);
    }
}

void CurvePlot::draw_axes (juce::Graphics& g, const CurveScales& s) const
{
    const auto& plot = s.plot;

    // Gridlines at every decade, the labels where there is room for them.
    const auto epoch_step = plot.getWidth() / static_cast<float> (s.epoch_decades) >= 34.0f ? 1 : 2;
    // A decade narrower than 34 pixels, or lower than 20, gets a label only at every second power:
    // seven decades across 210 pixels are 30 each, so 1, 100, 10^4 and 10^6 are labelled.
    const auto error_step = plot.getHeight() / static_cast<float> (s.error_decades) >= 20.0f ? 1 : 2;

    for (int power = 0; power <= s.epoch_decades; ++power)
    {
        const auto x = s.x_of (std::pow (10.0, power));
        g.setColour (grid_colour);
        g.drawVerticalLine (juce::roundToInt (x), plot.getY(), plot.getBottom());

        if (power % epoch_step == 0)
        {
            g.setColour (juce::Colours::black);
            g.drawVerticalLine (juce::roundToInt (x), plot.getBottom(), plot.getBottom() + 4.0f);
            const auto label = decade_label (power);
            draw_label (g, label, x - label_width (label) / 2.0f, plot.getBottom() + 6.0f + text_height / 2.0f);
        }
    }

    // Here power counts downwards from an error of 1, hence the minus signs. The labels end 6
    // pixels left of the axis, clear of the 4-pixel ticks.
    for (int power = 0; power <= s.error_decades; ++power)
    {
        const auto y = s.y_of (std::pow (10.0, -power));
        g.setColour (grid_colour);
        g.drawHorizontalLine (juce::roundToInt (y), plot.getX(), plot.getRight());

        if (power % error_step == 0)
        {
            g.setColour (juce::Colours::black);
            g.drawHorizontalLine (juce::roundToInt (y), plot.getX() - 4.0f, plot.getX());
            const auto label = decade_label (-power);
            draw_label (g, label, plot.getX() - 6.0f - label_width (label), y);
        }
    }

    // Drawn after the grid, so that black covers the grey lines at the left and bottom edges.
    g.setColour (juce::Colours::black);
    g.drawVerticalLine (juce::roundToInt (plot.getX()), plot.getY(), plot.getBottom() + 1.0f);
    g.drawHorizontalLine (juce::roundToInt (plot.getBottom()), plot.getX(), plot.getRight());

    g.setFont (text_height);
    one_line_text::draw (g, TRANS ("Training error"), juce::Rectangle<float> (4.0f, 4.0f, 120.0f, text_height + 4.0f),
                         juce::Justification::centredLeft);
    one_line_text::draw (g, TRANS ("Epochs"), juce::Rectangle<float> (plot.getX(), plot.getBottom() + 26.0f, plot.getWidth(), text_height + 4.0f),
                         juce::Justification::centred);
}

void CurvePlot::draw_curve (juce::Graphics& g, const CurveScales& s, const LearningCurve& curve, bool is_previous) const
{
    const auto& bins = curve.recorded();

    if (bins.empty())
        return;

    const auto colour = is_previous ? curve_colour.withAlpha (previous_alpha) : curve_colour;
    const auto thickness = is_previous ? 1.5f : 2.0f;
    g.setColour (colour);

    // A single epoch would make a line of no length, which shows nothing.
    if (bins.size() == 1 && bins.front().first_epoch == bins.front().last_epoch)
    {
        // One epoch: a dot where it is.
        const auto centre = juce::Point<float> (s.x_of (1.0), s.y_of (bins.front().last));
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (centre));
        return;
    }

    juce::Path line, spread;
    line.startNewSubPath (s.x_of (1.0), s.y_of (bins.front().first));

    for (const auto& bin : bins)
    {
        // A bin adds at most two points to the line, its first and last epochs, so the cost of
        // painting follows the number of bins and not of epochs.
        const auto first_x = s.x_of (static_cast<double> (bin.first_epoch));
        const auto last_x = s.x_of (static_cast<double> (bin.last_epoch));
        line.lineTo (first_x, s.y_of (bin.first));

        if (bin.last_epoch != bin.first_epoch)
        {
            line.lineTo (last_x, s.y_of (bin.last));

            // Epochs that went up and down within one bin: how far, as a stroke across.
            if (bin.highest != bin.lowest)
            {
                const auto x = (first_x + last_x) / 2.0f;
                spread.startNewSubPath (x, s.y_of (bin.highest));
                spread.lineTo (x, s.y_of (bin.lowest));
            }
        }
    }

    // Curved joints keep sharp turns of a noisy curve from growing the spikes that mitred ones
    // would.
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    if (is_previous)
    {
        // Dashed as well as paler, so that the two runs differ in more than colour.
        const std::array<float, 2> dashes { 6.0f, 4.0f };
        juce::Path dashed;
        // The result is the outline of the dashes, 6 pixels on and 4 off before any scaling, so it
        // is filled and not stroked again.
        stroke.createDashedStroke (dashed, line, dashes.data(), static_cast<int> (dashes.size()));
        g.fillPath (dashed);
    }
    else
    {
        g.strokePath (line, stroke);
    }

    // Kept in a path of its own so that these strokes stay thin and undashed for both runs.
    g.strokePath (spread, juce::PathStrokeType (1.0f));
}

void CurvePlot::draw_legend (juce::Graphics& g, const CurveScales& s) const
{
    const juce::Font font (text_height);
    const auto y = 4.0f + (text_height + 4.0f) / 2.0f;
    auto x = s.plot.getRight();

    // From the right: the run before "Reset" last, where there is one.
    std::vector<std::pair<juce::String, bool>> entries { { TRANS ("This network"), false } };

    if (previous.epoch_count() > 0)
        entries.push_back ({ TRANS ("Before Reset"), true });

    // x moves leftwards, so the entries are placed in reverse and still read in their listed order
    // from left to right.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    {
        const auto text_width = font.getStringWidthFloat (entry->first) + 1.0f;
        x -= text_width;
        g.setColour (juce::Colours::black);
        g.setFont (font);
        one_line_text::draw (g, entry->first, juce::Rectangle<float> (x, 4.0f, text_width, text_height + 4.0f),
                             juce::Justification::centredLeft);

        // Room for the 24-pixel sample and a 6-pixel gap before the text.
        x -= 30.0f;
        juce::Path sample;
        sample.startNewSubPath (x, y);
        sample.lineTo (x + 24.0f, y);
        // Widths, dashes and colours repeat those of draw_curve(); a change there has to be made
        // here too, or the legend no longer matches the curves.
        const juce::PathStrokeType stroke (entry->second ? 1.5f : 2.0f);

        if (entry->second)
        {
            const std::array<float, 2> dashes { 6.0f, 4.0f };
            juce::Path dashed;
            stroke.createDashedStroke (dashed, sample, dashes.data(), static_cast<int> (dashes.size()));
            g.setColour (curve_colour.withAlpha (previous_alpha));
            g.fillPath (dashed);
        }
        else
        {
            g.setColour (curve_colour);
            g.strokePath (sample, stroke);
        }

        x -= 16.0f;
    }
}

std::unique_ptr<juce::AccessibilityHandler> CurvePlot::createAccessibilityHandler()
{
    // As an image, the plot is presented to a screen reader by its title and description.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::image);
}

//==============================================================================
std::vector<std::vector<juce::String>> checkpoint_rows (const std::vector<Checkpoint>& checkpoints)
{
    std::vector<std::vector<juce::String>> rows;

    // The error goes through the same rounding as the description, so table and sentence agree on
    // a figure.
    for (const auto& checkpoint : checkpoints)
        rows.push_back ({ epoch_count_text (checkpoint.epoch), error_with_two_digits (checkpoint.error) });

    return rows;
}

//==============================================================================
LearningCurveView::LearningCurveView (TrainerState& trainer_to_show)
    : trainer (trainer_to_show)
{
    addAndMakeVisible (plot);
    addAndMakeVisible (table_caption);
    addAndMakeVisible (table);
    table_caption.setText (TRANS ("Checkpoints"), juce::dontSendNotification);
    table_caption.setFont (text_height);
    table_caption.setColour (juce::Label::backgroundColourId, background);

    plot.setExplicitFocusOrder (1);
    table_caption.setExplicitFocusOrder (2);
    table.setExplicitFocusOrder (3);

    // Setting the size calls resized(), which places the three children.
    setSize (width, height);
    // Fills the view before any notification arrives; words_shown lets the words through here even
    // in the middle of a run.
    refresh (true);
    trainer.add_listener (*this);
}

LearningCurveView::~LearningCurveView()
{
    // The trainer must outlive the view, which holds it by reference, and must not call it once it
    // is gone.
    trainer.remove_listener (*this);
}

void LearningCurveView::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void LearningCurveView::resized()
{
    plot.setBounds (0, 0, 420, height);
    table_caption.setBounds (424, 6, 200, 22);
    // The same margins as the plot's make the table line up with the top and bottom of the axes.
    table.setBounds (424, CurvePlot::top_margin, 200, height - CurvePlot::top_margin - CurvePlot::bottom_margin);
}

void LearningCurveView::training_progressed()
{
    // Progress changes only the current curve, so the earlier one is not fetched again.
    refresh (false);
}

void LearningCurveView::network_replaced()
{
    // A new network changes which run is the earlier one, so both curves are fetched.
    refresh (true);
}

void LearningCurveView::refresh (bool take_previous)
{
    if (take_previous)
        previous = trainer.previous_learning_curve();

    auto current = trainer.learning_curve();

    // During a run the curve grows; its words and checkpoints wait for its
    // end, but a view opened during the run has them at once.
    if (! trainer.is_training() || ! words_shown)
    {
        plot.setDescription (describe_trend (current, previous));
        table.show (checkpoint_rows (checkpoints_of (current)));
        words_shown = true;
    }

    // This gives the current curve away, so the words and the table must be made before it. The
    // earlier curve is copied, since later refreshes use it again.
    plot.show (std::move (current), previous);
}
