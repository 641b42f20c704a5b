// The objects the bridge serves: JUCE's accessibility handlers, each with an id
// of the bridge's own from when JUCE creates it, served at
// /org/a11y/atspi/accessible/<id> (the application itself is .../root), and
// what each is in AT-SPI's terms: its role, states, text, actions, children
// and extents. Positions go out in the screen's pixels, whatever the
// desktop's scale.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atspi/atspi-constants.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace glimt_atspi
{
    //==============================================================================
    // The handlers JUCE has created, by the bridge's id. Kept whether or not the
    // bridge runs, since handlers may be created before it starts.
    struct HandlerIds
    {
        std::unordered_map<std::uint32_t, juce::AccessibilityHandler*> handlers;
        std::unordered_map<const juce::AccessibilityHandler*, std::uint32_t> ids;
        std::uint32_t next = 1;
    };

    HandlerIds& handlerIds();
    juce::AccessibilityHandler* handlerFor (std::uint32_t id);
    std::uint32_t idOf (const juce::AccessibilityHandler&);
    std::string pathOf (const juce::AccessibilityHandler&);

    // The handler served at PATH; nullptr where there is none.
    juce::AccessibilityHandler* handlerAt (const std::string& path);

    //==============================================================================
    // What a handler is, in AT-SPI's terms.
    bool isTopLevel (const juce::AccessibilityHandler&);
    AtspiRole roleOf (const juce::AccessibilityHandler&);
    const char* roleName (AtspiRole);
    std::uint64_t statesOf (const juce::AccessibilityHandler&);

    // The value interface, where it holds a number in a range.
    juce::AccessibilityValueInterface* numericValueOf (const juce::AccessibilityHandler&);

    bool isTextRole (const juce::AccessibilityHandler&);

    // Whether the keyboard can focus it, which is what AT-SPI's focusable says
    // (JUCE's focusable state says a screen reader may visit it): as in GTK,
    // labels and windows are not.
    bool takesKeyboardFocus (const juce::AccessibilityHandler&);

    bool hasText (const juce::AccessibilityHandler&);

    // The text a handler shows: an editor's contents, or a label's text (its
    // value where it has one, since a named label's title is its name).
    juce::String textOf (const juce::AccessibilityHandler&);

    // The actions a handler offers, with their AT-SPI names.
    std::vector<std::pair<juce::AccessibilityActionType, const char*>> actionsOf (const juce::AccessibilityHandler&);

    //==============================================================================
    // The tree as screen readers meet it.

    // The top-level windows: the application's children.
    std::vector<juce::AccessibilityHandler*> windows();

    // JUCE's AccessibilityHandler::getChildren, with the window's own measure
    // of what shows: the focus container's components in focus order, each by
    // its handler or its nearest presented descendant. The application's
    // (HANDLER nullptr) children are its windows.
    std::vector<juce::AccessibilityHandler*> childrenOf (juce::AccessibilityHandler* handler);

    // A table's column titles, in order: its children that are column headers,
    // as GTK's tables have them.
    std::vector<const juce::AccessibilityHandler*> columnTitlesOf (const juce::AccessibilityHandler& table);

    // A table cell's index in its table, row * columns + column; none for
    // anything but a cell in a row of a table.
    std::optional<int> tableCellIndexOf (const juce::AccessibilityHandler& cell);

    // The presented descendant of HANDLER at a logical point on the screen:
    // the component there, or the nearest of its parents that is presented
    // (a slider for its text box).
    juce::AccessibilityHandler* childAt (const juce::AccessibilityHandler& handler, juce::Point<int> point);

    //==============================================================================
    // Extents. JUCE measures the screen in logical pixels: the screen's own
    // pixels divided by the display's scale and the desktop's global scale.
    juce::Rectangle<int> physical (juce::Rectangle<int> logical);
    juce::Point<int> logical (juce::Point<int> physicalPoint);

    // Where a handler is, in COORDINATES (AtspiCoordType): of the screen, its
    // window or its parent.
    juce::Rectangle<int> extentsOf (const juce::AccessibilityHandler& handler, std::uint32_t coordinates);

    // The point that a client gives as X and Y in COORDINATES (of HANDLER's
    // window, its parent or the screen), as a logical point on the screen; none
    // where it lies so far off that no screen reaches it, and measuring from it
    // could overflow.
    std::optional<juce::Point<int>> screenPointOf (const juce::AccessibilityHandler& handler, int x, int y,
                                                   std::uint32_t coordinates);
}
