// The training loop runs tens of thousands of steps per click: a step must not
// touch the heap. This binary replaces the global operator new to count calls.

#include "MLP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace
{
    std::atomic<std::size_t> allocation_count { 0 };
}

void* operator new (std::size_t size)
{
    allocation_count.fetch_add (1, std::memory_order_relaxed);

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return ::operator new (size);
}

// These pair malloc with free themselves; optimising, GCC inlines them where
// memory is let go and takes the free for a mismatch with new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void operator delete (void* p) noexcept                 { std::free (p); }
void operator delete[] (void* p) noexcept               { std::free (p); }
void operator delete (void* p, std::size_t) noexcept    { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept  { std::free (p); }

namespace
{
    template <typename Call>
    std::size_t allocations_during (Call&& call)
    {
        const auto before = allocation_count.load();
        call();
        return allocation_count.load() - before;
    }

    // The three programs' shapes, and one with two hidden layers.
    const std::vector<std::vector<int>> shapes { { 7, 7, 10 }, { 7, 7, 7 }, { 7, 7, 1 }, { 3, 5, 4, 2 } };

    std::string name_of (const std::vector<int>& shape)
    {
        std::string name;

        for (auto size : shape)
            name += (name.empty() ? "" : "-") + std::to_string (size);

        return name;
    }

    std::vector<double> pattern (int size, double start)
    {
        std::vector<double> values;

        for (int k = 0; k < size; ++k)
            values.push_back (start + 0.125 * k);

        return values;
    }
}

TEST (Allocation, TrainAndForwardNeverAllocate)
{
    for (const auto& shape : shapes)
    {
        std::srand (5);
        MultiLayerPerceptron net (shape, 1.0, 0.5);
        const auto input = pattern (shape.front(), 0.0);
        const auto target = pattern (shape.back(), 0.25);

        // From the very first step: nothing may be set up lazily.
        const auto training = allocations_during ([&]
        {
            for (int step = 0; step < 30; ++step)
                net.train (input.data(), target.data());
        });

        const auto answering = allocations_during ([&]
        {
            for (int step = 0; step < 30; ++step)
                net.forward (input.data());
        });

        EXPECT_EQ (training, 0u) << name_of (shape);
        EXPECT_EQ (answering, 0u) << name_of (shape);
    }
}

TEST (Allocation, ByValueCallsAllocateOnlyWhatTheirInterfaceTakesOrGives)
{
    using Call = void (*) (MultiLayerPerceptron&, std::vector<double>& input, std::vector<double>& target);

    struct Case { const char* what; Call call; std::size_t expected; };

    // The copies count too: they show that the counter sees the network's own
    // calls, so the zeros above are not for want of looking.
    const Case cases[] = {
        { "bp, arguments moved in",
          [] (MultiLayerPerceptron& net, std::vector<double>& input, std::vector<double>& target)
          { net.bp (std::move (input), std::move (target)); }, 0 },
        { "bp, arguments copied",
          [] (MultiLayerPerceptron& net, std::vector<double>& input, std::vector<double>& target)
          { net.bp (input, target); }, 2 },
        { "run, argument moved in (the result is new)",
          [] (MultiLayerPerceptron& net, std::vector<double>& input, std::vector<double>&)
          { net.run (std::move (input)); }, 1 },
        { "run, argument copied",
          [] (MultiLayerPerceptron& net, std::vector<double>& input, std::vector<double>&)
          { net.run (input); }, 2 },
    };

    for (const auto& shape : shapes)
    {
        std::srand (5);
        MultiLayerPerceptron net (shape, 1.0, 0.5);

        for (const auto& c : cases)
        {
            auto input = pattern (shape.front(), 0.0);
            auto target = pattern (shape.back(), 0.25);

            EXPECT_EQ (allocations_during ([&] { c.call (net, input, target); }), c.expected)
                << name_of (shape) << ": " << c.what;
        }
    }
}
