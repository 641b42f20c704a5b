/*
 * Checks a small neural network against exact numbers: how rand() results become weights, how a
 * neuron and a network answer, how weights are replaced and printed, and what a snapshot copies.
 * Tests of the drawing record a seed's results, seed again and let construction draw the same
 * ones, so the order and number of draws are checked too. Tests of worked answers and of the
 * dump's exact text set the weights by hand. The generator and std::cout belong to the whole
 * process, so a test that compares draws seeds first, and redirected output is put back when its
 * scope ends.
 */
#include "MLP.h"
#include "NetworkSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace
{
    // Captures what the code under test writes to std::cout.
    class CoutCapture
    {
    public:
        CoutCapture()  : previous (std::cout.rdbuf (captured.rdbuf())) {}
        // Runs before the members are destroyed, so std::cout is never left writing to a buffer
        // that is gone.
        ~CoutCapture() { std::cout.rdbuf (previous); }
        std::string text() const { return captured.str(); }

    private:
        // Must stay declared before previous: members are initialised in this order, and the
        // initialiser of previous already uses this stream's buffer.
        std::ostringstream captured;
        std::streambuf* previous;
    };

    // The next COUNT results of rand() after srand (seed), with the generator
    // seeded again so that the code under test draws the same ones.
    std::vector<int> replayDraws (unsigned int seed, int count)
    {
        std::srand (seed);
        std::vector<int> draws;

        for (int i = 0; i < count; ++i)
            draws.push_back (std::rand());

        std::srand (seed);
        return draws;
    }

    // Construction draws random weights first, which set_weights then replaces. The outer index of
    // the weights starts at the first layer after the inputs, and a neuron's last weight is the
    // one for the bias.
    MultiLayerPerceptron networkWithWeights (std::vector<int> layers,
                                             std::vector<std::vector<std::vector<double>>> weights)
    {
        MultiLayerPerceptron net (std::move (layers), 1.0, 0.5);
        net.set_weights (std::move (weights));
        return net;
    }
}

TEST (Frand, MapsRandResultsOntoMinusOneToOne)
{
    struct Case { int r, randMax; double expected; };

    // Both largest values are odd, so no result lands on exactly 0: with 32767, the step just
    // above the middle is 2 * 16384 / 32767 - 1 = 1 / 32767.
    const Case cases[] = {
        // glibc's rand() goes up to 2^31 - 1.
        { 0,          2147483647, -1.0 },
        // 2^31 / (2^31 - 1) rounds to 1 + 2^-31 + 2^-62 ...; minus 1 leaves 4.656612873077393e-10.
        { 1073741824, 2147483647, 4.656612873077393e-10 },
        { 2147483647, 2147483647, 1.0 },
        // Windows' rand() goes up to 2^15 - 1.
        { 0,          32767,      -1.0 },
        // 2^15 / (2^15 - 1) rounds to the double nearest 1 + 2^-15 + 2^-30 ...; minus 1
        // leaves 3.0518509475996325e-05.
        { 16384,      32767,      3.0518509475996325e-05 },
        { 32767,      32767,      1.0 },
    };

    // Compared exactly, with no tolerance, so a rewritten formula that rounds differently fails
    // here.
    for (const auto& c : cases)
        EXPECT_EQ (weight_from_rand (c.r, c.randMax), c.expected) << "r = " << c.r << " of " << c.randMax;
}

TEST (Frand, SpreadsOverTheWholeRangeWithThisPlatformsRand)
{
    // rand() here returns at most RAND_MAX; a weight made with another platform's
    // largest value would crowd at one end (or leave the range).
    EXPECT_EQ (weight_from_rand (0), -1.0);
    EXPECT_EQ (weight_from_rand (RAND_MAX), 1.0);

    std::srand (2);
    // Each starts at the opposite end of the range, so the draws themselves decide both.
    double lowest = 1.0, highest = -1.0;

    for (int i = 0; i < 1000; ++i)
    {
        const auto w = frand();
        lowest = std::min (lowest, w);
        highest = std::max (highest, w);
    }

    // A thousand uniform draws all above -0.9 (or all below 0.9) happen with
    // probability 0.95^1000, about 5e-23.
    EXPECT_LT (lowest, -0.9);
    EXPECT_GT (highest, 0.9);
    // The ends belong to the range, since 0 and RAND_MAX map exactly onto them.
    EXPECT_GE (lowest, -1.0);
    EXPECT_LE (highest, 1.0);
}

TEST (Frand, DrawsOneRandResultPerCall)
{
    // Nothing may call rand() between this line and the code under test, or the recorded draws no
    // longer line up.
    const auto draws = replayDraws (7, 2);

    EXPECT_EQ (frand(), weight_from_rand (draws[0]));
    EXPECT_EQ (frand(), weight_from_rand (draws[1]));
}

TEST (Perceptron, SigmoidAtTheExtremesAndTheMiddle)
{
    EXPECT_EQ (Perceptron::sigmoid (0.0), 0.5);
    EXPECT_EQ (Perceptron::sigmoid (-1000.0), 0.0); // exp (1000) overflows to infinity
    // exp (-1000) underflows to 0, which leaves exactly 1 / 1.
    EXPECT_EQ (Perceptron::sigmoid (1000.0), 1.0);
}

TEST (Perceptron, DrawsInputsPlusOneWeightsInIndexOrder)
{
    // Eight draws for the weights, seven inputs and the bias, and a ninth to show where the
    // generator stands afterwards.
    const auto draws = replayDraws (11, 9);
    const Perceptron neuron (7, 1.0);

    ASSERT_EQ (neuron.weights.size(), 8u);

    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_EQ (neuron.weights[k], weight_from_rand (draws[k]));

    EXPECT_EQ (std::rand(), draws[8]) << "the neuron drew more or fewer than 8 numbers";
}

TEST (Perceptron, RunsWorkedExamples)
{
    struct Case { std::vector<double> inputs; std::vector<double> weights; double expected; };

    const Case cases[] = {
        // 1 * 0.5 + 0 * -0.25 + bias 1 * 1.0 = 1.5; 1 / (1 + e^-1.5)
        { { 1.0, 0.0 }, { 0.5, -0.25, 1.0 }, 0.8175744761936437 },
        // all weights 0: sigmoid (0) whatever the inputs
        { { 0.3, -7.0 }, { 0.0, 0.0, 0.0 }, 0.5 },
        { { 1.0, 1.0 }, { 0.0, 0.0, 0.0 }, 0.5 },
    };

    for (const auto& c : cases)
    {
        Perceptron neuron (2, 1.0);
        neuron.set_weights (c.weights);
        // A copy to hand over, so that a change made by run would show against the original.
        auto inputs = c.inputs;

        EXPECT_EQ (neuron.run (inputs), c.expected);
        EXPECT_EQ (inputs, c.inputs) << "run changed its argument";
    }
}

TEST (MultiLayerPerceptron, HasTheShapeOfItsLayerSizes)
{
    std::srand (3);
    MultiLayerPerceptron net ({ 7, 7, 10 }, 1.0, 0.5);

    ASSERT_EQ (net.neurons.size(), 3u);
    // The input layer has no neurons but keeps its empty entry, so that one layer index fits
    // neurons, values and deltas alike.
    EXPECT_EQ (net.neurons[0].size(), 0u);
    EXPECT_EQ (net.neurons[1].size(), 7u);
    EXPECT_EQ (net.neurons[2].size(), 10u);

    for (std::size_t i = 1; i < 3; ++i)
        for (const auto& neuron : net.neurons[i])
        {
            ASSERT_EQ (neuron.weights.size(), 8u);
            EXPECT_EQ (neuron.bias, 1.0);

            for (auto w : neuron.weights)
            {
                EXPECT_GE (w, -1.0);
                EXPECT_LE (w, 1.0);
            }
        }

    // Unlike neurons, values and deltas have a slot for each input as well.
    const std::vector<std::vector<double>> zeros { std::vector<double> (7), std::vector<double> (7), std::vector<double> (10) };
    EXPECT_EQ (net.values, zeros);
    EXPECT_EQ (net.deltas, zeros);
}

TEST (MultiLayerPerceptron, DrawsWeightsLayerByLayerNeuronByNeuron)
{
    // 7 * 8 weights in the hidden layer and 10 * 8 in the output layer make 136; the last draw
    // checks that construction stopped there. The hidden layer takes draws 0 to 55, the output
    // layer 56 to 135.
    const auto draws = replayDraws (42, 137);
    MultiLayerPerceptron net ({ 7, 7, 10 }, 1.0, 0.5);

    std::size_t next = 0;

    for (std::size_t i = 1; i < net.neurons.size(); ++i)
        for (const auto& neuron : net.neurons[i])
            for (auto w : neuron.weights)
                EXPECT_EQ (w, weight_from_rand (draws[next++]));

    EXPECT_EQ (next, 136u);
    EXPECT_EQ (std::rand(), draws[136]) << "construction drew more or fewer than 136 numbers";
}

TEST (MultiLayerPerceptron, RunRecordsEveryLayerAndChangesNoWeight)
{
    std::srand (5);
    MultiLayerPerceptron net ({ 7, 7, 10 }, 1.0, 0.5);
    const auto weightsBefore = net.neurons;
    const std::vector<double> input { 1.0, 0.5, 0.0, 0.25, 1.0, 0.0, 0.75 };
    auto argument = input;

    const auto first = net.run (argument);
    // The same input again: a pass that left anything behind to influence the next one would
    // answer differently.
    const auto second = net.run (argument);

    EXPECT_EQ (argument, input);
    EXPECT_EQ (net.values[0], input);
    ASSERT_EQ (first.size(), 10u);
    EXPECT_EQ (first, net.values[2]);
    EXPECT_EQ (first, second);

    for (std::size_t i = 1; i < net.neurons.size(); ++i)
        for (std::size_t j = 0; j < net.neurons[i].size(); ++j)
            EXPECT_EQ (net.neurons[i][j].weights, weightsBefore[i][j].weights);

    for (auto v : first)
    {
        // The bounds are inclusive because the sigmoid rounds to exactly 0 or 1 for large sums.
        EXPECT_GE (v, 0.0);
        EXPECT_LE (v, 1.0);
    }
}

TEST (NetworkSnapshot, CopiesTheWeightsAndTheValuesOfTheNetworksOwnPass)
{
    // Two inputs, two hidden neurons, one output, every weight set; worked by
    // hand: hidden 1 = sigmoid (1 - 0.5 + 0.5) = sigmoid (1), hidden 2 =
    // sigmoid (2 - 0.5) = sigmoid (1.5), output = sigmoid (s (1) - 2 s (1.5) + 0.25).
    std::srand (3);
    MultiLayerPerceptron net ({ 2, 2, 1 }, 1.0, 0.5);
    net.set_weights ({ { { 1.0, -1.0, 0.5 }, { 2.0, 0.0, -0.5 } }, { { 1.0, -2.0, 0.25 } } });
    const auto weightsBefore = net.neurons;

    const auto snapshot = NetworkSnapshot::of (net, { 1.0, 0.5 });
    // The formula is written out again here so that an error in the network's own sigmoid cannot
    // cancel itself out.
    const auto s = [] (double x) { return 1.0 / (1.0 + std::exp (-x)); };

    EXPECT_EQ (snapshot.layers, (std::vector<int> { 2, 2, 1 }));
    EXPECT_EQ (snapshot.bias, 1.0);
    EXPECT_EQ (snapshot.weights, (std::vector<std::vector<std::vector<double>>> { { { 1.0, -1.0, 0.5 }, { 2.0, 0.0, -0.5 } },
                                                                                  { { 1.0, -2.0, 0.25 } } }));
    // The accessor counts layers as the network does, with the inputs as layer 0, while the nested
    // vector starts one layer later: this is weights[1][0][2].
    EXPECT_EQ (snapshot.weight (2, 0, 2), 0.25) << "the output's bias weight";
    EXPECT_EQ (snapshot.values[0], (std::vector<double> { 1.0, 0.5 }));
    EXPECT_NEAR (snapshot.value (1, 0), s (1.0), 1e-15);
    EXPECT_NEAR (snapshot.value (1, 1), s (1.5), 1e-15);
    // In numbers: 0.7311 - 2 * 0.8176 + 0.25 is about -0.654, and its sigmoid about 0.342. The
    // tolerance allows for sums rounded in another order.
    EXPECT_NEAR (snapshot.value (2, 0), s (s (1.0) - 2.0 * s (1.5) + 0.25), 1e-15);
    EXPECT_EQ (snapshot.values.back(), net.run ({ 1.0, 0.5 })) << "the network's own pass, bit for bit";

    for (std::size_t i = 1; i < net.neurons.size(); ++i)
        for (std::size_t j = 0; j < net.neurons[i].size(); ++j)
            EXPECT_EQ (net.neurons[i][j].weights, weightsBefore[i][j].weights);
}

TEST (MultiLayerPerceptron, SetWeightsReplacesOnlyTheNeuronsItNames)
{
    std::srand (9);
    MultiLayerPerceptron net ({ 2, 2, 1 }, 1.0, 0.5);
    const auto outputWeights = net.neurons[2][0].weights;

    // One layer given for a network with two layers of neurons: the hidden layer is replaced and
    // the output neuron keeps what it drew.
    net.set_weights ({ { { 0.0, 0.0, 0.0 }, { 0.0, 0.0, 0.0 } } });

    EXPECT_EQ (net.neurons[1][0].weights, (std::vector<double> { 0.0, 0.0, 0.0 }));
    EXPECT_EQ (net.neurons[1][1].weights, (std::vector<double> { 0.0, 0.0, 0.0 }));
    EXPECT_EQ (net.neurons[2][0].weights, outputWeights);

    // With every weight 0 the output is sigmoid (0), so any input must give exactly 0.5.
    net.set_weights ({ { { 0.0, 0.0, 0.0 }, { 0.0, 0.0, 0.0 } }, { { 0.0, 0.0, 0.0 } } });

    for (const auto& input : { std::vector<double> { 0.0, 0.0 }, std::vector<double> { 1.0, 0.3 } })
        EXPECT_EQ (net.run (input), (std::vector<double> { 0.5 }));
}

TEST (MultiLayerPerceptron, PrintsTheWeightDump)
{
    auto net = networkWithWeights ({ 2, 1 }, { { { 0.5, -0.25, 1.0 } } });

    CoutCapture capture;
    net.print_weights();

    // The dump counts layers from 1 with the inputs as the first, so neurons[1] prints as layer 2,
    // while neurons count from 0.
    EXPECT_EQ (capture.text(), "\nLayer 2 Neuron 0: 0.5   -0.25   1   \n\n");
}

TEST (MultiLayerPerceptron, PrintsWeightsInShortestSixDigitForm)
{
    // A stream's default format keeps six significant digits and turns to an exponent below
    // 0.0001, so these two weights cover the rounding and the switch.
    auto net = networkWithWeights ({ 1, 1 }, { { { -0.123456789, 0.0000123 } } });

    CoutCapture capture;
    net.print_weights();

    EXPECT_EQ (capture.text(), "\nLayer 2 Neuron 0: -0.123457   1.23e-05   \n\n");
}

TEST (MultiLayerPerceptron, DumpsOneLinePerNeuron)
{
    std::srand (1);
    MultiLayerPerceptron net ({ 7, 7, 10 }, 1.0, 0.5);

    CoutCapture capture;
    net.print_weights();

    std::istringstream lines (capture.text());
    std::vector<std::string> dump;

    for (std::string line; std::getline (lines, line);)
        dump.push_back (line);

    // An empty line, 7 + 10 neuron lines and an empty line. The text's last newline ends that
    // empty line and does not begin another.
    ASSERT_EQ (dump.size(), 19u);
    EXPECT_EQ (dump.front(), "");
    EXPECT_EQ (dump.back(), "");

    for (int n = 0; n < 17; ++n)
    {
        const auto& line = dump[static_cast<std::size_t> (n) + 1];
        // The first seven lines are the hidden layer; from n = 7 on the neuron number starts again
        // at 0 in layer 3.
        const auto expectedStart = n < 7 ? "Layer 2 Neuron " + std::to_string (n) + ": "
                                         : "Layer 3 Neuron " + std::to_string (n - 7) + ": ";
        // Searching backwards from position 0 can match only at the start of the line, so 0 means
        // that the line begins with this text.
        EXPECT_EQ (line.rfind (expectedStart, 0), 0u) << line;

        // Eight weights, each followed by three spaces.
        std::istringstream weights (line.substr (expectedStart.size()));
        int count = 0;

        // Reading stops when only the trailing spaces are left, or at anything that is not a
        // number, which would leave the count short.
        for (double w; weights >> w;)
            ++count;

        EXPECT_EQ (count, 8) << line;
        EXPECT_EQ (line.substr (line.size() - 3), "   ") << line;
    }
}
