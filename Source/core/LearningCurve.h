// A network's learning curve: the mean error of every epoch it was trained,
// against the count of epochs, in memory that stays bounded however long it
// trains. Plain C++; the trainer screen records one, the curve view draws it.
//
// The curve is meant to be drawn on a logarithmic scale of epochs, where the
// first ten epochs take as much room as the ten millionth to the hundred
// millionth. So the epochs are kept in bins of equal width on that scale,
// `bins_per_decade` to a decade: every epoch up to about the hundredth has a
// bin of its own, and a later bin keeps the first, the lowest, the highest
// and the last error of the many epochs it holds. A bin is narrower than a
// pixel of a decade drawn `bins_per_decade` pixels wide.

#pragma once

#include <cstdint>
#include <vector>

class LearningCurve
{
public:
    // Bins to a decade of epochs.
    static constexpr int bins_per_decade = 240;

    // The epochs of one bin, each numbered from 1, the first epoch trained.
    struct Bin
    {
        std::int64_t first_epoch;   // the bin's first epoch recorded
        std::int64_t last_epoch;    // its last one, first_epoch when it holds one epoch
        double first;               // the mean error of first_epoch
        double lowest;              // the smallest mean error of its epochs
        double highest;             // the largest
        double last;                // the mean error of last_epoch
    };

    LearningCurve();

    // Records the next epoch's mean error. Costs a comparison and a few
    // stores per epoch, and an allocation only when a bin opens past the
    // memory reserved (past ten thousand million epochs).
    void add (double mean_error)
    {
        ++epochs;

        if (epochs >= next_bin_start)
        {
            open_bin (mean_error);
            return;
        }

        auto& bin = bins.back();
        bin.last_epoch = epochs;
        bin.last = mean_error;

        if (mean_error < bin.lowest)
            bin.lowest = mean_error;

        if (mean_error > bin.highest)
            bin.highest = mean_error;
    }

    // The epochs recorded so far.
    std::int64_t epoch_count() const                { return epochs; }

    // The bins in increasing order of epochs, none empty: the first holds epoch 1.
    const std::vector<Bin>& recorded() const        { return bins; }

    // The mean error of the last epoch recorded; not defined while none is.
    double last_error() const                       { return bins.back().last; }

    // The bin an epoch of `epoch` (1 or more) belongs in:
    // floor (bins_per_decade * log10 (epoch)), computed without rounding
    // errors at the bins' edges.
    static int bin_of (std::int64_t epoch);

    // The first epoch of bin `bin`: the smallest epoch that bin_of puts in it
    // or a later bin.
    static std::int64_t first_epoch_of_bin (int bin);

private:
    void open_bin (double mean_error);

    std::vector<Bin> bins;              // reserved for ten decades at construction
    std::int64_t epochs = 0;            // epochs recorded
    std::int64_t next_bin_start = 1;    // first epoch past the last bin
};
