// The network each program is designed to train, written out once here so that
// the tests can build it themselves and hold the screen's network against it.

#pragma once

#include "DesignedDisplay.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

// Every program's network takes a bias input of 1.0 and learns at rate 0.5.
constexpr double designed_bias = 1.0;
constexpr double designed_learning_rate = 0.5;

struct DesignedNetwork
{
    std::string program;
    std::vector<int> layer_sizes;                  // seven segments in, one hidden layer of seven
    std::array<std::vector<double>, 10> targets;   // what each digit 0 to 9 is trained towards
};

// What Glimt_7to1 trains each digit 0 to 9 towards: the middle of its tenth of
// 0 to 1, written out (0.05 + 0.1 * d in doubles misses several by one bit).
inline constexpr std::array<double, 10> designed_tenth_middles { 0.05, 0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75, 0.85, 0.95 };

inline DesignedNetwork designed_network (const std::string& program)
{
    DesignedNetwork design { program, {}, {} };

    if (program == "Glimt_7to10")
    {
        // One score per digit: 1.0 for its own, 0.0 for the other nine.
        design.layer_sizes = { 7, 7, 10 };

        for (std::size_t digit = 0; digit < 10; ++digit)
        {
            design.targets[digit].assign (10, 0.0);
            design.targets[digit][digit] = 1.0;
        }
    }
    else if (program == "Glimt_7to7")
    {
        // The digit's own segments, reproduced.
        design.layer_sizes = { 7, 7, 7 };

        for (std::size_t digit = 0; digit < 10; ++digit)
            design.targets[digit] = designed_pattern (digit);
    }
    else if (program == "Glimt_7to1")
    {
        design.layer_sizes = { 7, 7, 1 };

        for (std::size_t digit = 0; digit < 10; ++digit)
            design.targets[digit] = { designed_tenth_middles[digit] };
    }
    else
    {
        throw std::invalid_argument ("no designed network for " + program);
    }

    return design;
}
