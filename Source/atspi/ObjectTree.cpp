/*
 * Presents JUCE's accessibility handlers as a tree of AT-SPI objects. Objects are named by numeric
 * ids, which two maps in one shared registry translate to handlers and back; a path on the bus is
 * a prefix and such an id. Roles, states, actions and text are worked out afresh from the handler
 * at each call. The tree is cut down to what a screen reader should meet: isPresented judges one
 * handler, while childrenOf and presentedSelfOrDescendant call each other to step over those it
 * refuses. Positions are converted between JUCE's logical pixels and the screen's physical ones,
 * in which extents are given.
 */
#include "ObjectTree.h"

#include "Message.h"

#include <algorithm>
#include <cstdlib>

namespace glimt_atspi
{
namespace
{
    const std::vector<std::pair<juce::AccessibilityActionType, const char*>>& actionNames()
    {
        using A = juce::AccessibilityActionType;
        static const std::vector<std::pair<A, const char*>> names { { A::press, "press" },
                                                                   { A::toggle, "toggle" },
                                                                   { A::focus, "focus" },
                                                                   { A::showMenu, "showMenu" } };
        return names;
    }


    void addState (std::uint64_t& states, AtspiStateType state)
    {
        // The one is widened before the shift, as some state numbers lie above 31
        // (ATSPI_STATE_READ_ONLY, for one) and would not fit an int. State 3 becomes 0x8.
        states |= std::uint64_t { 1 } << static_cast<unsigned> (state);
    }


    // Whether any of a component shows in its window. JUCE 7's own test
    // measures the component in the window's pixels and the window in logical
    // ones, which differ by the desktop's global scale: at 150 % it hid every
    // control beyond two thirds of the window from screen readers.
    bool showsInWindow (const juce::Component& component)
    {
        // Both rectangles are in the parent's coordinates, so no scale comes in. One link of the
        // chain without overlap hides everything below it.
        for (auto* c = &component; c->getParentComponent() != nullptr; c = c->getParentComponent())
            if (! c->getBoundsInParent().intersects (c->getParentComponent()->getLocalBounds()))
                return false;

        // Each link may overlap while the whole does not: in a window 100 wide, a parent at x 60,
        // itself 100 wide, holds a child at x 50. Each overlaps the next, yet the child starts at
        // 110. So the component is also measured against the window itself.
        const auto* window = component.getTopLevelComponent();
        return window->isOnDesktop() && window->getLocalArea (&component, component.getLocalBounds()).intersects (window->getLocalBounds());
    }

    // The handler of a component, or of the nearest of its parents that has one.
    juce::AccessibilityHandler* enclosingHandler (juce::Component* component)
    {
        for (; component != nullptr; component = component->getParentComponent())
            if (auto* handler = component->getAccessibilityHandler())
                return handler;

        return nullptr;
    }

    bool isAncestorOf (const juce::AccessibilityHandler& ancestor, const juce::AccessibilityHandler* handler)
    {
        // Starts at the parent, so a handler is not its own ancestor; childrenOf relies on this to
        // keep a handler out of its own children. handler must not be null.
        for (handler = handler->getParent(); handler != nullptr; handler = handler->getParent())
            if (handler == &ancestor)
                return true;

        return false;
    }

    // Whether a screen reader meets it: not ignored, not a nameless plain
    // component (the layout's own, or an editor's caret), and showing.
    bool isPresented (const juce::AccessibilityHandler& handler)
    {
        // A handler without a parent, as a window's, passes this test even without a name, and so
        // does a nameless component that wants keyboard focus.
        if (handler.isIgnored()
            || (handler.getRole() == juce::AccessibilityRole::unspecified && handler.getTitle().isEmpty()
                && ! handler.getComponent().getWantsKeyboardFocus() && handler.getParent() != nullptr))
            return false;

        return handler.getCurrentState().isAccessibleOffscreen() || showsInWindow (handler.getComponent());
    }

    // The handler itself where it is presented, else its first presented descendant.
    juce::AccessibilityHandler* presentedSelfOrDescendant (juce::AccessibilityHandler* handler)
    {
        if (isPresented (*handler))
            return handler;

        // childrenOf lists presented handlers only, so its first entry is the answer and the loop
        // ends in its first round. The recursion ends because childrenOf takes in strict
        // descendants only.
        for (auto* child : childrenOf (handler))
            return child;

        return nullptr;
    }
}

//==============================================================================
HandlerIds& handlerIds()
{
    // Made at the first call. handlerFor reads the map from id to handler, idOf the opposite one,
    // so the two have to be kept in step.
    static HandlerIds registry;
    return registry;
}

juce::AccessibilityHandler* handlerFor (std::uint32_t id)
{
    const auto& handlers = handlerIds().handlers;
    const auto found = handlers.find (id);
    return found != handlers.end() ? found->second : nullptr;
}

std::uint32_t idOf (const juce::AccessibilityHandler& handler)
{
    const auto& ids = handlerIds().ids;
    const auto found = ids.find (&handler);
    // 0 stands for no id: pathOf then gives a path ending in 0, which handlerAt refuses.
    return found != ids.end() ? found->second : 0;
}

std::string pathOf (const juce::AccessibilityHandler& handler)
{
    return objectPrefix + std::to_string (idOf (handler));
}


juce::AccessibilityHandler* handlerAt (const std::string& path)
{
    const std::string prefix = objectPrefix;

    // The size test also refuses the bare prefix, so digits below is not empty and digits[0]
    // exists.
    if (path.size() <= prefix.size() || path.compare (0, prefix.size(), prefix) != 0)
        return nullptr;

    // Ids are written without leading zeros: 039 names no object.
    const auto digits = path.substr (prefix.size());
    // Nine digits, at most 999999999, fit 32 bits and keep std::stoul from throwing. The root's
    // path fails the digit test.
    if (digits.size() > 9 || digits[0] == '0' || ! std::all_of (digits.begin(), digits.end(), [] (char c) { return c >= '0' && c <= '9'; }))
        return nullptr;

    return handlerFor (static_cast<std::uint32_t> (std::stoul (digits)));
}

//==============================================================================
bool isTopLevel (const juce::AccessibilityHandler& handler)
{
    // Both have to hold: a component on the desktop whose handler has a parent gets neither the
    // frame role nor the window states.
    return handler.getParent() == nullptr && handler.getComponent().isOnDesktop();
}

AtspiRole roleOf (const juce::AccessibilityHandler& handler)
{
    using R = juce::AccessibilityRole;

    switch (handler.getRole())
    {
        case R::button:        return ATSPI_ROLE_PUSH_BUTTON;
        case R::toggleButton:  return ATSPI_ROLE_TOGGLE_BUTTON;
        case R::radioButton:   return ATSPI_ROLE_RADIO_BUTTON;
        case R::comboBox:      return ATSPI_ROLE_COMBO_BOX;
        case R::image:         return ATSPI_ROLE_IMAGE;
        case R::slider:        return ATSPI_ROLE_SLIDER;
        case R::label:         return ATSPI_ROLE_LABEL;
        case R::staticText:    return ATSPI_ROLE_STATIC;
        case R::editableText:  return ATSPI_ROLE_ENTRY;
        case R::menuItem:      return ATSPI_ROLE_MENU_ITEM;
        case R::menuBar:       return ATSPI_ROLE_MENU_BAR;
        case R::popupMenu:     return ATSPI_ROLE_POPUP_MENU;
        case R::table:         return ATSPI_ROLE_TABLE;
        case R::tableHeader:   return ATSPI_ROLE_TABLE_COLUMN_HEADER;
        case R::column:        return ATSPI_ROLE_COLUMN_HEADER;
        case R::row:           return ATSPI_ROLE_TABLE_ROW;
        case R::cell:          return ATSPI_ROLE_TABLE_CELL;
        case R::hyperlink:     return ATSPI_ROLE_LINK;
        case R::list:          return ATSPI_ROLE_LIST;
        case R::listItem:      return ATSPI_ROLE_LIST_ITEM;
        case R::tree:          return ATSPI_ROLE_TREE;
        case R::treeItem:      return ATSPI_ROLE_TREE_ITEM;
        case R::progressBar:   return ATSPI_ROLE_PROGRESS_BAR;
        case R::group:         return ATSPI_ROLE_GROUPING;
        case R::dialogWindow:  return ATSPI_ROLE_DIALOG;
        case R::window:        return isTopLevel (handler) ? ATSPI_ROLE_FRAME : ATSPI_ROLE_PANEL;
        case R::scrollBar:     return ATSPI_ROLE_SCROLL_BAR;
        case R::tooltip:       return ATSPI_ROLE_TOOL_TIP;
        case R::splashScreen:  return ATSPI_ROLE_WINDOW;
        case R::ignored:       return ATSPI_ROLE_FILLER;
        case R::unspecified:   return isTopLevel (handler) ? ATSPI_ROLE_FRAME : ATSPI_ROLE_PANEL;
    }

    return ATSPI_ROLE_UNKNOWN;
}

const char* roleName (AtspiRole role)
{
    // Names each role roleOf can give, plus the application's; a role added there but not here
    // would be called unknown.
    switch (role)
    {
        case ATSPI_ROLE_PUSH_BUTTON:          return "push button";
        case ATSPI_ROLE_TOGGLE_BUTTON:        return "toggle button";
        case ATSPI_ROLE_RADIO_BUTTON:         return "radio button";
        case ATSPI_ROLE_COMBO_BOX:            return "combo box";
        case ATSPI_ROLE_IMAGE:                return "image";
        case ATSPI_ROLE_SLIDER:               return "slider";
        case ATSPI_ROLE_LABEL:                return "label";
        case ATSPI_ROLE_STATIC:               return "static";
        case ATSPI_ROLE_ENTRY:                return "entry";
        case ATSPI_ROLE_MENU_ITEM:            return "menu item";
        case ATSPI_ROLE_MENU_BAR:             return "menu bar";
        case ATSPI_ROLE_POPUP_MENU:           return "popup menu";
        case ATSPI_ROLE_TABLE:                return "table";
        case ATSPI_ROLE_TABLE_COLUMN_HEADER:  return "table column header";
        case ATSPI_ROLE_COLUMN_HEADER:        return "column header";
        case ATSPI_ROLE_TABLE_ROW:            return "table row";
        case ATSPI_ROLE_TABLE_CELL:           return "table cell";
        case ATSPI_ROLE_LINK:                 return "link";
        case ATSPI_ROLE_LIST:                 return "list";
        case ATSPI_ROLE_LIST_ITEM:            return "list item";
        case ATSPI_ROLE_TREE:                 return "tree";
        case ATSPI_ROLE_TREE_ITEM:            return "tree item";
        case ATSPI_ROLE_PROGRESS_BAR:         return "progress bar";
        case ATSPI_ROLE_GROUPING:             return "grouping";
        case ATSPI_ROLE_DIALOG:               return "dialog";
        case ATSPI_ROLE_FRAME:                return "frame";
        case ATSPI_ROLE_PANEL:                return "panel";
        case ATSPI_ROLE_SCROLL_BAR:           return "scroll bar";
        case ATSPI_ROLE_TOOL_TIP:             return "tool tip";
        case ATSPI_ROLE_WINDOW:               return "window";
        case ATSPI_ROLE_FILLER:               return "filler";
        case ATSPI_ROLE_APPLICATION:          return "application";
        default:                              return "unknown";
    }
}

juce::AccessibilityValueInterface* numericValueOf (const juce::AccessibilityHandler& handler)
{
    auto* value = handler.getValueInterface();
    // A value interface without a valid range counts as no number here; textOf can still read its
    // string.
    return value != nullptr && value->getRange().isValid() ? value : nullptr;
}

bool isTextRole (const juce::AccessibilityHandler& handler)
{
    const auto role = handler.getRole();
    return role == juce::AccessibilityRole::label || role == juce::AccessibilityRole::staticText;
}

bool takesKeyboardFocus (const juce::AccessibilityHandler& handler)
{
    return handler.getCurrentState().isFocusable() && handler.getComponent().getWantsKeyboardFocus()
        && handler.getParent() != nullptr;
}

bool hasText (const juce::AccessibilityHandler& handler)
{
    return handler.getTextInterface() != nullptr || isTextRole (handler);
}

juce::String textOf (const juce::AccessibilityHandler& handler)
{
    // The text interface wins over value and title. Protected text becomes one asterisk per
    // character, so five characters go out as ***** and the length still matches the field.
    if (auto* text = handler.getTextInterface())
        return text->isDisplayingProtectedText() ? juce::String::repeatedString ("*", text->getTotalNumCharacters())
                                                 : text->getAllText();

    if (auto* value = handler.getValueInterface())
        return value->getCurrentValueAsString();

    return handler.getTitle();
}
std::vector<std::pair<juce::AccessibilityActionType, const char*>> actionsOf (const juce::AccessibilityHandler& handler)
{
    std::vector<std::pair<juce::AccessibilityActionType, const char*>> result;

    // Walks the names rather than the handler's own actions, so the order is fixed: a handler with
    // focus and press gives press, then focus.
    for (const auto& action : actionNames())
        if (handler.getActions().contains (action.first))
            result.push_back (action);

    return result;
}

std::uint64_t statesOf (const juce::AccessibilityHandler& handler)
{
    std::uint64_t states = 0;
    const auto& component = handler.getComponent();
    const auto current = handler.getCurrentState();

    if (component.isEnabled())
    {
        addState (states, ATSPI_STATE_ENABLED);
        addState (states, ATSPI_STATE_SENSITIVE);
    }

    // Visible is the component's own flag; showing also depends on its parents, so a visible
    // control in a hidden panel gets the first alone.
    if (component.isVisible())           addState (states, ATSPI_STATE_VISIBLE);
    if (component.isShowing())           addState (states, ATSPI_STATE_SHOWING);
    if (takesKeyboardFocus (handler))    addState (states, ATSPI_STATE_FOCUSABLE);
    // false asks about this handler alone; the test for the active window below passes true, so
    // that focus anywhere inside counts.
    if (handler.hasFocus (false))        addState (states, ATSPI_STATE_FOCUSED);
    if (current.isCheckable())           addState (states, ATSPI_STATE_CHECKABLE);
    if (current.isChecked())             addState (states, ATSPI_STATE_CHECKED);
    if (current.isSelectable())          addState (states, ATSPI_STATE_SELECTABLE);
    if (current.isSelected())            addState (states, ATSPI_STATE_SELECTED);
    if (current.isMultiSelectable())     addState (states, ATSPI_STATE_MULTISELECTABLE);
    if (current.isExpandable())          addState (states, ATSPI_STATE_EXPANDABLE);
    if (current.isExpanded())            addState (states, ATSPI_STATE_EXPANDED);
    if (current.isCollapsed())           addState (states, ATSPI_STATE_COLLAPSED);
    if (component.isOpaque())            addState (states, ATSPI_STATE_OPAQUE);

    if (isTopLevel (handler))
    {
        addState (states, ATSPI_STATE_RESIZABLE);

        if (handler.hasFocus (true) || component.hasKeyboardFocus (true))
            addState (states, ATSPI_STATE_ACTIVE);
    }

    if (auto* text = handler.getTextInterface())
    {
        addState (states, ATSPI_STATE_SELECTABLE_TEXT);
        addState (states, text->isReadOnly() ? ATSPI_STATE_READ_ONLY : ATSPI_STATE_EDITABLE);
        addState (states, ATSPI_STATE_SINGLE_LINE);
    }
    else if (auto* value = handler.getValueInterface(); value != nullptr && value->isReadOnly() && ! isTextRole (handler))
    {
        // Labels and static text do not get here even with a read-only value: textOf gives that
        // value out as their text.
        addState (states, ATSPI_STATE_READ_ONLY);
    }

    if (handler.getRole() == juce::AccessibilityRole::slider)
    {
        const auto bounds = component.getLocalBounds();
        // A square slider counts as horizontal, as height must exceed width: 20 wide by 100 high
        // is vertical, 20 by 20 is not.
        addState (states, bounds.getHeight() > bounds.getWidth() ? ATSPI_STATE_VERTICAL : ATSPI_STATE_HORIZONTAL);
    }

    return states;
}

std::vector<juce::AccessibilityHandler*> windows()
{
    std::vector<juce::AccessibilityHandler*> result;
    auto& desktop = juce::Desktop::getInstance();

    // Hidden windows and those without a handler are left out, so a window's place in the result
    // need not be its index on the desktop.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* component = desktop.getComponent (i); component != nullptr && component->isVisible())
            if (auto* handler = component->getAccessibilityHandler())
                result.push_back (handler);

    return result;
}

// JUCE's AccessibilityHandler::getChildren, with showsInWindow to tell
// which handlers show: the focus container's components in focus order,
// each by its handler or its nearest presented descendant. The
// application's children are its windows.
std::vector<juce::AccessibilityHandler*> childrenOf (juce::AccessibilityHandler* handler)
{
    if (handler == nullptr)
        return windows();

    auto& component = handler->getComponent();
    std::vector<juce::AccessibilityHandler*> children;

    // What lies inside a component that is no focus container is listed under the container around
    // it, so the list stays empty here. A component with no parent goes on regardless, as nothing
    // above it could list its contents.
    if (! component.isFocusContainer() && component.getParentComponent() != nullptr)
        return children;

    const auto add = [&] (juce::Component* focusable)
    {
        // A component without a handler is stood for by the nearest one above it. Where that is
        // this very handler, isAncestorOf refuses it; a null component is dropped here too.
        auto* child = enclosingHandler (focusable);

        if (child == nullptr || ! child->getCurrentState().isFocusable() || ! isAncestorOf (*handler, child))
            return;

        if (auto* presented = presentedSelfOrDescendant (child))
            if (std::find (children.begin(), children.end(), presented) == children.end())
                children.push_back (presented);
    };

    if (auto traverser = component.createFocusTraverser())
    {
        // The default component goes first, so what it leads to becomes the first child; if it
        // turns up again in getAllComponents, the search in add drops the duplicate. It may be
        // null, which add accepts.
        add (traverser->getDefaultComponent (&component));

        for (auto* focusable : traverser->getAllComponents (&component))
            add (focusable);
    }

    return children;
}

std::vector<const juce::AccessibilityHandler*> columnTitlesOf (const juce::AccessibilityHandler& table)
{
    std::vector<const juce::AccessibilityHandler*> titles;

    for (auto* child : childrenOf (const_cast<juce::AccessibilityHandler*> (&table)))
        if (roleOf (*child) == ATSPI_ROLE_COLUMN_HEADER)
            titles.push_back (child);

    return titles;
}

std::optional<int> tableCellIndexOf (const juce::AccessibilityHandler& cell)
{
    auto* place = cell.getCellInterface();
    auto* table = place != nullptr ? place->getTableHandler() : nullptr;
    auto* grid = table != nullptr ? table->getTableInterface() : nullptr;

    if (grid == nullptr)
        return std::nullopt;

    const auto row = grid->getRowSpan (cell), column = grid->getColumnSpan (cell);

    if (! row || ! column)
        return std::nullopt;

    // Cells count row by row from 0: with 4 columns, row 2 and column 1 give 2 * 4 + 1 = 9. A cell
    // that spans several goes by its first.
    return row->begin * grid->getNumColumns() + column->begin;
}

juce::AccessibilityHandler* childAt (const juce::AccessibilityHandler& handler, juce::Point<int> point)
{
    // Climbs from the component found at the point, in JUCE's logical pixels, to the nearest
    // presented handler, and the search ends there: if that one is not below handler, or is
    // handler itself, the answer is null. The result can lie several levels down, not just one.
    for (auto* component = juce::Desktop::getInstance().findComponentAt (point); component != nullptr;
         component = component->getParentComponent())
        if (auto* found = component->getAccessibilityHandler(); found != nullptr && isPresented (*found))
            return isAncestorOf (handler, found) ? found : nullptr;

    return nullptr;
}

// JUCE measures the screen in logical pixels: the screen's own pixels
// divided by the display's scale and the desktop's global scale.
juce::Rectangle<int> physical (juce::Rectangle<int> logical)
{
    // The global scale comes first, then the display's. With a global scale of 1.5 and a display
    // scale of 1, at the screen's origin, x 100 and width 200 become 150 and 300.
    const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    return juce::Desktop::getInstance().getDisplays().logicalToPhysical (logical.toFloat() * scale).toNearestInt();
}

juce::Point<int> logical (juce::Point<int> physicalPoint)
{
    const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    // Undoes physical in the opposite order: with the same scales, x 150 comes back as 100.
    return (juce::Desktop::getInstance().getDisplays().physicalToLogical (physicalPoint.toFloat()) / scale).roundToInt();
}

juce::Rectangle<int> extentsOf (const juce::AccessibilityHandler& handler, std::uint32_t coordinates)
{
    const auto& component = handler.getComponent();
    const auto screen = physical (component.getScreenBounds());

    // Both rectangles are made physical before the subtraction, so the offset is in the screen's
    // own pixels. A control at 150, 60 in a window at 100, 50 gets 50, 10; its size is unchanged.
    if (coordinates == ATSPI_COORD_TYPE_WINDOW)
        if (auto* top = component.getTopLevelComponent())
            return screen - physical (top->getScreenBounds()).getPosition();

    // The parent is the handler's, which need not be the component's direct parent. Without one,
    // and for other coordinate types, the position on the screen is given.
    if (coordinates == ATSPI_COORD_TYPE_PARENT)
        if (auto* parent = handler.getParent())
            return screen - physical (parent->getComponent().getScreenBounds()).getPosition();

    return screen;
}

std::optional<juce::Point<int>> screenPointOf (const juce::AccessibilityHandler& handler, int x, int y,
                                               std::uint32_t coordinates)
{
    // 2^24, up to which a float holds each integer exactly; logical goes through floats.
    constexpr std::int64_t farthest = 1 << 24;
    // The position on the screen less the one in the asked coordinates leaves the origin of those:
    // 150, 60 less 50, 10 is 100, 50, so the point 5, 5 lies at 105, 55.
    const auto origin = extentsOf (handler, ATSPI_COORD_TYPE_SCREEN).getPosition()
                      - extentsOf (handler, coordinates).getPosition();
    // Summed in 64 bits because x and y can be near the limits of int. The range test has to come
    // before the casts back to int, and a point too far off gives no result.
    const auto screenX = std::int64_t { x } + origin.x;
    const auto screenY = std::int64_t { y } + origin.y;

    if (std::abs (screenX) > farthest || std::abs (screenY) > farthest)
        return std::nullopt;

    return logical (juce::Point<int> (static_cast<int> (screenX), static_cast<int> (screenY)));
}
}
