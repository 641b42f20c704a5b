// The seven-segment display as the screen is designed, written out once here so
// that the tests hold the program's own tables against it.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

struct DesignedSegment
{
    char letter;
    juce::Rectangle<int> slider;     // the slider's bounds
    juce::Rectangle<int> rectangle;  // the painted segment inside them
};

// Segments a to g, network inputs 0 to 6.
inline const std::array<DesignedSegment, 7> designed_segments {{
    { 'a', {  92,  20, 100,  50 }, {  92,  40, 100,  25 } }, // top
    { 'b', { 192,  70,  72, 100 }, { 192,  70,  25, 100 } }, // upper right
    { 'c', { 192, 205,  72, 100 }, { 192, 205,  25, 100 } }, // lower right
    { 'd', {  92, 290, 100,  50 }, {  92, 310, 100,  25 } }, // bottom
    { 'e', {  20, 205,  72, 100 }, {  65, 205,  25, 100 } }, // lower left
    { 'f', {  20,  70,  72, 100 }, {  65,  70,  25, 100 } }, // upper left
    { 'g', {  92, 155, 100,  50 }, {  92, 175, 100,  25 } }, // middle
}};

// The segments that light each digit 0 to 9 on a display.
inline const std::array<const char*, 10> designed_digits {
    "abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"
};

// A digit's segments as the seven inputs, 1.0 where lit.
inline std::vector<double> designed_pattern (std::size_t digit)
{
    const juce::String lit (designed_digits[digit]);
    std::vector<double> pattern;

    for (const auto& segment : designed_segments)
        pattern.push_back (lit.containsChar (segment.letter) ? 1.0 : 0.0);

    return pattern;
}

// Whether a rectangle is painted exactly where it is designed: in the colour
// `inside` at its four corner pixels, and in `outside` one pixel beyond the middle
// of each edge. A rectangle moved or resized by a pixel fails one of the eight.
inline ::testing::AssertionResult paintedExactlyAt (const juce::Image& image, juce::Rectangle<int> r,
                                                    juce::Colour inside, juce::Colour outside)
{
    const juce::Point<int> corners[] = { { r.getX(), r.getY() }, { r.getRight() - 1, r.getY() },
                                         { r.getX(), r.getBottom() - 1 }, { r.getRight() - 1, r.getBottom() - 1 } };
    const juce::Point<int> beyond[] = { { r.getX() - 1, r.getCentreY() }, { r.getRight(), r.getCentreY() },
                                        { r.getCentreX(), r.getY() - 1 }, { r.getCentreX(), r.getBottom() } };

    for (const auto& [points, colour] : { std::pair { corners, inside }, std::pair { beyond, outside } })
        for (int i = 0; i < 4; ++i)
            if (const auto pixel = image.getPixelAt (points[i].x, points[i].y); pixel != colour)
                return ::testing::AssertionFailure() << "pixel " << points[i].toString() << " of " << r.toString()
                                                     << " is " << pixel.toDisplayString (false) << ", not "
                                                     << colour.toDisplayString (false);

    return ::testing::AssertionSuccess();
}
