#include "MLP.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <utility>

double weight_from_rand (int r, int rand_max)
{
    return (2.0 * r) / rand_max - 1.0;
}

double frand()
{
    return weight_from_rand (std::rand());
}

//==============================================================================
Perceptron::Perceptron (int inputs, double bias_input)
    : weights (static_cast<std::size_t> (inputs) + 1), bias (bias_input)
{
    assert (inputs >= 0);

    for (auto& weight : weights)
        weight = frand();
}

double Perceptron::run (std::vector<double> inputs) const
{
    // The sum runs over the inputs and then the bias, exactly as over the inputs
    // with the bias appended, so the copy needs no extra element.
    assert (inputs.size() + 1 == weights.size());
    return sigmoid (weighted_sum (inputs.data()));
}

double Perceptron::sigmoid (double x)
{
    return 1.0 / (1.0 + std::exp (-x));
}

void Perceptron::set_weights (std::vector<double> new_weights)
{
    weights = std::move (new_weights);
}

//==============================================================================
namespace
{
    // The weighted sums of N neighbouring neurons, side by side: the sums do not
    // depend on each other, so their additions overlap instead of each waiting on
    // the one before. Each still runs from 0.0 over the inputs in order with the
    // neuron's bias term last, exactly as Perceptron::weighted_sum() adds it up.
    template <std::size_t N>
    void weighted_sums (const Perceptron* block, const double* inputs, std::size_t input_count, double* sums)
    {
        const double* weights[N];
        double sum[N];

        for (std::size_t n = 0; n < N; ++n)
        {
            weights[n] = block[n].weights.data();
            sum[n] = 0.0;
        }

        for (std::size_t k = 0; k < input_count; ++k)
            for (std::size_t n = 0; n < N; ++n)
                sum[n] = sum[n] + inputs[k] * weights[n][k];

        for (std::size_t n = 0; n < N; ++n)
            sums[n] = sum[n] + block[n].bias * weights[n][input_count];
    }
}

//==============================================================================
MultiLayerPerceptron::MultiLayerPerceptron (std::vector<int> layer_sizes, double bias_input, double learning_rate)
    : layers (std::move (layer_sizes)), bias (bias_input), eta (learning_rate)
{
    assert (! layers.empty());

    for (std::size_t i = 0; i < layers.size(); ++i)
    {
        assert (layers[i] > 0);
        const auto size = static_cast<std::size_t> (layers[i]);

        values.emplace_back (size, 0.0);
        deltas.emplace_back (size, 0.0);
        neurons.emplace_back();

        if (i > 0)
        {
            neurons[i].reserve (size);

            for (std::size_t j = 0; j < size; ++j)
                neurons[i].push_back (Perceptron (layers[i - 1], bias));
        }
    }
}

const std::vector<double>& MultiLayerPerceptron::forward (const double* input)
{
    values[0].assign (input, input + layers[0]);

    for (std::size_t i = 1; i < layers.size(); ++i)
    {
        const auto* previous = values[i - 1].data();
        const auto input_count = values[i - 1].size();
        const auto& layer_neurons = neurons[i];
        auto* layer = values[i].data();
        const auto size = values[i].size();
        std::size_t j = 0;

        // Four neurons at a time while there are four, then two, then one.
        for (; j + 4 <= size; j += 4)
            weighted_sums<4> (&layer_neurons[j], previous, input_count, layer + j);

        if (j + 2 <= size)
        {
            weighted_sums<2> (&layer_neurons[j], previous, input_count, layer + j);
            j += 2;
        }

        if (j < size)
            layer[j] = layer_neurons[j].weighted_sum (previous);

        // All the sums first, then the sigmoids: the exp calls do not wait on
        // each other, and each value is the same as neuron by neuron.
        for (std::size_t n = 0; n < size; ++n)
            layer[n] = Perceptron::sigmoid (layer[n]);
    }

    return values.back();
}

std::vector<double> MultiLayerPerceptron::run (std::vector<double> input)
{
    assert (input.size() == static_cast<std::size_t> (layers[0]));
    return forward (input.data());
}

double MultiLayerPerceptron::train (const double* input, const double* target)
{
    const auto last = layers.size() - 1;
    const auto& output = forward (input);

    // Output error terms; the error target - output itself is needed only here.
    double squared_error_sum = 0.0;

    for (std::size_t i = 0; i < output.size(); ++i)
    {
        const auto error = target[i] - output[i];
        squared_error_sum = error * error + squared_error_sum;
        deltas[last][i] = (output[i] * (1 - output[i])) * error;
    }

    const auto mean_squared_error = squared_error_sum / static_cast<double> (layers[last]);

    // Back from the output layer: one pass over layer i's weights adds up the
    // error sums of layer i - 1, each weight read as it was before this step,
    // and then moves that weight. Each sum runs from 0.0 over layer i's neurons
    // in order, as neuron by neuron; deltas[i - 1] holds it until it is scaled.
    for (auto i = last; i > 1; --i)
    {
        const auto* inputs = values[i - 1].data();
        const auto input_count = values[i - 1].size();
        auto* sums = deltas[i - 1].data();

        for (std::size_t h = 0; h < input_count; ++h)
            sums[h] = 0.0;

        for (std::size_t k = 0; k < neurons[i].size(); ++k)
        {
            const auto delta = deltas[i][k];
            const auto step = eta * delta;
            auto* weights = neurons[i][k].weights.data();

            for (std::size_t h = 0; h < input_count; ++h)
            {
                sums[h] = sums[h] + weights[h] * delta;
                weights[h] = step * inputs[h] + weights[h];
            }

            weights[input_count] = step * bias + weights[input_count];
        }

        for (std::size_t h = 0; h < input_count; ++h)
            sums[h] = (inputs[h] * (1 - inputs[h])) * sums[h];
    }

    // The first layer's weights, once its error terms are known (a network of an
    // input layer alone has none).
    if (last > 0)
    {
        const auto* inputs = values[0].data();
        const auto input_count = values[0].size();

        for (std::size_t j = 0; j < neurons[1].size(); ++j)
        {
            const auto step = eta * deltas[1][j];
            auto* weights = neurons[1][j].weights.data();

            for (std::size_t k = 0; k < input_count; ++k)
                weights[k] = step * inputs[k] + weights[k];

            weights[input_count] = step * bias + weights[input_count];
        }
    }

    return mean_squared_error;
}

double MultiLayerPerceptron::bp (std::vector<double> input, std::vector<double> target)
{
    assert (input.size() == static_cast<std::size_t> (layers.front()));
    assert (target.size() == static_cast<std::size_t> (layers.back()));
    return train (input.data(), target.data());
}

void MultiLayerPerceptron::set_weights (std::vector<std::vector<std::vector<double>>> weight_set)
{
    assert (weight_set.size() < layers.size());

    for (std::size_t l = 0; l < weight_set.size(); ++l)
    {
        assert (weight_set[l].size() <= neurons[l + 1].size());

        for (std::size_t n = 0; n < weight_set[l].size(); ++n)
            neurons[l + 1][n].set_weights (std::move (weight_set[l][n]));
    }
}

void MultiLayerPerceptron::print_weights() const
{
    std::cout << std::endl;

    for (std::size_t i = 1; i < neurons.size(); ++i)
    {
        for (std::size_t j = 0; j < neurons[i].size(); ++j)
        {
            std::cout << "Layer " << i + 1 << " Neuron " << j << ": ";

            for (auto weight : neurons[i][j].weights)
                std::cout << weight << "   ";

            std::cout << std::endl;
        }
    }

    std::cout << std::endl;
}
