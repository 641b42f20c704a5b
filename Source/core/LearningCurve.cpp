#include "LearningCurve.h"

#include <cassert>
#include <cmath>
#include <limits>

LearningCurve::LearningCurve()
{
    // Ten decades: every run the screen can ask for, and five more such runs.
    bins.reserve (10 * bins_per_decade + 1);
}

std::int64_t LearningCurve::first_epoch_of_bin (int bin)
{
    if (bin <= 0)
        return 1;

    const auto start = std::ceil (std::pow (10.0L, static_cast<long double> (bin) / bins_per_decade));
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    return start >= static_cast<long double> (largest) ? largest : static_cast<std::int64_t> (start);
}

int LearningCurve::bin_of (std::int64_t epoch)
{
    assert (epoch >= 1);

    // The logarithm gives the bin but for rounding at its edges, which the
    // bins' own first epochs settle: bin_of and first_epoch_of_bin always agree.
    auto bin = static_cast<int> (std::floor (bins_per_decade * std::log10 (static_cast<long double> (epoch))));

    while (bin > 0 && first_epoch_of_bin (bin) > epoch)
        --bin;

    while (first_epoch_of_bin (bin + 1) <= epoch)
        ++bin;

    return bin;
}

void LearningCurve::open_bin (double mean_error)
{
    next_bin_start = first_epoch_of_bin (bin_of (epochs) + 1);
    assert (next_bin_start > epochs);

    bins.push_back ({ epochs, epochs, mean_error, mean_error, mean_error, mean_error });
}
