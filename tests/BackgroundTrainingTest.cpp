// A training run on a thread of its own: the network it trains ends exactly as
// after the same epochs in one loop, whatever holds, stops and ends it midway.

#include "BackgroundTraining.h"
#include "MLP.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace
{
    // Three patterns of a small 4-3-2 network: what is learnt does not matter
    // here, only that every epoch changes every weight.
    const std::array<std::array<double, 4>, 3> inputs {{ { 1, 0, 1, 0 }, { 0, 1, 1, 1 }, { 1, 1, 0, 0 } }};
    const std::array<std::array<double, 2>, 3> targets {{ { 1, 0 }, { 0, 1 }, { 0.5, 0.5 } }};

    MultiLayerPerceptron makeNetwork()
    {
        std::srand (4711);
        return MultiLayerPerceptron ({ 4, 3, 2 }, 1.0, 0.5);
    }

    // One epoch as the screen trains one: every pattern in order, errors summed.
    double trainEpoch (MultiLayerPerceptron& network)
    {
        double error = 0.0;

        for (std::size_t p = 0; p < inputs.size(); ++p)
            error = error + network.train (inputs[p].data(), targets[p].data());

        return error;
    }

    // The same network after `epochs` epochs in one loop, and the last one's error.
    struct Replay
    {
        MultiLayerPerceptron network = makeNetwork();
        double lastError = 0.0;

        explicit Replay (int epochs)
        {
            for (int epoch = 0; epoch < epochs; ++epoch)
                lastError = trainEpoch (network);
        }
    };

    void expectSameWeights (const MultiLayerPerceptron& actual, const MultiLayerPerceptron& expected)
    {
        for (std::size_t layer = 1; layer < expected.neurons.size(); ++layer)
            for (std::size_t n = 0; n < expected.neurons[layer].size(); ++n)
                EXPECT_EQ (actual.neurons[layer][n].weights, expected.neurons[layer][n].weights)
                    << "layer " << layer << " neuron " << n;
    }

    void waitUntil (const std::function<bool()>& condition)
    {
        while (! condition())
            std::this_thread::yield();
    }
}

TEST (BackgroundTraining, TrainsTheEpochsAskedForExactlyAsOneLoop)
{
    for (int epochs : { 0, 1, 2, 5000 })
    {
        auto network = makeNetwork();
        BackgroundTraining run ([&network] { return trainEpoch (network); }, epochs);
        waitUntil ([&run] { return run.finished(); });

        const Replay replay (epochs);
        EXPECT_EQ (run.epochs_done(), epochs);
        EXPECT_EQ (run.last_error(), replay.lastError) << epochs << " epochs";
        expectSameWeights (network, replay.network);
    }
}

TEST (BackgroundTraining, AHoldKeepsTheNetworkBetweenTwoEpochsAndTheRunGoesOnAfterIt)
{
    // The run's epochs are told whether the network is held: an epoch that
    // starts or ends while it is held has shared it.
    auto network = makeNetwork();
    std::atomic<bool> held { false };
    std::atomic<int> sharedEpochs { 0 };

    BackgroundTraining run ([&] {
        const auto sharedBefore = held.load();
        const auto error = trainEpoch (network);

        if (sharedBefore || held.load())
            ++sharedEpochs;

        return error;
    }, INT_MAX);

    constexpr int holds = 300;
    int heldWhileRunning = 0;

    for (int i = 0; i < holds; ++i)
    {
        {
            const BackgroundTraining::Hold hold (run);
            held = true;
            const auto doneWhenHeld = run.epochs_done();

            // What the screen does while it holds the run: a recognition pass,
            // which writes the network's values as a training step does.
            network.run ({ 1, 1, 1, 1 });
            EXPECT_EQ (run.epochs_done(), doneWhenHeld) << "an epoch ended during a hold";
            held = false;
        }

        // Each hold comes while the run goes on, not once it has ended.
        if (! run.finished())
            ++heldWhileRunning;

        // The run goes on between holds: at least one epoch each time.
        const auto done = run.epochs_done();
        waitUntil ([&] { return run.epochs_done() > done; });
    }

    run.stop();
    EXPECT_EQ (sharedEpochs.load(), 0);
    EXPECT_EQ (heldWhileRunning, holds);

    // The recognition passes changed nothing that the epochs learn.
    const Replay replay (run.epochs_done());
    EXPECT_EQ (run.last_error(), replay.lastError);
    expectSameWeights (network, replay.network);
}

TEST (BackgroundTraining, StopEndsTheRunWhereItStandsWithTheLastEpochsError)
{
    auto network = makeNetwork();
    BackgroundTraining run ([&network] { return trainEpoch (network); }, INT_MAX);
    waitUntil ([&run] { return run.epochs_done() >= 1000; });

    run.stop();
    ASSERT_TRUE (run.finished());
    const auto trained = run.epochs_done();
    EXPECT_LT (trained, INT_MAX);

    const Replay replay (trained);
    EXPECT_EQ (run.last_error(), replay.lastError);
    expectSameWeights (network, replay.network);

    // Stopped is stopped: nothing trains on, and a second stop is harmless.
    run.stop();
    EXPECT_EQ (run.epochs_done(), trained);
    expectSameWeights (network, replay.network);
}

TEST (BackgroundTraining, EndingItMidwayWaitsForTheEpochUnderWay)
{
    // An epoch that takes a while and counts itself: once the run is gone,
    // nothing of it may still be running or start again.
    std::atomic<int> epochsStarted { 0 }, epochsEnded { 0 };

    {
        BackgroundTraining run ([&] {
            ++epochsStarted;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            ++epochsEnded;
            return 0.0;
        }, INT_MAX);

        waitUntil ([&] { return epochsStarted.load() >= 3; });
    }

    const auto ended = epochsEnded.load();
    EXPECT_EQ (epochsStarted.load(), ended);
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_EQ (epochsStarted.load(), ended) << "an epoch started after the run was ended";
}
