// The learning curve's view: its scales, its words and its table, and the
// curves drawn where the scales put them, from a trainer whose curves the
// test makes.

#include "LearningCurveView.h"
#include "ResidentMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
    LearningCurve curveOf (int epochs, const std::function<double (int)>& errorAt)
    {
        LearningCurve curve;

        for (int epoch = 1; epoch <= epochs; ++epoch)
            curve.add (errorAt (epoch));

        return curve;
    }

    // A trainer that shows the curves it is given.
    struct GivenTrainer : TrainerState
    {
        void add_listener (Listener& l) override        { listener = &l; }
        void remove_listener (Listener&) override       { listener = nullptr; }
        juce::String program_name() const override      { return "Glimt_7to10"; }
        LearningCurve learning_curve() const override   { return current; }
        LearningCurve previous_learning_curve() const override  { return previous; }
        bool is_training() const override               { return training; }
        NetworkSnapshot network_snapshot() const override           { return {}; }
        std::vector<juce::String> output_names() const override     { return {}; }

        LearningCurve current, previous;
        bool training = false;
        Listener* listener = nullptr;
    };

    // Whether any pixel within one of (x, y) is near the colour given.
    bool drawnNear (const juce::Image& image, float x, float y, juce::Colour colour, int tolerance = 24)
    {
        for (int dy = -1; dy <= 1; ++dy)
        {
            for (int dx = -1; dx <= 1; ++dx)
            {
                const auto pixel = image.getPixelAt (juce::roundToInt (x) + dx, juce::roundToInt (y) + dy);

                if (std::abs (pixel.getRed() - colour.getRed()) <= tolerance
                    && std::abs (pixel.getGreen() - colour.getGreen()) <= tolerance
                    && std::abs (pixel.getBlue() - colour.getBlue()) <= tolerance)
                    return true;
            }
        }

        return false;
    }

    const auto curveRed = juce::Colour::fromRGB (200, 0, 0);

    // The run before Reset, 35 % of that red over the plot's white:
    // 255 - 0.35 * 55 = 236 red, 0.65 * 255 = 166 green and blue.
    const auto fainterRed = juce::Colour::fromRGB (236, 166, 166);
}

TEST (CurveScales, HoldBothRunsInWholeDecades)
{
    const juce::Rectangle<float> plot (62.0f, 34.0f, 342.0f, 340.0f);
    const struct { int epochs; double last; int previousEpochs; double previousLast; int epochDecades, errorDecades; } cases[] {
        { 0, 1.0, 0, 1.0, 1, 2 },           // nothing yet: 1 to 10, 1 to 0.01
        { 10, 0.05, 0, 1.0, 1, 2 },         // 10 epochs end the first decade
        { 11, 0.009, 0, 1.0, 2, 3 },
        { 2000, 0.00035, 0, 1.0, 4, 4 },    // as a run of 2,000 epochs ends
        { 100, 0.1, 5000, 1e-7, 4, 7 },     // the run before Reset went further
        { 5, 0.0, 0, 1.0, 1, 12 },          // an error of 0 sits on the lowest decade drawn
    };

    for (const auto& c : cases)
    {
        const auto lastOf = [] (int epochs, double last) { return [=] (int epoch) { return epoch == epochs ? last : 0.5; }; };
        const auto s = CurveScales::fit (curveOf (c.epochs, lastOf (c.epochs, c.last)),
                                         curveOf (c.previousEpochs, lastOf (c.previousEpochs, c.previousLast)), plot);
        EXPECT_EQ (s.epoch_decades, c.epochDecades) << c.epochs << " epochs";
        EXPECT_EQ (s.error_decades, c.errorDecades) << c.epochs << " epochs";
    }
}

TEST (CurveScales, PutEachDecadeAnEqualShareOfThePlot)
{
    CurveScales s;
    s.plot = { 62.0f, 34.0f, 342.0f, 340.0f };
    s.epoch_decades = 2;
    s.error_decades = 4;

    // x = 62 + log10 (epoch) / 2 * 342; y = 34 + -log10 (error) / 4 * 340.
    EXPECT_FLOAT_EQ (s.x_of (1.0), 62.0f);
    EXPECT_FLOAT_EQ (s.x_of (10.0), 233.0f);
    EXPECT_FLOAT_EQ (s.x_of (100.0), 404.0f);
    EXPECT_FLOAT_EQ (s.y_of (1.0), 34.0f);
    EXPECT_FLOAT_EQ (s.y_of (0.1), 119.0f);
    EXPECT_FLOAT_EQ (s.y_of (0.0001), 374.0f);
    EXPECT_FLOAT_EQ (s.y_of (0.0), 374.0f) << "below the axis: on it";
}

TEST (CurveWords, ErrorsHaveTwoSignificantDigitsAndNeverSoundLikeZero)
{
    const struct { double error; const char* words; } cases[] {
        { 0.31, "0.31" },
        { 0.27049, "0.27" },
        { 0.09, "0.090" },
        { 0.00035, "0.00035" },
        { 0.0000025, "0.0000025" },
        { 1.5e-12, "0.0000000000015" },
        { 9e-13, "below 0.000000000001" },
        { 0.0, "0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (error_with_two_digits (c.error), c.words) << c.error;

    EXPECT_EQ (epoch_count_text (1), "1");
    EXPECT_EQ (epoch_count_text (999), "999");
    EXPECT_EQ (epoch_count_text (2000), "2,000");
    EXPECT_EQ (epoch_count_text (2147483647), "2,147,483,647");
}

TEST (CurveWords, CheckpointsAreThePowersOfTenAndTheLastEpoch)
{
    const auto curve = curveOf (2000, [] (int epoch) { return 1.0 / epoch; });
    const auto checkpoints = checkpoints_of (curve);

    ASSERT_EQ (checkpoints.size(), 5u);
    const std::int64_t epochs[] { 1, 10, 100, 1000, 2000 };

    for (std::size_t i = 0; i < checkpoints.size(); ++i)
    {
        EXPECT_EQ (checkpoints[i].epoch, epochs[i]);
        EXPECT_EQ (checkpoints[i].error, 1.0 / static_cast<double> (epochs[i]));
    }

    EXPECT_EQ (checkpoints_of (curveOf (1000, [] (int) { return 0.5; })).size(), 4u) << "1,000 is a power and the last";
    EXPECT_TRUE (checkpoints_of (LearningCurve()).empty());
}

TEST (CurveWords, TheTrendSaysWhereTheErrorWentAndWhetherItStillMoves)
{
    const struct { int epochs; std::function<double (int)> error; const char* words; } cases[] {
        { 0, {}, "Not trained since the network was made." },
        { 1, [] (int) { return 0.31; }, "Training error 0.31 after 1 epoch." },
        // 0.3 / epoch: a tenth lower at every step of ten, falling to the end.
        { 2000, [] (int e) { return 0.3 / e; }, "Training error fell from 0.30 at epoch 1 to 0.00015 at epoch 2,000, still falling." },
        // Flat from epoch 100 on; within a tenth of the end (0.0033) from 0.3 / 91 = 0.00330 on.
        { 1000, [] (int e) { return e < 100 ? 0.3 / e : 0.003; },
          "Training error fell from 0.30 at epoch 1 to 0.0030 at epoch 1,000; little change since epoch 91." },
        { 50, [] (int e) { return 0.1 + e / 1000.0; }, "Training error rose from 0.10 at epoch 1 to 0.15 at epoch 50, still rising." },
        { 30, [] (int) { return 0.25; }, "Training error stayed at 0.25 from epoch 1 to epoch 30." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe_trend (curveOf (c.epochs, c.error), {}), c.words) << c.epochs << " epochs";

    EXPECT_EQ (describe_trend ({}, curveOf (1000, [] (int) { return 0.0012; })),
               "Not trained since the network was made. Before the last Reset: 0.0012 after 1,000 epochs.");
}

TEST (CurvePlot, DrawsTheCurvesWhereTheScalesPutThem)
{
    // This run: 0.1 / epoch for 100 epochs, a straight line on log scales from
    // (1, 0.1) to (100, 0.001). The run before Reset: 0.03 for 10 epochs.
    GivenTrainer trainer;
    trainer.current = curveOf (100, [] (int e) { return 0.1 / e; });
    trainer.previous = curveOf (10, [] (int) { return 0.03; });
    LearningCurveView view (trainer);
    const auto image = view.plot.createComponentSnapshot (view.plot.getLocalBounds(), true, 1.0f);

    // The plot's area inside the axes: 62 to 404 across (420 - 62 - 16 = 342
    // wide), 34 to 374 down (420 - 34 - 46 = 340 high); two decades of epochs
    // (100), three of errors (0.001).
    const auto s = view.plot.scales();
    ASSERT_EQ (s.plot, juce::Rectangle<float> (62.0f, 34.0f, 342.0f, 340.0f));
    ASSERT_EQ (s.epoch_decades, 2);
    ASSERT_EQ (s.error_decades, 3);

    const auto x = [] (double epoch) { return 62.0f + static_cast<float> (std::log10 (epoch) / 2.0 * 342.0); };
    const auto y = [] (double error) { return 34.0f + static_cast<float> (-std::log10 (error) / 3.0 * 340.0); };

    for (const double epoch : { 1.0, 2.0, 5.0, 10.0, 31.0, 100.0 })
        EXPECT_TRUE (drawnNear (image, x (epoch), y (0.1 / epoch), curveRed)) << "this run at epoch " << epoch;

    // The run before, dashed: the first dash from epoch 1 on, 6 pixels long.
    EXPECT_TRUE (drawnNear (image, x (1.0) + 3.0f, y (0.03), fainterRed)) << "the run before Reset";
    EXPECT_FALSE (drawnNear (image, x (1.0) + 3.0f, y (0.03), curveRed)) << "the run before Reset, as strong as this one";

    // Nothing but the plot's white away from them and the decades' lines.
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (x (30.0)), juce::roundToInt (y (0.2))), juce::Colours::white);
}

TEST (CurvePlot, FollowsTheTrainerAndSaysTheTrendOnceARunHasEnded)
{
    GivenTrainer trainer;
    trainer.current = curveOf (3, [] (int e) { return 0.3 / e; });
    LearningCurveView view (trainer);
    ASSERT_NE (trainer.listener, nullptr);

    // During a run the curve grows, and its words wait for the end.
    trainer.training = true;
    trainer.current = curveOf (30, [] (int e) { return 0.3 / e; });
    trainer.listener->training_progressed();
    EXPECT_EQ (view.plot.scales().epoch_decades, 2);
    EXPECT_EQ (view.plot.getDescription(), "Training error fell from 0.30 at epoch 1 to 0.10 at epoch 3, still falling.");

    trainer.training = false;
    trainer.listener->training_progressed();
    EXPECT_EQ (view.plot.getDescription(), "Training error fell from 0.30 at epoch 1 to 0.010 at epoch 30, still falling.");
    EXPECT_EQ (view.table.cell_text (1, 0), "10");
    EXPECT_EQ (view.table.cell_text (1, 1), "0.030");
    EXPECT_EQ (view.table.cell_text (2, 0), "30");

    trainer.previous = trainer.current;
    trainer.current = {};
    trainer.listener->network_replaced();
    EXPECT_EQ (view.plot.getDescription(),
               "Not trained since the network was made. Before the last Reset: 0.010 after 30 epochs.");
}

TEST (CurvePlot, OpenedDuringARunSaysTheTrendAndCheckpointsSoFar)
{
    GivenTrainer trainer;
    trainer.training = true;
    trainer.current = curveOf (30, [] (int e) { return 0.3 / e; });
    LearningCurveView view (trainer);

    EXPECT_EQ (view.plot.getDescription(), "Training error fell from 0.30 at epoch 1 to 0.010 at epoch 30, still falling.");
    ASSERT_EQ (view.table.row_count(), 3);
    EXPECT_EQ (view.table.cell_text (2, 0), "30");

    // From then on they wait for the run's end.
    trainer.current = curveOf (300, [] (int e) { return 0.3 / e; });
    trainer.listener->training_progressed();
    EXPECT_EQ (view.table.row_count(), 3);
}

TEST (CurvePlot, AHundredMillionEpochsWithTheViewOpenKeepMemoryBounded)
{
    // The curve as the screen records it, told to the open view every million
    // epochs (a long run tells it twenty times a second). Bound: the curve's
    // own reserve for ten decades (2,401 bins of 48 bytes, 115 kB) never
    // grows, the view's copies hold at most 8 decades' bins, and the process
    // grows by less than 4 MB.
    GivenTrainer trainer;
    LearningCurveView view (trainer);
    const auto reserved = trainer.current.recorded().capacity();
    const auto before = residentKilobytes();

    trainer.training = true;

    for (int million = 1; million <= 100; ++million)
    {
        for (int epoch = 0; epoch < 1000000; ++epoch)
            trainer.current.add (0.3 / (million * 1000000.0 + epoch));

        trainer.listener->training_progressed();
    }

    trainer.training = false;
    trainer.listener->training_progressed();

    EXPECT_EQ (trainer.current.epoch_count(), 100000000);
    EXPECT_EQ (trainer.current.recorded().capacity(), reserved);
    EXPECT_LE (trainer.current.recorded().size(), static_cast<std::size_t> (8 * LearningCurve::bins_per_decade + 1));
    EXPECT_EQ (view.plot.scales().epoch_decades, 8);
    EXPECT_EQ (view.table.row_count(), 9) << "1 to 100,000,000: nine powers of ten, the last one of them";

    // AddressSanitizer holds freed memory back for a while, the view's old
    // copies among it: the process's size says nothing there.
   #if ! defined (__SANITIZE_ADDRESS__)
    const auto grown = residentKilobytes() - before;
    EXPECT_LT (grown, 4096) << "kilobytes more after a hundred million epochs";
   #else
    juce::ignoreUnused (before);
   #endif
}
