// The learning curve, a companion view of the trainer: the mean error of every
// epoch since the last "Reset" against the epochs so far, with the run before
// that "Reset" fainter behind it, and a table of the curve at its checkpoints.
// Both axes are logarithmic, in labelled decades: a run reaches from one epoch
// to two thousand million and its error from about 0.3 to below a millionth,
// and on log scales the first ten epochs and the ten millionth are as
// readable, and a steady fall is a straight line. It reads the trainer only
// through TrainerState, and repaints only when that tells it of a change.

#pragma once

#include "LearningCurve.h"
#include "TextTable.h"
#include "TrainerState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Where the axes put an epoch and an error: epochs from 1 at the left to
// 10^epoch_decades at the right, errors from 1 at the top to
// 10^-error_decades at the bottom, each a whole number of decades that holds
// both runs (at least one decade of epochs, two of errors).
struct CurveScales
{
    juce::Rectangle<float> plot;    // the area inside the axes
    int epoch_decades = 1;
    int error_decades = 2;

    // The decades that hold both curves; an error of 0 or below 10^-12 is drawn at 10^-12.
    static CurveScales fit (const LearningCurve& current, const LearningCurve& previous, juce::Rectangle<float> plot);

    float x_of (double epoch) const;
    float y_of (double error) const;

    static constexpr int most_error_decades = 12;
};

// An error with two significant digits, written out in decimals as a learner
// reads them ("0.31", "0.00035"), never sounding like zero when it is not:
// below 10^-12, "below 0.000000000001".
juce::String error_with_two_digits (double error);

// An epoch count with its thousands grouped: "2,000,000".
juce::String epoch_count_text (std::int64_t epochs);

// A point of the curve that the table shows: each power of ten of the epochs
// trained, and the last epoch.
struct Checkpoint
{
    std::int64_t epoch;
    double error;
};

std::vector<Checkpoint> checkpoints_of (const LearningCurve& curve);

// The curve's trend in words, for the ear: where the error started and ended,
// and whether it still moves; then where the run before the last "Reset" ended.
juce::String describe_trend (const LearningCurve& current, const LearningCurve& previous);

// The curves on their axes. To screen readers an image, named "Learning
// curve", whose description is the trend in words.
class CurvePlot : public juce::Component
{
public:
    CurvePlot();

    void show (LearningCurve current, LearningCurve previous);

    // The scales the curves are drawn on at the plot's size now.
    CurveScales scales() const;

    void paint (juce::Graphics& g) override;
    void focusGained (FocusChangeType) override     { repaint(); }
    void focusLost (FocusChangeType) override       { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // The colour of the curve since the last "Reset"; the run before it is
    // drawn dashed, in the same colour at `previous_alpha`.
    static const juce::Colour curve_colour;
    static constexpr float previous_alpha = 0.35f;

    // Where the area inside the axes lies in the plot.
    static constexpr int left_margin = 62, top_margin = 34, right_margin = 16, bottom_margin = 46;

private:
    void draw_axes (juce::Graphics& g, const CurveScales& s) const;
    void draw_curve (juce::Graphics& g, const CurveScales& s, const LearningCurve& curve, bool previous) const;
    void draw_legend (juce::Graphics& g, const CurveScales& s) const;

    LearningCurve current, previous;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurvePlot)
};

// The table of checkpoints: a column of epochs and one of errors, a row per
// checkpoint, as they read.
std::vector<std::vector<juce::String>> checkpoint_rows (const std::vector<Checkpoint>& checkpoints);

class LearningCurveView : public juce::Component,
                          private TrainerState::Listener
{
public:
    explicit LearningCurveView (TrainerState& trainer);
    ~LearningCurveView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The view's fixed size, in logical pixels.
    static constexpr int width = 636, height = 420;

    // The name after the program's in the window's title.
    static constexpr const char* title_suffix = NEEDS_TRANS ("learning curve");

    CurvePlot plot;
    TextTable table { TRANS ("Checkpoints"), { { TRANS ("Epoch"), 0.5f, juce::Justification::centredRight },
                                       { TRANS ("Training error"), 0.5f, juce::Justification::centredLeft } } };

private:
    void training_progressed() override;
    void network_replaced() override;

    // Takes the curves anew; the description and table too once no run is under way.
    void refresh (bool take_previous);

    TrainerState& trainer;
    LearningCurve previous;

    // Whether the words and the table have been given once: they wait for a
    // run's end only after that.
    bool words_shown = false;
    juce::Label table_caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearningCurveView)
};
