// A line of text drawn in a box of its own, as the companion views draw their
// headings, axis titles, legends and column titles: exactly as g.drawText
// draws it where it fits, and narrowed as JUCE's fitted text narrows it (on
// one line, down to 70 % of its width) where a translation is wider than its
// box, which g.drawText would cut short.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace one_line_text
{
    // The narrowest that JUCE's fitted text (and a Label) draws a line before
    // it gives up and ends it with an ellipsis.
    constexpr float minimum_scale = 0.7f;

    // Draws `text` in `area` with the graphics context's font and colour.
    void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification);

    // Told of every line draw() is asked for, so that a test can find where
    // each text was meant to go: the text, its box and its font. Returning
    // false leaves the text out of the picture (a test compares the picture
    // with and without it to find the text's own ink).
    class Watcher
    {
    public:
        virtual ~Watcher() = default;
        virtual bool drawing (const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                              juce::Justification justification) = 0;
    };

    // Sets (or with nullptr removes) the one watcher; message thread only.
    void watch (Watcher* watcher);
}
