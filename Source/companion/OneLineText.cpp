#include "OneLineText.h"

namespace one_line_text
{
namespace
{
    Watcher* current_watcher = nullptr;
}

void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification)
{
    const auto font = g.getCurrentFont();

    if (current_watcher != nullptr && ! current_watcher->drawing (text, area, font, justification))
        return;

    // g.drawText keeps every glyph that ends within a pixel of the box: there
    // its pixels are left exactly as they were.
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, glyphs, offsets);

    if (offsets.isEmpty() || offsets.getLast() <= area.getWidth() + 1.0f)
    {
        g.drawText (text, area, justification, false);
        return;
    }

    // A pixel in from each side: a glyph's ink reaches a little past its
    // advance, and a box that ends at the component's edge would cut it.
    const auto inner = area.reduced (1.0f, 0.0f);
    juce::GlyphArrangement line;
    line.addFittedText (font, text, inner.getX(), inner.getY(), inner.getWidth(), inner.getHeight(),
                        justification, 1, minimum_scale);
    line.draw (g);
}

void watch (Watcher* watcher)
{
    current_watcher = watcher;
}
}
