// The colour a segment is painted in for its value, on its own so that a view
// of the network can shade its neurons on the same scale as the screen's
// segments without seeing the screen.

#pragma once

#include <juce_graphics/juce_graphics.h>

// From (230, 230, 230) at 0 to (255, 0, 0) at 1, each channel truncated.
juce::Colour segment_colour (double value);
