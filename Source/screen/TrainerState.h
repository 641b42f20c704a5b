// What a companion view may read of the trainer screen, and hear from it: the
// network's learning so far, the network itself as it stands, and when either
// changes. Narrow on purpose, so that a
// view never reaches into the screen's controls or takes its network while a
// long run trains it.

#pragma once

#include "LearningCurve.h"
#include "NetworkSnapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TrainerState
{
public:
    // Told on the message thread, after the screen shows the change.
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // Epochs were trained: a run ended, or a long run went on since the
        // last call (told at most twenty times a second while it runs).
        virtual void training_progressed() {}

        // "Reset" made a new network, with a curve of its own.
        virtual void network_replaced() {}

        // A segment was moved, and the screen shows the network's answer to it.
        virtual void inputs_changed() {}
    };

    virtual ~TrainerState() = default;

    virtual void add_listener (Listener& listener) = 0;
    virtual void remove_listener (Listener& listener) = 0;

    // The program's name, which the screen's window has as its title.
    virtual juce::String program_name() const = 0;

    // The mean error of every epoch since the last "Reset", and of the run
    // before it (empty until a trained network is reset). Copies, taken
    // between two epochs of a run under way.
    virtual LearningCurve learning_curve() const = 0;
    virtual LearningCurve previous_learning_curve() const = 0;

    // Whether a long run is under way.
    virtual bool is_training() const = 0;

    // The network's weights, and its values for the segments as they are set
    // now, from its own pass: a copy, taken between two epochs of a run under way.
    virtual NetworkSnapshot network_snapshot() const = 0;

    // What each output stands for, in output order: "0" to "9", "a" to "g", or one name.
    virtual std::vector<juce::String> output_names() const = 0;
};
