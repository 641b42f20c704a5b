/*
 * Copies a network's layer sizes, bias, weights and freshly computed values into plain vectors
 * that hold no reference to the network, and reads single weights and values back by layer and
 * neuron.
 */
#include "NetworkSnapshot.h"

NetworkSnapshot NetworkSnapshot::of (MultiLayerPerceptron& network, const std::vector<double>& input)
{
    NetworkSnapshot snapshot;
    snapshot.layers = network.layers;
    snapshot.bias = network.bias;

    // The network's own pass leaves each layer's values behind it.
    network.forward (input.data());
    snapshot.values = network.values;

    // Layer 0 has no neurons, so weights begins with layer 1: weight() subtracts 1 from its layer,
    // while value() indexes directly.
    for (std::size_t l = 1; l < network.neurons.size(); ++l)
    {
        auto& layer = snapshot.weights.emplace_back();

        for (const auto& neuron : network.neurons[l])
            layer.push_back (neuron.weights);
    }

    return snapshot;
}

double NetworkSnapshot::weight (int layer, int neuron, int from) const
{
    return weights[static_cast<std::size_t> (layer - 1)][static_cast<std::size_t> (neuron)][static_cast<std::size_t> (from)];
}

double NetworkSnapshot::value (int layer, int neuron) const
{
    return values[static_cast<std::size_t> (layer)][static_cast<std::size_t> (neuron)];
}
