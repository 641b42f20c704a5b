// A copy of the network as it stands, for a view to draw: its weights, and
// every neuron's value for one input. Plain C++, so that whatever shows it
// reads numbers and never the network itself, which a long run may be training.

#pragma once

#include "MLP.h"

#include <vector>

struct NetworkSnapshot
{
    // Values per layer, the input layer first.
    std::vector<int> layers;

    // The bias input every neuron is given.
    double bias = 1.0;

    // weights[l][n] is neuron n of layer l + 1's weights: one per value of layer l, in order, the bias weight last.
    std::vector<std::vector<std::vector<double>>> weights;

    // values[l] holds layer l's values for the input taken: values[0] is that input.
    std::vector<std::vector<double>> values;

    // The network's weights, and its values after its own forward pass on `input`.
    static NetworkSnapshot of (MultiLayerPerceptron& network, const std::vector<double>& input);

    // Neuron n of layer l's weight from value k of layer l - 1, or its bias weight where k is layers[l - 1].
    double weight (int layer, int neuron, int from) const;

    // The value of neuron n of layer l.
    double value (int layer, int neuron) const;
};
