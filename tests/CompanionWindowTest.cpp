// Where a companion window opens: beside the main window where the screen
// has room, never off the screen.

#include "CompanionWindow.h"

#include <gtest/gtest.h>

TEST (CompanionWindow, OpensBesideTheMainWindowWhereThereIsRoom)
{
    using R = juce::Rectangle<int>;
    const R screen (0, 0, 1920, 1080);
    const juce::Point<int> size (636, 420);

    const struct { const char* where; R main; R expected; } cases[] {
        { "right of it, at its top",        { 100, 200, 500, 430 },  { 600, 200, 636, 420 } },
        { "left of it, no room right",      { 1200, 200, 500, 430 }, { 564, 200, 636, 420 } },
        // 500 to 1400: 500 left and 520 right, neither 636; the right side, moved onto the screen.
        { "on the screen, no room either side", { 500, 100, 900, 430 }, { 1284, 100, 636, 420 } },
        { "moved up onto the screen",       { 100, 900, 500, 430 },  { 600, 660, 636, 420 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CompanionWindow::place_beside (c.main, size, screen), c.expected) << c.where;
}
