// A small multilayer perceptron of sigmoid neurons, trained by on-line
// back-propagation. Plain C++ with no framework: the three programs, the tests
// and the benchmarks all link it.
//
// Every sum is accumulated from 0.0 in increasing index order, the bias term
// last, so results are reproducible bit for bit: build with -ffp-contract=off.

#pragma once

#include <cstdlib>
#include <vector>

// One pseudo-random weight in [-1.0, 1.0], drawn with rand(). Never seeds.
double frand();

// The weight that frand() makes of one rand() result r in [0, rand_max], where
// rand_max is the largest value rand() returns (2147483647 with glibc, 32767 on
// Windows): r = 0 gives -1.0 and r = rand_max gives 1.0.
double weight_from_rand (int r, int rand_max = RAND_MAX);

class Perceptron
{
public:
    // Draws inputs + 1 weights with frand(), in index order, the bias weight last.
    Perceptron (int inputs, double bias);

    // The neuron's output for the given inputs (one per weight but the last).
    double run (std::vector<double> inputs) const;

    // The logistic function 1 / (1 + e^-x), unclamped: -1000 gives 0.0, 1000 gives 1.0.
    static double sigmoid (double x);

    // Replaces the weights; the new length sets the input count from then on.
    void set_weights (std::vector<double> new_weights);

    // The sum of inputs[k] * weights[k] over the inputs, then bias * the bias weight,
    // added in that order; inputs must hold weights.size() - 1 values.
    double weighted_sum (const double* inputs) const
    {
        const auto input_count = weights.size() - 1;
        double sum = 0.0;

        for (std::size_t k = 0; k < input_count; ++k)
            sum = sum + inputs[k] * weights[k];

        return sum + bias * weights[input_count];
    }

    // One weight per input in input order, then the bias weight: inputs + 1 entries.
    std::vector<double> weights;

    // The constant input that the last weight multiplies.
    double bias;
};

class MultiLayerPerceptron
{
public:
    // Builds the layers in order, each neuron drawing its weights as it is built:
    // layer 1 neuron 0 first, the last neuron of the last layer last.
    MultiLayerPerceptron (std::vector<int> layer_sizes, double bias_input, double learning_rate);

    // The output layer's values for the given layers[0] inputs.
    std::vector<double> run (std::vector<double> input);

    // weight_set[l][n] is the whole weight vector of neuron n of layer l + 1.
    void set_weights (std::vector<std::vector<std::vector<double>>> weight_set);

    // Writes every neuron's weights to standard output, one line per neuron.
    void print_weights() const;

    // One step of gradient descent on one example; returns the example's mean
    // squared error as it was before the weights changed.
    double bp (std::vector<double> input, std::vector<double> target);

    // The same forward pass as run(), without allocating: input holds layers[0]
    // values; the result is the output layer's entry of values.
    const std::vector<double>& forward (const double* input);

    // The same step as bp(), without allocating: input holds layers[0] values,
    // target layers.back() values.
    double train (const double* input, const double* target);

    // Values per layer, the input layer first: at least one entry, each positive.
    std::vector<int> layers;

    // The bias input every neuron is given, and the bias weights' input in training.
    double bias;

    // The learning rate of bp().
    double eta;

    // Per layer: entry 0 is empty, entry i holds layers[i] neurons of layers[i-1] + 1 weights.
    std::vector<std::vector<Perceptron>> neurons;

    // Per layer, layers[i] values from the last forward pass: entry 0 is its input.
    std::vector<std::vector<double>> values;

    // Per layer, layers[i] error terms of the last bp(); entry 0 is never written.
    std::vector<std::vector<double>> deltas;
};
