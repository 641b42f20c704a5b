// The learning curve: every epoch's mean error kept, in bins of equal width on
// a logarithmic scale of epochs, so that memory stays bounded at any count.

#include "LearningCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
    constexpr auto perDecade = LearningCurve::bins_per_decade;
}

TEST (LearningCurve, BinsAreTheWholePartOfTheirShareOfALogDecade)
{
    // bin = floor (240 * log10 (epoch)).
    const struct { std::int64_t epoch; int bin; } cases[] {
        { 1, 0 },
        { 2, 72 },              // 240 * 0.30103 = 72.25
        { 9, 229 },             // 240 * 0.95424 = 229.02
        { 10, 240 },            // a decade's edge, exactly
        { 11, 249 },            // 240 * 1.04139 = 249.93
        { 99, 478 },            // 240 * 1.99564 = 478.95
        { 100, 480 },
        { 1000000, 1440 },
        { 1000000000, 2160 },
        { 2147483647, 2239 },   // 240 * 9.33193 = 2239.66
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (LearningCurve::bin_of (c.epoch), c.bin) << "epoch " << c.epoch;
        EXPECT_LE (LearningCurve::first_epoch_of_bin (c.bin), c.epoch) << "epoch " << c.epoch;
        EXPECT_GT (LearningCurve::first_epoch_of_bin (c.bin + 1), c.epoch) << "epoch " << c.epoch;
    }

    for (int decade = 0; decade <= 9; ++decade)
        EXPECT_EQ (LearningCurve::first_epoch_of_bin (decade * perDecade),
                   static_cast<std::int64_t> (std::pow (10.0, decade)));
}

TEST (LearningCurve, EveryEarlyEpochIsAPointOfItsOwn)
{
    // A bin is 10^(1/240) = 1.00964 times as wide as the last: epochs up to
    // 104 are further apart than that (104 / 103 = 1.0097), and bin edges fall
    // between 104 and 108 too (floor (240 * log10 (e)) = 484 to 488); 109 is
    // the first to share a bin, 108's (488).
    LearningCurve curve;

    for (int epoch = 1; epoch <= 108; ++epoch)
        curve.add (1.0 / epoch);

    ASSERT_EQ (curve.recorded().size(), 108u);

    for (int epoch = 1; epoch <= 108; ++epoch)
    {
        const auto& bin = curve.recorded()[static_cast<std::size_t> (epoch - 1)];
        EXPECT_EQ (bin.first_epoch, epoch);
        EXPECT_EQ (bin.last_epoch, epoch);
        EXPECT_EQ (bin.first, 1.0 / epoch);
        EXPECT_EQ (bin.lowest, 1.0 / epoch);
        EXPECT_EQ (bin.highest, 1.0 / epoch);
        EXPECT_EQ (bin.last, 1.0 / epoch);
    }

    curve.add (0.5);
    EXPECT_EQ (curve.recorded().size(), 108u);
    EXPECT_EQ (curve.recorded().back().first_epoch, 108);
    EXPECT_EQ (curve.recorded().back().last_epoch, 109);
    EXPECT_EQ (curve.recorded().back().highest, 0.5);
}

TEST (LearningCurve, ABinKeepsTheFirstLowestHighestAndLastOfItsEpochs)
{
    // Epochs 1,000,000 to 1,009,640 share bin 1440 (10^(1441/240) = 1,009,640.3).
    LearningCurve curve;
    std::int64_t epoch = 0;

    while (epoch < 999999)
    {
        curve.add (0.5);
        ++epoch;
    }

    for (const double error : { 0.3, 0.1, 0.7, 0.2 })
        curve.add (error);

    const auto& bin = curve.recorded().back();
    EXPECT_EQ (bin.first_epoch, 1000000);
    EXPECT_EQ (bin.last_epoch, 1000003);
    EXPECT_EQ (bin.first, 0.3);
    EXPECT_EQ (bin.lowest, 0.1);
    EXPECT_EQ (bin.highest, 0.7);
    EXPECT_EQ (bin.last, 0.2);
    EXPECT_EQ (curve.last_error(), 0.2);
}

TEST (LearningCurve, MemoryStaysWithinItsReserveAndTheBinsCoverEveryEpoch)
{
    // Ten million epochs fill bins 0 to 1680 at most, in the room that a new
    // curve sets aside for ten decades.
    LearningCurve curve;
    const auto reserved = curve.recorded().capacity();
    constexpr std::int64_t epochs = 10000000;

    for (std::int64_t epoch = 1; epoch <= epochs; ++epoch)
        curve.add (1.0 / static_cast<double> (epoch));

    const auto& bins = curve.recorded();
    EXPECT_EQ (curve.epoch_count(), epochs);
    EXPECT_EQ (bins.capacity(), reserved);
    EXPECT_GE (reserved, static_cast<std::size_t> (LearningCurve::bin_of (2147483647) + 1));
    EXPECT_LE (bins.size(), static_cast<std::size_t> (7 * perDecade + 1));

    // Contiguous, each bin's epochs within its edges, a falling error's bounds at its ends.
    EXPECT_EQ (bins.front().first_epoch, 1);
    EXPECT_EQ (bins.back().last_epoch, epochs);

    for (std::size_t i = 0; i < bins.size(); ++i)
    {
        const auto& bin = bins[i];
        const auto index = LearningCurve::bin_of (bin.first_epoch);
        ASSERT_EQ (LearningCurve::bin_of (bin.last_epoch), index) << "bin " << i;

        if (i + 1 < bins.size())
        {
            ASSERT_EQ (bins[i + 1].first_epoch, bin.last_epoch + 1) << "bin " << i;
        }

        ASSERT_EQ (bin.highest, 1.0 / static_cast<double> (bin.first_epoch)) << "bin " << i;
        ASSERT_EQ (bin.lowest, 1.0 / static_cast<double> (bin.last_epoch)) << "bin " << i;
    }
}
