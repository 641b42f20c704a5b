/*
 * Computes and trains a fully connected network of sigmoid neurons by backpropagation, one example
 * at a time. Layer 0 has values but no neurons; each neuron after it holds one weight per value of
 * the layer before, then one for the bias. forward fills values layer by layer, and train calls it
 * first, turns the output errors into deltas from the last layer back, then moves the weights.
 * These buffers belong to the network and are overwritten by the next run, so calls on one network
 * must not overlap.
 */
#include "MLP.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <utility>

// Maps 0 to -1 and 2147483647 to 1, evenly between them. The 2.0 makes the product a double, so
// doubling a large r cannot overflow an int.
double weight_from_rand (int r)
{
    return (2.0 * r) / 2147483647 - 1.0;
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

// Gives 0.5 at 0. Its slope is y * (1 - y) for a result y, which train uses instead of calling exp
// again.
double Perceptron::sigmoid (double x)
{
    return 1.0 / (1.0 + std::exp (-x));
}

// The new vector must hold one weight per input and then the bias's, since run and train index it
// by the layer's size.
void Perceptron::set_weights (std::vector<double> new_weights)
{
    weights = std::move (new_weights);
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
        // Layer 0 gets an empty entry too, so neurons, values and deltas share one index.
        neurons.emplace_back();

        if (i > 0)
        {
            neurons[i].reserve (size);

            for (std::size_t j = 0; j < size; ++j)
                neurons[i].push_back (Perceptron (layers[i - 1], bias));
        }
    }
}

// input must point to layers[0] numbers. The result refers to the last layer's values, which the
// next call overwrites.
const std::vector<double>& MultiLayerPerceptron::forward (const double* input)
{
    values[0].assign (input, input + layers[0]);

    for (std::size_t i = 1; i < layers.size(); ++i)
    {
        const auto* previous = values[i - 1].data();
        auto& layer = values[i];

        // All the sums first, then the sigmoids: the exp calls do not wait on
        // each other, and each value is the same as neuron by neuron.
        for (std::size_t j = 0; j < layer.size(); ++j)
            layer[j] = neurons[i][j].weighted_sum (previous);

        for (auto& value : layer)
            value = Perceptron::sigmoid (value);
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
        // The slope times the error: an output of 0.8 with a target of 1 gives 0.16 * 0.2 = 0.032.
        deltas[last][i] = (output[i] * (1 - output[i])) * error;
    }

    const auto mean_squared_error = squared_error_sum / static_cast<double> (layers[last]);

    // Hidden error terms, from the last hidden layer back, with the weights as they
    // were before this step.
    for (auto i = last; i-- > 1;)
    {
        for (std::size_t h = 0; h < values[i].size(); ++h)
        {
            double sum = 0.0;

            // Neuron h of layer i feeds weight h of every neuron in layer i + 1.
            for (std::size_t k = 0; k < neurons[i + 1].size(); ++k)
                sum = sum + neurons[i + 1][k].weights[h] * deltas[i + 1][k];

            const auto value = values[i][h];
            deltas[i][h] = (value * (1 - value)) * sum;
        }
    }

    // Every weight moves only once every error term is known.
    for (std::size_t i = 1; i <= last; ++i)
    {
        const auto* inputs = values[i - 1].data();
        const auto input_count = values[i - 1].size();

        for (std::size_t j = 0; j < neurons[i].size(); ++j)
        {
            const auto step = eta * deltas[i][j];
            auto* weights = neurons[i][j].weights.data();

            for (std::size_t k = 0; k < input_count; ++k)
                weights[k] = step * inputs[k] + weights[k];

            // The bias's weight sits behind those of the inputs, at index input_count.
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

// Entry l goes to layer l + 1, as layer 0 has no weights. Layers and neurons beyond the set keep
// theirs.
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
            // Layers are printed from 2, the first with weights, but neurons from 0.
            std::cout << "Layer " << i + 1 << " Neuron " << j << ": ";

            for (auto weight : neurons[i][j].weights)
                std::cout << weight << "   ";

            std::cout << std::endl;
        }
    }

    std::cout << std::endl;
}
