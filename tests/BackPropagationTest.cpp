/*
 * Checks one back-propagation step, and long runs of them, against expected results from two
 * sources. Small networks with hand-set weights are compared with sums worked out in the comments.
 * Larger ones start from seeded random weights and are compared with a simple second
 * implementation given the same examples. Both must agree exactly, so the order of operations
 * matters as much as the formulas. The random cases depend on calling std::srand just before a
 * network is built, because construction draws the weights. The last test asks only whether
 * training gives the right answers.
 */
#include "MLP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
    using Weights = std::vector<std::vector<std::vector<double>>>;

    // The outer list starts at the first layer after the input, so a 1-1 network takes one layer
    // holding one neuron with two weights: the input's, then the bias's. NaiveNetwork::w differs
    // by keeping an empty entry for layer 0.
    MultiLayerPerceptron networkWithWeights (std::vector<int> layers, Weights weights)
    {
        MultiLayerPerceptron net (std::move (layers), 1.0, 0.5);
        net.set_weights (std::move (weights));
        return net;
    }

    // Row d is the input for digit d. There is no bounds check in the helpers below, so a digit
    // must be 0 to 9.
    const double digitSegments[10][7] = {
        { 1, 1, 1, 1, 1, 1, 0 }, { 0, 1, 1, 0, 0, 0, 0 }, { 1, 1, 0, 1, 1, 0, 1 }, { 1, 1, 1, 1, 0, 0, 1 },
        { 0, 1, 1, 0, 0, 1, 1 }, { 1, 0, 1, 1, 0, 1, 1 }, { 1, 0, 1, 1, 1, 1, 1 }, { 1, 1, 1, 0, 0, 0, 0 },
        { 1, 1, 1, 1, 1, 1, 1 }, { 1, 1, 1, 1, 0, 1, 1 },
    };

    std::vector<double> digitInput (int digit)
    {
        return { std::begin (digitSegments[digit]), std::end (digitSegments[digit]) };
    }

    std::vector<double> oneHot (int digit)
    {
        // Parentheses matter here: braces would make a two-element vector holding 10 and 0.
        std::vector<double> target (10, 0.0);
        target[static_cast<std::size_t> (digit)] = 1.0;
        return target;
    }

    //==============================================================================
    // A deliberately naive network, written straight from the description of the
    // algorithm with fresh vectors everywhere, to hold the real one to the same
    // sums in the same order.
    struct NaiveNetwork
    {
        std::vector<int> layers;
        // These must equal the 1.0 and 0.5 passed to MultiLayerPerceptron, or the two networks
        // drift apart at the first step.
        double bias = 1.0, eta = 0.5;
        std::vector<std::vector<std::vector<double>>> w; // [layer][neuron][weight]
        std::vector<std::vector<double>> values, deltas;

        explicit NaiveNetwork (std::vector<int> sizes) : layers (sizes)
        {
            for (std::size_t i = 0; i < layers.size(); ++i)
            {
                values.push_back (std::vector<double> (static_cast<std::size_t> (layers[i]), 0.0));
                deltas.push_back (std::vector<double> (static_cast<std::size_t> (layers[i]), 0.0));
                // The input layer has no neurons to weigh, but its empty entry keeps w[i] lined up
                // with layers[i] and values[i].
                w.push_back ({});

                if (i > 0)
                    for (int j = 0; j < layers[i]; ++j)
                    {
                        std::vector<double> neuron;

                        // The bound is inclusive to give one extra weight for the bias: 7 inputs
                        // make 8 weights. Draws go layer by layer, neuron by neuron, weight by
                        // weight, and that order must match the real network's for equal seeds to
                        // give equal weights.
                        for (int k = 0; k <= layers[i - 1]; ++k)
                            neuron.push_back ((2.0 * std::rand()) / RAND_MAX - 1.0);

                        w[i].push_back (neuron);
                    }
            }
        }

        // x is taken by value so that adding the bias does not lengthen the stored values of the
        // previous layer.
        static double neuronRun (std::vector<double> x, const std::vector<double>& weights, double b)
        {
            x.push_back (b);
            double s = 0.0;

            // Floating-point addition is not associative, so summing from the first input to the
            // bias last is part of what is compared.
            for (std::size_t k = 0; k < x.size(); ++k)
                s = s + x[k] * weights[k];

            return 1.0 / (1.0 + std::exp (-s));
        }

        std::vector<double> run (std::vector<double> x)
        {
            values[0] = x;

            // Layers go in ascending order because each reads the finished outputs of the one
            // before.
            for (std::size_t i = 1; i < layers.size(); ++i)
                for (std::size_t j = 0; j < w[i].size(); ++j)
                    values[i][j] = neuronRun (values[i - 1], w[i][j], bias);

            return values.back();
        }

        double bp (std::vector<double> x, std::vector<double> y)
        {
            // Besides returning the outputs, run fills values, which the hidden deltas and the
            // weight updates below read.
            auto o = run (x);
            std::vector<double> e;
            double s = 0.0;

            for (std::size_t i = 0; i < y.size(); ++i)
            {
                e.push_back (y[i] - o[i]);
                s = e[i] * e[i] + s;
            }

            const auto L = layers.size();
            const auto m = s / layers[L - 1];

            for (std::size_t i = 0; i < o.size(); ++i)
                deltas[L - 1][i] = (o[i] * (1 - o[i])) * e[i];

            // Goes backwards because a layer's deltas need those of the layer after it. With two
            // layers it starts at 0 and the body is skipped.
            for (auto i = static_cast<int> (L) - 2; i >= 1; --i)
            {
                const auto li = static_cast<std::size_t> (i);

                for (std::size_t h = 0; h < values[li].size(); ++h)
                {
                    double f = 0.0;

                    // Gathers the weights leading out of neuron h. The next layer's bias weights
                    // sit one past the last h, so they pass no error back.
                    for (std::size_t k = 0; k < w[li + 1].size(); ++k)
                        f = f + w[li + 1][k][h] * deltas[li + 1][k];

                    deltas[li][h] = (values[li][h] * (1 - values[li][h])) * f;
                }
            }

            // Weights change only once all deltas are known; updating earlier would feed new
            // weights into the hidden errors.
            for (std::size_t i = 1; i < L; ++i)
                for (std::size_t j = 0; j < w[i].size(); ++j)
                    for (std::size_t k = 0; k < w[i][j].size(); ++k)
                    {
                        // The last weight has no matching input and takes the bias: with 7 inputs,
                        // k = 7.
                        const auto input = k < values[i - 1].size() ? values[i - 1][k] : bias;
                        // The grouping is deliberate: eta times delta first, then the input.
                        // Another grouping can round differently and fail the bit comparison.
                        w[i][j][k] = (eta * deltas[i][j]) * input + w[i][j][k];
                    }

            return m;
        }
    };

    bool sameBits (double a, double b)
    {
        // Stricter than ==, which treats 0.0 and -0.0 as equal, and unlike it accepts two NaNs
        // with the same bits.
        return std::memcmp (&a, &b, sizeof (double)) == 0;
    }
}

TEST (BackPropagation, OneNeuronWorkedExamples)
{
    struct Case
    {
        double target, error, delta, weight, outputAfter;
    };

    const Case cases[] = {
        // output 0.5; error (1 - 0.5)^2 / 1 = 0.25; delta 0.5 * 0.5 * 0.5 = 0.125;
        // each weight 0.5 * 0.125 * 1 + 0 = 0.0625; then sigmoid (0.0625 + 0.0625).
        { 1.0, 0.25, 0.125, 0.0625, 0.5312093733737563 },
        // target equals the output: nothing to learn.
        { 0.5, 0.0, 0.0, 0.0, 0.5 },
    };

    for (const auto& c : cases)
    {
        auto net = networkWithWeights ({ 1, 1 }, { { { 0.0, 0.0 } } });
        const std::vector<double> input { 1.0 }, target { c.target };
        auto inputArgument = input, targetArgument = target;

        EXPECT_EQ (net.bp (inputArgument, targetArgument), c.error);
        EXPECT_EQ (net.deltas[1][0], c.delta);
        EXPECT_EQ (net.neurons[1][0].weights, (std::vector<double> { c.weight, c.weight }));
        EXPECT_EQ (net.run ({ 1.0 }), (std::vector<double> { c.outputAfter }));
        // Named vectors were passed so that this can show bp leaves the caller's data alone.
        EXPECT_EQ (inputArgument, input);
        EXPECT_EQ (targetArgument, target);
    }
}

TEST (BackPropagation, HiddenErrorUsesTheWeightsFromBeforeTheStep)
{
    // 1-1-1: hidden 0.5; output sigmoid (0.5 * 1 + 1 * 0) = 0.6224593312018546.
    auto net = networkWithWeights ({ 1, 1, 1 }, { { { 0.0, 0.0 } }, { { 1.0, 0.0 } } });

    EXPECT_EQ (net.bp ({ 1.0 }, { 1.0 }), 0.1425369565965509);
    EXPECT_EQ (net.values[1][0], 0.5);
    EXPECT_EQ (net.values[2][0], 0.6224593312018546);
    EXPECT_EQ (net.deltas[2][0], 0.08872345867463687);
    // 0.5 * 0.5 * (old weight 1 * 0.08872345867463687)
    EXPECT_EQ (net.deltas[1][0], 0.022180864668659216);
    // 0.5 * 0.022180864668659216 * 1 for both, since input and bias are both 1.
    EXPECT_EQ (net.neurons[1][0].weights, (std::vector<double> { 0.011090432334329608, 0.011090432334329608 }));
    // The first weight's input is the hidden output: 1 + 0.5 * 0.08872345867463687 * 0.5. The bias
    // weight sees 1, so it moves twice as far.
    EXPECT_EQ (net.neurons[2][0].weights, (std::vector<double> { 1.0221808646686592, 0.04436172933731843 }));
}

TEST (BackPropagation, ReturnsTheErrorBeforeTheUpdate)
{
    auto net = networkWithWeights ({ 1, 1 }, { { { 0.0, 0.0 } } });

    const auto before = net.bp ({ 1.0 }, { 1.0 });
    const auto after = net.bp ({ 1.0 }, { 1.0 });

    EXPECT_EQ (before, 0.25);
    // (1 - 0.5312093733737563)^2, the error of the once-updated network
    EXPECT_EQ (after, (1 - 0.5312093733737563) * (1 - 0.5312093733737563));
}

TEST (BackPropagation, UpdatesBothLayersOfASevenSevenTenNetwork)
{
    std::srand (17);
    MultiLayerPerceptron net ({ 7, 7, 10 }, 1.0, 0.5);
    // A copy, since bp changes the neurons in place.
    const auto before = net.neurons;

    net.bp (digitInput (3), oneHot (3));

    // Whole weight vectors are compared because single weights may stay put: digit 3 has two zero
    // inputs, and their weights in layer 1 get no change.
    for (std::size_t i = 1; i <= 2; ++i)
        for (std::size_t j = 0; j < net.neurons[i].size(); ++j)
            EXPECT_NE (net.neurons[i][j].weights, before[i][j].weights) << "layer " << i << " neuron " << j;

    EXPECT_EQ (net.deltas[0], std::vector<double> (7, 0.0));
}

TEST (BackPropagation, MatchesANaiveReadingBitForBit)
{
    // The programs' three shapes, and deeper or odd ones where the order of the
    // hidden error sums and of the weight updates across layers shows.
    const std::vector<int> shapes[] = {
        { 7, 7, 10 }, { 7, 7, 7 }, { 7, 7, 1 }, { 7, 5, 4, 3 }, { 3, 6, 6, 6, 2 }, { 2, 1 },
    };

    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (testing::PrintToString (shape));
        const auto inputs = static_cast<std::size_t> (shape.front());
        const auto outputs = static_cast<std::size_t> (shape.back());

        // Same seed, same draws: both networks start from the same weights.
        std::srand (20261216);
        MultiLayerPerceptron net (shape, 1.0, 0.5);
        // Seeding again rewinds the sequence that building the first network used up.
        std::srand (20261216);
        NaiveNetwork naive (shape);

        // Digit patterns cut or repeated to the input size, one-hot targets folded
        // onto the output size.
        auto example = [&] (std::size_t digit)
        {
            std::vector<double> input, target (outputs, 0.0);

            for (std::size_t k = 0; k < inputs; ++k)
                input.push_back (digitSegments[digit][k % 7]);

            // With 3 outputs digit 7 sets output 1; with a single output every digit has target 1.
            target[digit % outputs] = 1.0;
            return std::make_pair (input, target);
        };

        for (int epoch = 0; epoch < 200; ++epoch)
            for (std::size_t digit = 0; digit < 10; ++digit)
            {
                const auto [input, target] = example (digit);
                const auto error = net.bp (input, target);
                const auto naiveError = naive.bp (input, target);
                // Checking after each of the 2000 steps stops at the first difference, before it
                // spreads through later weights.
                ASSERT_TRUE (sameBits (error, naiveError)) << "epoch " << epoch << " digit " << digit;
            }

        for (std::size_t i = 1; i < shape.size(); ++i)
            for (std::size_t j = 0; j < net.neurons[i].size(); ++j)
            {
                ASSERT_TRUE (sameBits (net.deltas[i][j], naive.deltas[i][j])) << "layer " << i << " neuron " << j;

                for (std::size_t k = 0; k < net.neurons[i][j].weights.size(); ++k)
                    ASSERT_TRUE (sameBits (net.neurons[i][j].weights[k], naive.w[i][j][k]))
                        << "layer " << i << " neuron " << j << " weight " << k;
            }

        for (std::size_t digit = 0; digit < 10; ++digit)
        {
            const auto input = example (digit).first;
            const auto out = net.run (input);
            const auto naiveOut = naive.run (input);

            for (std::size_t k = 0; k < out.size(); ++k)
                ASSERT_TRUE (sameBits (out[k], naiveOut[k]));
        }
    }
}

TEST (BackPropagation, TrainedSevenSevenTenRecognisesEveryDigit)
{
    std::srand (1234);
    MultiLayerPerceptron net ({ 7, 7, 10 }, 1.0, 0.5);

    for (int epoch = 0; epoch < 3000; ++epoch)
        for (int digit = 0; digit < 10; ++digit)
            net.bp (digitInput (digit), oneHot (digit));

    for (int digit = 0; digit < 10; ++digit)
    {
        const auto out = net.run (digitInput (digit));
        // The index of the largest output is the answer, so the right digit must lead but need not
        // reach any set level.
        const auto best = std::max_element (out.begin(), out.end()) - out.begin();
        EXPECT_EQ (best, digit);
    }
}
