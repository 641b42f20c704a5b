// The AT-SPI 2 bridge: JUCE's accessibility tree served on the accessibility
// bus, the way GTK and Qt serve theirs.
//
// How it runs. start() connects to the session bus and asks it, without
// waiting, for the accessibility bus's address; the reply connects to that bus
// and registers the application with the registry (Socket.Embed), and again
// with each registry that the bus starts after it (as GTK's bridge does, by
// the bus's NameOwnerChanged); the registry's signals tell which screen
// readers listen for keys. Every bus
// connection's socket is watched by JUCE's message loop (registerFdCallback):
// when it is readable the callback reads, and dispatches a bounded number of
// messages, so that a client flooding requests cannot starve the window; what
// remains is dispatched in a later turn of the loop. Nothing here waits on a
// reply, starts a thread or runs a timer. A bus that goes away closes its
// connection and the program carries on as without one.
//
// Objects. Each handler gets an id of the bridge's own when JUCE creates it and
// is served at /org/a11y/atspi/accessible/<id>; the application itself is
// .../root. A request for an id whose handler has gone gets an error reply.
// Positions go out in the screen's pixels, whatever the desktop's scale.

#include "AtspiBridge.h"

#include <atspi/atspi-constants.h>
#include <dbus/dbus.h>

#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace glimt_atspi
{
namespace
{
    // The word root cannot collide with a handler's path: handlerAt accepts nothing but decimal
    // digits after objectPrefix.
    constexpr const char* rootPath     = "/org/a11y/atspi/accessible/root";
    constexpr const char* objectPrefix = "/org/a11y/atspi/accessible/";
    // Stands for "no object" in a reference, which has to carry some valid path: writeRefTo sends
    // it for a null handler.
    constexpr const char* nullPath     = "/org/a11y/atspi/null";
    constexpr const char* cachePath    = "/org/a11y/atspi/cache";

    constexpr const char* accessibleInterface   = "org.a11y.atspi.Accessible";
    constexpr const char* applicationInterface  = "org.a11y.atspi.Application";
    constexpr const char* componentInterface    = "org.a11y.atspi.Component";
    constexpr const char* actionInterface       = "org.a11y.atspi.Action";
    constexpr const char* valueInterface        = "org.a11y.atspi.Value";
    constexpr const char* textInterface         = "org.a11y.atspi.Text";
    constexpr const char* editableTextInterface = "org.a11y.atspi.EditableText";
    constexpr const char* cacheInterface        = "org.a11y.atspi.Cache";
    constexpr const char* propertiesInterface   = "org.freedesktop.DBus.Properties";
    constexpr const char* introspectInterface   = "org.freedesktop.DBus.Introspectable";
    constexpr const char* registryName                   = "org.a11y.atspi.Registry";
    constexpr const char* registryPath                   = "/org/a11y/atspi/registry";
    constexpr int politeAnnouncement                     = 1;   // ATSPI_LIVE_POLITE, newer than at-spi2-core 2.46
    constexpr const char* deviceEventControllerPath      = "/org/a11y/atspi/registry/deviceeventcontroller";
    constexpr const char* deviceEventControllerInterface = "org.a11y.atspi.DeviceEventController";
    constexpr const char* deviceListenerInterface        = "org.a11y.atspi.DeviceEventListener";
    // One listener, as the registry's signals carry it; askForKeyListeners puts an "a" in front
    // for an array of them. Of the fields only the leading string is read, but the whole signature
    // is compared before a Reader enters the structure.
    constexpr const char* keyListenerSignature           = "(souua(iisi)u(bbb))";   // bus name first

    constexpr const char* objectEvents          = "org.a11y.atspi.Event.Object";
    constexpr const char* windowEvents          = "org.a11y.atspi.Event.Window";

    constexpr const char* invalidArgs   = "org.freedesktop.DBus.Error.InvalidArgs";
    constexpr const char* unknownObject = "org.freedesktop.DBus.Error.UnknownObject";
    constexpr const char* unknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
    constexpr const char* unknownIface  = "org.freedesktop.DBus.Error.UnknownInterface";
    constexpr const char* unknownProp   = "org.freedesktop.DBus.Error.UnknownProperty";
    constexpr const char* readOnlyProp  = "org.freedesktop.DBus.Error.PropertyReadOnly";

    // Messages dispatched per turn of the message loop, and the most that may
    // wait unsent before events are dropped rather than queued: a client that
    // floods or stops reading costs a little latency, never the window.
    constexpr int dispatchBudget = 32;
    // 4,194,304 bytes. Connection::send drops messages once that much is waiting, and
    // Bridge::handle stops answering calls at the same mark.
    constexpr long outgoingLimit = 4 * 1024 * 1024;

    //==============================================================================
    // The handlers JUCE has created, by the bridge's id. Kept whether or not the
    // bridge runs, since handlers may be created before it starts.
    struct HandlerIds
    {
        // Two maps for two directions: a request arrives with an id, an event with a handler.
        // handler_created and handler_destroyed change both together, so that an id is in one
        // exactly where its handler is in the other. The pointers are not owned, and an entry has
        // to go before its handler does.
        std::unordered_map<std::uint32_t, juce::AccessibilityHandler*> handlers;
        std::unordered_map<const juce::AccessibilityHandler*, std::uint32_t> ids;
        // Starts at 1 because 0 means none: idOf returns it for an unknown handler, and focusedId
        // and activeWindowId hold it while there is no such object. It only counts up, so until 32
        // bits wrap round, a path that a client kept from a destroyed handler does not come to
        // name a newer one.
        std::uint32_t next = 1;
    };

    // A static inside a function is constructed at its first use, so a handler created early in
    // the program's start still finds the maps ready.
    HandlerIds& handlerIds()
    {
        static HandlerIds registry;
        return registry;
    }

    // Gives nullptr for 0 and for an id whose handler has gone, so callers test the result at each
    // use instead of holding on to a pointer between events.
    juce::AccessibilityHandler* handlerFor (std::uint32_t id)
    {
        const auto& handlers = handlerIds().handlers;
        const auto found = handlers.find (id);
        return found != handlers.end() ? found->second : nullptr;
    }

    // An unknown handler gives 0. pathOf then makes a path that ends in 0, which handlerAt
    // refuses.
    std::uint32_t idOf (const juce::AccessibilityHandler& handler)
    {
        const auto& ids = handlerIds().ids;
        const auto found = ids.find (&handler);
        return found != ids.end() ? found->second : 0;
    }

    // The handler with id 12 is /org/a11y/atspi/accessible/12. handlerAt does the reverse.
    std::string pathOf (const juce::AccessibilityHandler& handler)
    {
        return objectPrefix + std::to_string (idOf (handler));
    }

    //==============================================================================
    // What a handler is, in AT-SPI's terms.
    bool isTopLevel (const juce::AccessibilityHandler& handler)
    {
        // Having no accessible parent is not enough: a component that has been put neither on the
        // desktop nor into another one has none either.
        return handler.getParent() == nullptr && handler.getComponent().isOnDesktop();
    }

    // Two of JUCE's roles depend on the place: window and unspecified are a frame at the top level
    // and a panel inside another window. The switch has no default, so a value outside its cases
    // falls through to ATSPI_ROLE_UNKNOWN at the end. A role returned here needs its name in
    // roleName too, or clients are told "unknown".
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

    // Covers the roles that roleOf returns, and application, which handleAccessible gives to the
    // root. The results are string literals, so the pointer stays valid.
    const char* roleName (AtspiRole role)
    {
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

    // The value interface, where it holds a number in a range.
    juce::AccessibilityValueInterface* numericValueOf (const juce::AccessibilityHandler& handler)
    {
        // nullptr means that the Value interface is not offered. interfacesOf asks here, which is
        // what lets propertiesOf and setProperty use the pointer without a test of their own. A
        // value interface without a valid range, holding only text, is left out and treated as
        // text.
        auto* value = handler.getValueInterface();
        return value != nullptr && value->getRange().isValid() ? value : nullptr;
    }

    // Handlers of these two roles offer the Text interface even where JUCE gives them no text
    // interface, and Bridge::created records them from the start so that later checks have
    // something to compare with.
    bool isTextRole (const juce::AccessibilityHandler& handler)
    {
        const auto role = handler.getRole();
        return role == juce::AccessibilityRole::label || role == juce::AccessibilityRole::staticText;
    }

    // Whether the keyboard can focus it, which is what AT-SPI's focusable says
    // (JUCE's focusable state says a screen reader may visit it): as in GTK,
    // labels and windows are not.
    bool takesKeyboardFocus (const juce::AccessibilityHandler& handler)
    {
        // A handler without a parent is a window, so the last test is the one that leaves windows
        // out. GrabFocus goes by the same answer as the focusable state.
        return handler.getCurrentState().isFocusable() && handler.getComponent().getWantsKeyboardFocus()
            && handler.getParent() != nullptr;
    }

    bool hasText (const juce::AccessibilityHandler& handler)
    {
        // Decides whether the Text interface is offered, so it has to accept just what textOf can
        // answer for: an editor, or a label through its value or title.
        return handler.getTextInterface() != nullptr || isTextRole (handler);
    }

    // The text a handler shows: an editor's contents, or a label's text (its
    // value where it has one, since a named label's title is its name).
    juce::String textOf (const juce::AccessibilityHandler& handler)
    {
        // Protected text goes out as asterisks, one per character, so lengths and offsets still
        // fit the editor: five characters read as *****. GetText and checkText both take the text
        // from here, so requests and change signals agree.
        if (auto* text = handler.getTextInterface())
            return text->isDisplayingProtectedText() ? juce::String::repeatedString ("*", text->getTotalNumCharacters())
                                                     : text->getAllText();

        if (auto* value = handler.getValueInterface())
            return value->getCurrentValueAsString();

        return handler.getTitle();
    }

    const std::vector<std::pair<juce::AccessibilityActionType, const char*>>& actionNames()
    {
        using A = juce::AccessibilityActionType;
        // The order fixes the number by which clients call an action, since actionsOf keeps it. A
        // handler with press and focus but no toggle offers press as 0 and focus as 1.
        static const std::vector<std::pair<A, const char*>> names { { A::press, "press" },
                                                                   { A::toggle, "toggle" },
                                                                   { A::focus, "focus" },
                                                                   { A::showMenu, "showMenu" } };
        return names;
    }

    std::vector<std::pair<juce::AccessibilityActionType, const char*>> actionsOf (const juce::AccessibilityHandler& handler)
    {
        // Built afresh at each call, so an index that a client holds is good only while the
        // handler's set of actions stays as it was.
        std::vector<std::pair<juce::AccessibilityActionType, const char*>> result;

        for (const auto& action : actionNames())
            if (handler.getActions().contains (action.first))
                result.push_back (action);

        return result;
    }

    // AT-SPI's states are bit numbers, not masks, and some are above 31, so the 1 must be 64 bits
    // wide before it is shifted.
    void addState (std::uint64_t& states, AtspiStateType state)
    {
        states |= std::uint64_t { 1 } << static_cast<unsigned> (state);
    }

    // Works out the whole set anew from JUCE for each GetState; nothing is cached. Of these
    // states, focused, active and showing are also signalled when they change, through emitState.
    std::uint64_t statesOf (const juce::AccessibilityHandler& handler)
    {
        std::uint64_t states = 0;
        const auto& component = handler.getComponent();
        const auto current = handler.getCurrentState();

        // AT-SPI has two states for what is a single flag in JUCE, so they are set together.
        if (component.isEnabled())
        {
            addState (states, ATSPI_STATE_ENABLED);
            addState (states, ATSPI_STATE_SENSITIVE);
        }

        if (component.isVisible())           addState (states, ATSPI_STATE_VISIBLE);
        if (component.isShowing())           addState (states, ATSPI_STATE_SHOWING);
        if (takesKeyboardFocus (handler))    addState (states, ATSPI_STATE_FOCUSABLE);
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

            // hasFocus (true) counts a focused descendant, so the window is active wherever inside
            // it the focus is. The second test covers a keyboard focus that the accessibility
            // focus has not followed.
            if (handler.hasFocus (true) || component.hasKeyboardFocus (true))
                addState (states, ATSPI_STATE_ACTIVE);
        }

        if (auto* text = handler.getTextInterface())
        {
            addState (states, ATSPI_STATE_SELECTABLE_TEXT);
            // One of the two is set for every editor. interfacesOf uses the same isReadOnly test
            // to offer EditableText, so state and interface agree.
            addState (states, text->isReadOnly() ? ATSPI_STATE_READ_ONLY : ATSPI_STATE_EDITABLE);
            addState (states, ATSPI_STATE_SINGLE_LINE);
        }
        else if (auto* value = handler.getValueInterface(); value != nullptr && value->isReadOnly() && ! isTextRole (handler))
        {
            addState (states, ATSPI_STATE_READ_ONLY);
        }

        if (handler.getRole() == juce::AccessibilityRole::slider)
        {
            const auto bounds = component.getLocalBounds();
            // The direction is judged by the shape: a slider 20 wide and 200 high is vertical, and
            // a square one counts as horizontal.
            addState (states, bounds.getHeight() > bounds.getWidth() ? ATSPI_STATE_VERTICAL : ATSPI_STATE_HORIZONTAL);
        }

        return states;
    }

    // The top-level windows: the application's children.
    std::vector<juce::AccessibilityHandler*> windows()
    {
        // A window's place in this list is the index that GetIndexInParent and ChildrenChanged
        // report. Hidden windows and those without a handler take no place, so the indexes of
        // others shift as windows come and go.
        std::vector<juce::AccessibilityHandler*> result;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* component = desktop.getComponent (i); component != nullptr && component->isVisible())
                if (auto* handler = component->getAccessibilityHandler())
                    result.push_back (handler);

        return result;
    }

    // Whether any of a component shows in its window. JUCE 7's own test
    // measures the component in the window's pixels and the window in logical
    // ones, which differ by the desktop's global scale: at 150 % it hid every
    // control beyond two thirds of the window from screen readers.
    bool showsInWindow (const juce::Component& component)
    {
        // Each step compares a component with its own parent only. An empty component intersects
        // nothing and so does not show.
        for (auto* c = &component; c->getParentComponent() != nullptr; c = c->getParentComponent())
            if (! c->getBoundsInParent().intersects (c->getParentComponent()->getLocalBounds()))
                return false;

        const auto* window = component.getTopLevelComponent();
        // The steps above can all pass while the component still lies outside the window, where a
        // large parent sticks out beyond the edge, so its area is measured once more in the
        // window's coordinates. For the window itself the loop does nothing and this line alone
        // decides.
        return window->isOnDesktop() && window->getLocalArea (&component, component.getLocalBounds()).intersects (window->getLocalBounds());
    }

    // The handler of a component, or of the nearest of its parents that has one.
    juce::AccessibilityHandler* enclosingHandler (juce::Component* component)
    {
        // Accepts nullptr and gives it back: childrenOf passes on the traverser's default
        // component, which may be none.
        for (; component != nullptr; component = component->getParentComponent())
            if (auto* handler = component->getAccessibilityHandler())
                return handler;

        return nullptr;
    }

    // The search begins at the parent, so a handler is not its own ancestor; childrenOf and
    // childAt need that to leave the handler they were asked about out of their results. handler
    // must not be null.
    bool isAncestorOf (const juce::AccessibilityHandler& ancestor, const juce::AccessibilityHandler* handler)
    {
        for (handler = handler->getParent(); handler != nullptr; handler = handler->getParent())
            if (handler == &ancestor)
                return true;

        return false;
    }

    // Whether a screen reader meets it: not ignored, not a nameless plain
    // component (the layout's own, or an editor's caret), and showing.
    bool isPresented (const juce::AccessibilityHandler& handler)
    {
        // The nameless are dropped only if they also take no keyboard focus and have a parent. A
        // window, or a control that can be focused, stays in the tree without a name; otherwise a
        // focus event could come from an object that is in no list of children.
        if (handler.isIgnored()
            || (handler.getRole() == juce::AccessibilityRole::unspecified && handler.getTitle().isEmpty()
                && ! handler.getComponent().getWantsKeyboardFocus() && handler.getParent() != nullptr))
            return false;

        // A handler that JUCE marks as accessible offscreen counts without a look at where it is,
        // such as one scrolled out of view.
        return handler.getCurrentState().isAccessibleOffscreen() || showsInWindow (handler.getComponent());
    }

    // Declared ahead because childrenOf and presentedSelfOrDescendant call each other. The
    // recursion ends, as each step goes to a strict descendant, which isAncestorOf checks.
    std::vector<juce::AccessibilityHandler*> childrenOf (juce::AccessibilityHandler* handler);

    // The handler itself where it is presented, else its first presented descendant.
    juce::AccessibilityHandler* presentedSelfOrDescendant (juce::AccessibilityHandler* handler)
    {
        if (isPresented (*handler))
            return handler;

        // Returns in its first pass: the loop takes the first child and leaves nullptr for an
        // empty list.
        for (auto* child : childrenOf (handler))
            return child;

        return nullptr;
    }

    // JUCE's AccessibilityHandler::getChildren, with showsInWindow to tell
    // which handlers show: the focus container's components in focus order,
    // each by its handler or its nearest presented descendant. The
    // application's children are its windows.
    std::vector<juce::AccessibilityHandler*> childrenOf (juce::AccessibilityHandler* handler)
    {
        // nullptr stands for the application. The root's Target has no handler and a window's
        // getParent gives none, so handleAccessible and indexInParent both arrive here without a
        // case of their own.
        if (handler == nullptr)
            return windows();

        auto& component = handler->getComponent();
        std::vector<juce::AccessibilityHandler*> children;

        // Only a focus container or a window has children in this tree. Controls inside any other
        // component turn up in the list of a container above it.
        if (! component.isFocusContainer() && component.getParentComponent() != nullptr)
            return children;

        // Several components can lead to the same handler, such as the parts of a control that
        // have none of their own, and the default component comes up twice. Each handler is
        // entered once, at the first place it appears.
        const auto add = [&] (juce::Component* focusable)
        {
            auto* child = enclosingHandler (focusable);

            // A component without a handler leads to one above it, which may be HANDLER itself or
            // lie outside it. The ancestor test drops both.
            if (child == nullptr || ! child->getCurrentState().isFocusable() || ! isAncestorOf (*handler, child))
                return;

            if (auto* presented = presentedSelfOrDescendant (child))
                if (std::find (children.begin(), children.end(), presented) == children.end())
                    children.push_back (presented);
        };

        if (auto traverser = component.createFocusTraverser())
        {
            // The default component leads the list, and the others follow in the traverser's
            // order. It may be null, which add ignores.
            add (traverser->getDefaultComponent (&component));

            for (auto* focusable : traverser->getAllComponents (&component))
                add (focusable);
        }

        return children;
    }

    // The presented descendant of HANDLER at a logical point on the screen:
    // the component there, or the nearest of its parents that is presented
    // (a slider for its text box).
    juce::AccessibilityHandler* childAt (const juce::AccessibilityHandler& handler, juce::Point<int> point)
    {
        // The first presented handler met on the way up settles the answer. If that is the given
        // handler itself, or belongs to another window lying on top, the result is nullptr and
        // nothing further up is tried.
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
        // At a global scale of 1.5 on a display of scale 1, a logical x of 100 becomes 150. The
        // global scale is multiplied in here because logicalToPhysical accounts only for the
        // display's own.
        const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
        return juce::Desktop::getInstance().getDisplays().logicalToPhysical (logical.toFloat() * scale).toNearestInt();
    }

    juce::Point<int> logical (juce::Point<int> physicalPoint)
    {
        // Undoes physical in the reverse order, first the display's scale and then the global one:
        // 150 comes back as 100. Both functions round to whole pixels, so a trip there and back
        // need not end on the very same pixel.
        const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
        return (juce::Desktop::getInstance().getDisplays().physicalToLogical (physicalPoint.toFloat()) / scale).roundToInt();
    }

    // The size is the same in all three systems; only the position differs. A control at (500,
    // 300) on the screen, in a window at (400, 200), is at (100, 100) in the window's coordinates.
    // Both rectangles are turned into the screen's pixels before the subtraction, so that the
    // difference is in pixels as well.
    juce::Rectangle<int> extentsOf (const juce::AccessibilityHandler& handler, std::uint32_t coordinates)
    {
        const auto& component = handler.getComponent();
        const auto screen = physical (component.getScreenBounds());

        if (coordinates == ATSPI_COORD_TYPE_WINDOW)
            if (auto* top = component.getTopLevelComponent())
                return screen - physical (top->getScreenBounds()).getPosition();

        // A window has no parent handler and so falls through: its place in its parent is its
        // place on the screen.
        if (coordinates == ATSPI_COORD_TYPE_PARENT)
            if (auto* parent = handler.getParent())
                return screen - physical (parent->getComponent().getScreenBounds()).getPosition();

        return screen;
    }

    // The point that a client gives as X and Y in COORDINATES (of HANDLER's
    // window, its parent or the screen), as a logical point on the screen; none
    // where it lies so far off that no screen reaches it, and measuring from it
    // could overflow.
    std::optional<juce::Point<int>> screenPointOf (const juce::AccessibilityHandler& handler, int x, int y,
                                                   std::uint32_t coordinates)
    {
        // 16,777,216 pixels either way. The sums below are made in 64 bits, because a client's
        // number near the 32-bit limit plus an origin could overflow an int before it was
        // compared. Past the test, the casts back to int lose nothing.
        constexpr std::int64_t farthest = 1 << 24;
        // The origin of the client's coordinates, found by placing HANDLER in both systems. If it
        // is at (500, 300) on the screen and at (100, 100) in its window, the origin is (400,
        // 200), and a client's (110, 105) means (510, 305). For screen coordinates the two cancel
        // out to (0, 0).
        const auto origin = extentsOf (handler, ATSPI_COORD_TYPE_SCREEN).getPosition()
                          - extentsOf (handler, coordinates).getPosition();
        const auto screenX = std::int64_t { x } + origin.x;
        const auto screenY = std::int64_t { y } + origin.y;

        if (std::abs (screenX) > farthest || std::abs (screenY) > farthest)
            return std::nullopt;

        return logical (juce::Point<int> (static_cast<int> (screenX), static_cast<int> (screenY)));
    }

    // The locale that the user chose for a category (LC_MESSAGES, LC_NUMERIC...),
    // as setlocale (category, "") would take it from the environment, but
    // without setting it: the program writes its numbers in the C locale.
    std::string userLocale (const char* category)
    {
        // An empty variable counts as unset. With LC_ALL empty, LC_NUMERIC unset and LANG set to
        // de_DE.UTF-8, the answer for LC_NUMERIC is de_DE.UTF-8.
        for (const auto* variable : { "LC_ALL", category, "LANG" })
            if (const auto* value = std::getenv (variable); value != nullptr && *value != 0)
                return value;

        return "C";
    }

    // Replaces RANGE of an editor's text with TEXT. A TextEditor takes it as it
    // takes typing and pasting, through its input restrictions (such as its
    // longest text).
    void replaceText (juce::AccessibilityHandler& handler, juce::Range<int> range, const juce::String& text)
    {
        if (auto* editor = dynamic_cast<juce::TextEditor*> (&handler.getComponent()))
        {
            // Selecting first makes the insertion a replacement. An empty range only places the
            // caret, so TEXT is inserted there; an empty TEXT only deletes the range. The three
            // editing calls of handleEditableText all come down to this.
            editor->setHighlightedRegion (range);
            editor->insertTextAtCaret (text);
            return;
        }

        // For any other component the whole text is put together again: replacing 1 to 3 of "abcd"
        // by "x" gives "a", "x" and "d". The text interface has to exist, and interfacesOf sees to
        // that by offering EditableText only where it does.
        auto& editable = *handler.getTextInterface();
        const auto all = editable.getAllText();
        editable.setText (all.substring (0, range.getStart()) + text + all.substring (range.getEnd()));
    }

    //==============================================================================
    // Writing D-Bus messages.
    class Writer
    {
    public:
        // Each call appends one argument, and the types appended make up the message's signature,
        // so the order of the calls is part of the protocol. The message is not owned and has to
        // outlive the Writer.
        explicit Writer (DBusMessage* message)           { dbus_message_iter_init_append (message, &iter); }

        // A string literal would fit this overload and the next equally well, so callers wrap
        // literals in std::string to choose one.
        void string (const juce::String& text)            { string (text.toStdString()); }
        void string (const std::string& text)             { basic (DBUS_TYPE_STRING, text.c_str()); }
        void path (const std::string& path)               { basic (DBUS_TYPE_OBJECT_PATH, path.c_str()); }

        void boolean (bool value)
        {
            // libdbus reads a 32-bit dbus_bool_t through the pointer, so the address of a C++ bool
            // would not do.
            dbus_bool_t b = value ? TRUE : FALSE;
            dbus_message_iter_append_basic (&iter, DBUS_TYPE_BOOLEAN, &b);
        }

        void int32 (int value)
        {
            dbus_int32_t v = value;
            dbus_message_iter_append_basic (&iter, DBUS_TYPE_INT32, &v);
        }

        void uint32 (std::uint32_t value)
        {
            dbus_uint32_t v = value;
            dbus_message_iter_append_basic (&iter, DBUS_TYPE_UINT32, &v);
        }

        void int16 (std::int16_t value)
        {
            dbus_int16_t v = value;
            dbus_message_iter_append_basic (&iter, DBUS_TYPE_INT16, &v);
        }

        void number (double value)
        {
            dbus_message_iter_append_basic (&iter, DBUS_TYPE_DOUBLE, &value);
        }

        // container (TYPE, SIGNATURE, body): body writes into the container.
        void container (int type, const char* signature, const std::function<void (Writer&)>& body)
        {
            // The inner writer's iterator is filled in by the opening call. Between opening and
            // closing only the inner one may be written to, so a body must use the Writer it is
            // given and not the one around it.
            Writer inner;
            dbus_message_iter_open_container (&iter, type, signature, &inner.iter);
            body (inner);
            dbus_message_iter_close_container (&iter, &inner.iter);
        }

        // Structures and dictionary entries pass no signature, as libdbus takes it from what is
        // written into them. Arrays and variants must name their contents, an array even where it
        // stays empty.
        void structure (const std::function<void (Writer&)>& body)                        { container (DBUS_TYPE_STRUCT, nullptr, body); }
        void array (const char* signature, const std::function<void (Writer&)>& body)     { container (DBUS_TYPE_ARRAY, signature, body); }
        void variant (const char* signature, const std::function<void (Writer&)>& body)   { container (DBUS_TYPE_VARIANT, signature, body); }
        void entry (const std::function<void (Writer&)>& body)                            { container (DBUS_TYPE_DICT_ENTRY, nullptr, body); }

        void rect (juce::Rectangle<int> r)
        {
            structure ([&] (Writer& w) { w.int32 (r.getX()); w.int32 (r.getY()); w.int32 (r.getWidth()); w.int32 (r.getHeight()); });
        }

    private:
        Writer() = default;

        // For strings and object paths libdbus wants the address of the pointer, not the pointer.
        // The text has to be valid UTF-8, and a path has to be a well-formed object path.
        void basic (int type, const char* text)
        {
            dbus_message_iter_append_basic (&iter, type, &text);
        }

        DBusMessageIter iter;
    };

    // Reading a call's arguments, once its signature has been checked.
    class Reader
    {
    public:
        // Each method reads at the current position and steps on to the next argument. None checks
        // what is there, and libdbus does not convert between types, so the caller must first have
        // compared the signature or asked type(). The message has to outlive the reader.
        explicit Reader (DBusMessage* message)  { dbus_message_iter_init (message, &iter); }

        juce::String string()
        {
            // The pointer belongs to the message; the String returned holds a copy of its own.
            const char* text = nullptr;
            dbus_message_iter_get_basic (&iter, &text);
            dbus_message_iter_next (&iter);
            return juce::String::fromUTF8 (text);
        }

        int int32()
        {
            dbus_int32_t value = 0;
            dbus_message_iter_get_basic (&iter, &value);
            dbus_message_iter_next (&iter);
            return value;
        }

        std::uint32_t uint32()
        {
            dbus_uint32_t value = 0;
            dbus_message_iter_get_basic (&iter, &value);
            dbus_message_iter_next (&iter);
            return value;
        }

        bool boolean()
        {
            dbus_bool_t value = FALSE;
            dbus_message_iter_get_basic (&iter, &value);
            dbus_message_iter_next (&iter);
            return value != FALSE;
        }

        // A reader for what a variant, structure or array argument holds.
        Reader variant()    { return inside(); }
        Reader structure()  { return inside(); }
        Reader array()      { return inside(); }

        int type()  { return dbus_message_iter_get_arg_type (&iter); }

        // A number of any numeric D-Bus type, as a double.
        bool number (double& result)
        {
            // Takes doubles and 32-bit integers; any other type gives false and leaves the result
            // as it was. A double is read without stepping on, which is enough inside a variant,
            // as it holds a single value.
            switch (type())
            {
                case DBUS_TYPE_DOUBLE:  { double v = 0; dbus_message_iter_get_basic (&iter, &v); result = v; return true; }
                case DBUS_TYPE_INT32:   result = int32(); return true;
                case DBUS_TYPE_UINT32:  result = uint32(); return true;
                default:                return false;
            }
        }

    private:
        Reader() = default;

        // Gives a reader placed at the container's first element and moves this one past the whole
        // container. A loop can therefore call structure() once per element until type() no longer
        // says structure, as askForKeyListeners does.
        Reader inside()
        {
            Reader inner;
            dbus_message_iter_recurse (&iter, &inner.iter);
            dbus_message_iter_next (&iter);
            return inner;
        }

        DBusMessageIter iter;
    };

    //==============================================================================
    // A bus connection watched by the message loop.
    class Connection
    {
    public:
        using Handler = std::function<DBusHandlerResult (DBusMessage*)>;

        // Connects without blocking on the bus and says hello; nullptr where
        // the address cannot be reached.
        static std::unique_ptr<Connection> open (const std::string& address)
        {
            // The connection is a private one because the destructor closes it, which libdbus
            // allows only for those. The error's text is freed unread: a bus that cannot be
            // reached is an ordinary case, told by nullptr.
            DBusError error;
            dbus_error_init (&error);
            auto* raw = dbus_connection_open_private (address.c_str(), &error);
            dbus_error_free (&error);

            if (raw == nullptr)
                return nullptr;

            return std::unique_ptr<Connection> (new Connection (raw));
        }

        ~Connection()
        {
            // Closing removes the watches, and with them the message loop's callbacks.
            dbus_connection_close (connection);
            dbus_connection_unref (connection);
        }

        DBusConnection* get() const  { return connection; }
        bool isOpen() const          { return dbus_connection_get_is_connected (connection) != FALSE; }
        std::string uniqueName() const
        {
            // Empty until the reply to Hello has set the name, so references to the program's own
            // objects can be written only after that.
            const char* name = dbus_bus_get_unique_name (connection);
            return name != nullptr ? name : "";
        }

        // call (MESSAGE, ON_REPLY): sends a call; ON_REPLY gets the reply or error
        // later, from the message loop (never if the connection closes first).
        void call (DBusMessage* message, std::function<void (DBusMessage*)> onReply)
        {
            DBusPendingCall* pending = nullptr;

            // With an infinite timeout libdbus needs no timer, and this class gives it no
            // functions to run one. PENDING stays null where the connection is already closed, and
            // the callback is then destroyed without being called.
            if (dbus_connection_send_with_reply (connection, message, &pending, DBUS_TIMEOUT_INFINITE) && pending != nullptr)
            {
                // Moved to the heap because libdbus keeps only a plain pointer. It is deleted by
                // forget, which libdbus calls when it frees the pending call, whether or not
                // replied has run.
                auto* callback = new std::function<void (DBusMessage*)> (std::move (onReply));
                dbus_pending_call_set_notify (pending, replied, callback, forget);
                // Drops this function's reference only; libdbus holds another while the call is
                // outstanding. The reply cannot slip in before the callback is set, since it is
                // dispatched from a later turn of the same thread's loop.
                dbus_pending_call_unref (pending);
            }

            // The message is used up here in every case, so callers create one and hand it over
            // without releasing it.
            dbus_message_unref (message);
        }

        // Sends and lets go of a message, unless too much is waiting unsent.
        void send (DBusMessage* message)
        {
            if (message == nullptr)
                return;

            // Above the limit the message is released unsent and the caller is not told. Method
            // calls that go through call do not pass this test.
            if (dbus_connection_get_outgoing_size (connection) < outgoingLimit)
                dbus_connection_send (connection, message, nullptr);

            dbus_message_unref (message);
        }

        // Up to BUDGET messages to their handlers; whether more wait.
        bool dispatch (int budget)
        {
            // Stops early once no complete message is left. After BUDGET messages it reports
            // whether more wait, and the caller has to schedule another turn for them, as the
            // socket may have nothing further to wake the loop with. The handlers run inside this
            // call.
            while (budget-- > 0)
                if (dbus_connection_dispatch (connection) != DBUS_DISPATCH_DATA_REMAINS)
                    return false;

            return dbus_connection_get_dispatch_status (connection) == DBUS_DISPATCH_DATA_REMAINS;
        }

        // Requests to any object path go to HANDLER.
        void serve (Handler handler)
        {
            // Set before the registration, because handleMessage reads it. A fallback at "/" gets
            // the calls for every path below it, so no path has to be registered as handlers come
            // and go; Bridge::handle tells them apart. libdbus keeps the address of this
            // Connection, which must therefore not move: open hands it out by unique_ptr.
            objectHandler = std::move (handler);
            static const DBusObjectPathVTable table { nullptr, handleMessage, nullptr, nullptr, nullptr, nullptr };
            dbus_connection_register_fallback (connection, "/", &table, this);
        }

        std::function<void()> onDisconnect;   // called from the loop once the bus has gone
        // Called when messages are left over. The call can come from inside libdbus, where
        // dispatching is not allowed, so the function may only schedule the work; Bridge sets it
        // to dispatchLater.
        std::function<void()> onMoreToDispatch;
        std::function<void (DBusMessage*)> onSignal;   // every signal that a match rule brings

        // Asks the bus for the signals that RULE matches (a D-Bus match rule).
        void listenFor (const char* rule)
        {
            // Sent without waiting, and the bus's answer is not looked at. The signals that match
            // come in through filter and go to onSignal.
            auto* message = dbus_message_new_method_call (DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "AddMatch");
            dbus_message_append_args (message, DBUS_TYPE_STRING, &rule, DBUS_TYPE_INVALID);
            send (message);
        }

        // A bus expects Hello as the first message of a connection. Calls sent after it may be
        // queued at once, since the bus takes them in order. libdbus's own dbus_bus_register would
        // wait for the reply; here the name is stored by hand when the reply comes, so that
        // uniqueName finds it. DONE gets false for an error reply, in which case no name is set.
        void sayHello (std::function<void (bool)> done)
        {
            call (dbus_message_new_method_call (DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"),
                  [this, done = std::move (done)] (DBusMessage* reply)
                  {
                      const char* name = nullptr;
                      const bool ok = dbus_message_get_type (reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN
                                   && dbus_message_get_args (reply, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);

                      if (ok)
                          dbus_bus_set_unique_name (connection, name);

                      done (ok);
                  });
        }

    private:
        explicit Connection (DBusConnection* raw) : connection (raw)
        {
            // libdbus can end the whole process when a bus disconnects. That is turned off, so the
            // loss arrives as the Disconnected signal in filter instead.
            dbus_connection_set_exit_on_disconnect (connection, FALSE);
            // libdbus hands over the watches it already has from within this call, so addWatch
            // runs before the constructor is done. The lists it uses exist by then, as members are
            // initialised ahead of the body. The pointer to this object comes back as the data
            // argument of each static callback below.
            dbus_connection_set_watch_functions (connection, addWatch, removeWatch, toggleWatch, this, nullptr);
            dbus_connection_set_dispatch_status_function (connection, dispatchStatusChanged, this, nullptr);
            dbus_connection_add_filter (connection, filter, this, nullptr);
        }

        static void replied (DBusPendingCall* pending, void* data)
        {
            // Stealing the reply makes the reference this function's own, to be released once the
            // callback has run. The reply can also be an error message, so the callbacks compare
            // its type or signature before they read it.
            auto* reply = dbus_pending_call_steal_reply (pending);

            if (reply != nullptr)
            {
                (*static_cast<std::function<void (DBusMessage*)>*> (data)) (reply);
                dbus_message_unref (reply);
            }
        }

        // Deleting the function also destroys what it captured, and askAboutKey counts on that to
        // answer for a call that got no reply.
        static void forget (void* data)
        {
            delete static_cast<std::function<void (DBusMessage*)>*> (data);
        }

        static DBusHandlerResult handleMessage (DBusConnection*, DBusMessage* message, void* data)
        {
            auto& self = *static_cast<Connection*> (data);
            // Before serve has been called, and on the session connection, which does not serve,
            // the message is left to libdbus.
            return self.objectHandler ? self.objectHandler (message) : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        }

        static DBusHandlerResult filter (DBusConnection*, DBusMessage* message, void* data)
        {
            // Returns NOT_YET_HANDLED in every case, so it only looks on: a message that has
            // passed through here still goes to the object handler.
            if (dbus_message_is_signal (message, DBUS_INTERFACE_LOCAL, "Disconnected"))
            {
                // Not from inside libdbus's dispatch: the owner may delete this connection.
                auto& self = *static_cast<Connection*> (data);
                if (self.onDisconnect)
                    juce::MessageManager::callAsync (self.onDisconnect);
            }
            else if (dbus_message_get_type (message) == DBUS_MESSAGE_TYPE_SIGNAL)
            {
                auto& self = *static_cast<Connection*> (data);
                if (self.onSignal)
                    self.onSignal (message);
            }

            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        }

        static void dispatchStatusChanged (DBusConnection*, DBusDispatchStatus status, void* data)
        {
            auto& self = *static_cast<Connection*> (data);

            // Messages can lie complete in libdbus's queue with nothing left on the socket to wake
            // the loop. This report is then what gets them dispatched.
            if (status == DBUS_DISPATCH_DATA_REMAINS && self.onMoreToDispatch)
                self.onMoreToDispatch();
        }

        //==============================================================================
        // libdbus's watches, as callbacks of the message loop: one per socket, for
        // reading or writing as libdbus asks.
        static dbus_bool_t addWatch (DBusWatch* watch, void* data)
        {
            auto& self = *static_cast<Connection*> (data);
            // Listed before rewatch is called, because rewatch works out the socket's events from
            // the list; removeWatch takes the watch off first for the same reason. The TRUE below
            // tells libdbus that the watch was taken, where FALSE would mean that memory ran out.
            self.watches.push_back (watch);
            self.rewatch (dbus_watch_get_unix_fd (watch));
            return TRUE;
        }

        static void removeWatch (DBusWatch* watch, void* data)
        {
            auto& self = *static_cast<Connection*> (data);
            self.watches.erase (std::remove (self.watches.begin(), self.watches.end(), watch), self.watches.end());
            self.rewatch (dbus_watch_get_unix_fd (watch));
        }

        // libdbus switches its writing watch on while output is waiting and off once it is sent.
        // The watch's enabled flag has already changed when this is called, so working the
        // socket's events out again is enough.
        static void toggleWatch (DBusWatch* watch, void* data)
        {
            static_cast<Connection*> (data)->rewatch (dbus_watch_get_unix_fd (watch));
        }

        void rewatch (int fd)
        {
            // Adds up what the enabled watches of this socket ask for, since libdbus keeps
            // separate ones for reading and writing and the loop gets a single callback per
            // socket. With reading enabled and output waiting this becomes POLLIN | POLLOUT. With
            // no watch enabled it stays 0, and the socket is left unwatched.
            short events = 0;

            for (auto* watch : watches)
            {
                if (dbus_watch_get_unix_fd (watch) != fd || ! dbus_watch_get_enabled (watch))
                    continue;

                const auto flags = dbus_watch_get_flags (watch);
                if ((flags & DBUS_WATCH_READABLE) != 0)  events |= POLLIN;
                if ((flags & DBUS_WATCH_WRITABLE) != 0)  events |= POLLOUT;
            }

            // The events are fixed when a callback is registered, so the old one goes first and a
            // new one takes its place. POLLOUT must not stay on without need: a socket can nearly
            // always be written to, and the loop would wake again and again.
            if (std::find (watchedFds.begin(), watchedFds.end(), fd) != watchedFds.end())
            {
                juce::LinuxEventLoop::unregisterFdCallback (fd);
                watchedFds.erase (std::remove (watchedFds.begin(), watchedFds.end(), fd), watchedFds.end());
            }

            if (events != 0)
            {
                juce::LinuxEventLoop::registerFdCallback (fd, [this] (int ready) { handleReady (ready); }, events);
                watchedFds.push_back (fd);
            }
        }

        void handleReady (int fd)
        {
            // The loop tells which socket is ready but not for what, so the socket is asked once
            // more, with a timeout of 0 that returns at once. If nothing is ready any more, or
            // poll fails, there is nothing to do.
            pollfd ready { fd, POLLIN | POLLOUT, 0 };

            if (poll (&ready, 1, 0) <= 0)
                return;

            unsigned flags = 0;
            if ((ready.revents & POLLIN) != 0)   flags |= DBUS_WATCH_READABLE;
            if ((ready.revents & POLLOUT) != 0)  flags |= DBUS_WATCH_WRITABLE;
            if ((ready.revents & POLLHUP) != 0)  flags |= DBUS_WATCH_HANGUP;
            if ((ready.revents & POLLERR) != 0)  flags |= DBUS_WATCH_ERROR;

            // Handling one watch can remove another; take them one at a time.
            for (std::size_t i = 0; i < watches.size(); ++i)
            {
                auto* watch = watches[i];

                if (dbus_watch_get_unix_fd (watch) != fd || ! dbus_watch_get_enabled (watch))
                    continue;

                // A watch's own flags name only reading and writing. Hangup and error are added
                // because they concern every watch: with POLLIN and POLLHUP both reported, a watch
                // for writing is still told of the hangup.
                const auto wanted = dbus_watch_get_flags (watch) | DBUS_WATCH_HANGUP | DBUS_WATCH_ERROR;
                if ((flags & wanted) != 0)
                    dbus_watch_handle (watch, flags & wanted);
            }

            // Handling a watch only moves bytes between the socket and libdbus; the messages that
            // came in are run here, at most 32 of them in one go.
            if (dispatch (dispatchBudget) && onMoreToDispatch)
                onMoreToDispatch();
        }

        DBusConnection* connection;
        Handler objectHandler;
        // Owned by libdbus; a pointer is listed from addWatch until removeWatch.
        std::vector<DBusWatch*> watches;
        // The sockets that have a callback at present, so that rewatch unregisters only what it
        // has registered.
        std::vector<int> watchedFds;
    };

    //==============================================================================
    // Replies and signals.
    DBusMessage* errorReply (DBusMessage* call, const char* name, const juce::String& text)
    {
        // The new message is addressed to the sender of CALL and belongs to the caller, who passes
        // it to send or releases it.
        return dbus_message_new_error (call, name, text.toRawUTF8());
    }

    void writeRef (Writer& w, const std::string& bus, const std::string& path)
    {
        // AT-SPI refers to an object by two parts, the bus name of the program that owns it and
        // its path there, because the same path exists in many programs.
        w.structure ([&] (Writer& s) { s.string (bus); s.path (path); });
    }

    // The name a key goes by where it types nothing, as Xlib names keysyms.
    juce::String keyName (std::uint32_t keysym)
    {
        switch (keysym)
        {
            case 0xff08: return "BackSpace";    case 0xff09: return "Tab";         case 0xfe20: return "ISO_Left_Tab";
            case 0xff0d: return "Return";       case 0xff1b: return "Escape";      case 0xffff: return "Delete";
            case 0xff50: return "Home";         case 0xff51: return "Left";        case 0xff52: return "Up";
            case 0xff53: return "Right";        case 0xff54: return "Down";        case 0xff55: return "Page_Up";
            case 0xff56: return "Page_Down";    case 0xff57: return "End";         case 0xff63: return "Insert";
            case 0x0020: return "space";        case 0xffe1: return "Shift_L";     case 0xffe2: return "Shift_R";
            case 0xffe3: return "Control_L";    case 0xffe4: return "Control_R";   case 0xffe9: return "Alt_L";
            case 0xffea: return "Alt_R";        case 0xffe5: return "Caps_Lock";   case 0xff7f: return "Num_Lock";
            case 0xff8d: return "KP_Enter";     case 0xff95: return "KP_Home";     case 0xff96: return "KP_Left";
            case 0xff97: return "KP_Up";        case 0xff98: return "KP_Right";    case 0xff99: return "KP_Down";
            case 0xff9a: return "KP_Prior";     case 0xff9b: return "KP_Next";     case 0xff9c: return "KP_End";
            case 0xff9d: return "KP_Begin";     case 0xff9e: return "KP_Insert";   case 0xff9f: return "KP_Delete";
            case 0xffaa: return "KP_Multiply";  case 0xffab: return "KP_Add";      case 0xffad: return "KP_Subtract";
            case 0xffaf: return "KP_Divide";
            default:     break;
        }

        // The function keys follow each other: 0xffbe gives F1, and 0xffc9, eleven further on,
        // gives F12.
        if (keysym >= 0xffbe && keysym <= 0xffc9)
            return "F" + juce::String (keysym - 0xffbe + 1);

        // The keypad's digits do the same, from 0xffb0 for KP_0 to 0xffb9 for KP_9. A key in none
        // of these lists gets an empty name.
        if (keysym >= 0xffb0 && keysym <= 0xffb9)
            return "KP_" + juce::String (keysym - 0xffb0);

        return {};
    }

    //==============================================================================
    class Bridge;
    // The bridge between start and stop, else null. The functions that dispatchLater and
    // checkLabelsLater post to the loop capture nothing and look here when they run, so one that
    // is still queued when the bridge goes does nothing.
    Bridge* running = nullptr;

    // Watches keyboard and mouse input for what may change a label without JUCE
    // telling its accessibility layer ("Train some more" rewriting the error and
    // the epoch total): checked once the input has been handled.
    class InputWatcher : public juce::KeyListener, public juce::MouseListener
    {
    public:
        explicit InputWatcher (std::function<void()> onInput) : changed (std::move (onInput)) {}

        // Returns false so that the key goes on to whatever handles it. The component has not
        // acted on the key yet at this point, so changed must only schedule a check for later.
        bool keyPressed (const juce::KeyPress&, juce::Component*) override    { changed(); return false; }
        bool keyStateChanged (bool, juce::Component*) override                { changed(); return false; }
        void mouseUp (const juce::MouseEvent&) override                       { changed(); }

        // The keys go to the focused component first: listen there.
        void follow (juce::Component* focused)
        {
            // followed is a weak reference, so a component that was deleted in the meantime reads
            // as null and is not touched. Taking the listener off here first keeps it on one
            // component at a time.
            if (auto* before = followed.get())
                before->removeKeyListener (this);

            followed = focused;

            if (focused != nullptr)
                focused->addKeyListener (this);
        }

    private:
        std::function<void()> changed;
        juce::WeakReference<juce::Component> followed;
    };

    class Bridge
    {
    public:
        Bridge()
            : input ([this] { checkLabelsLater(); })
        {
        }

        ~Bridge()
        {
            // Undoes what embed and focusMovedTo have set up outside this object. The listeners
            // call back into the bridge, so they must be off before its members go.
            watch_keys (false);
            input.follow (nullptr);
            juce::Desktop::getInstance().removeGlobalMouseListener (&input);
        }

        // Tries three ways in turn: NO_AT_BRIDGE set to 1 turns the bridge off, AT_SPI_BUS_ADDRESS
        // names the accessibility bus directly, and otherwise the session bus is asked for it.
        // Where a bus cannot be reached it simply returns; the bridge then stays unregistered and
        // sends no events.
        void start()
        {
            if (juce::SystemStats::getEnvironmentVariable ("NO_AT_BRIDGE", {}) == "1")
                return;

            if (const auto direct = juce::SystemStats::getEnvironmentVariable ("AT_SPI_BUS_ADDRESS", {}); direct.isNotEmpty())
                return connectAccessibilityBus (direct.toStdString());

            const auto address = sessionBusAddress();
            if (address.empty())
                return;

            session = Connection::open (address);
            if (session == nullptr)
                return;

            // filter posts this to the message loop, so the connection is not deleted from inside
            // its own dispatch.
            session->onDisconnect = [this] { session.reset(); };
            session->onMoreToDispatch = [this] { dispatchLater(); };
            // Nothing waits for the outcome of Hello: the question below is queued right behind
            // it, and its own reply is checked.
            session->sayHello ([] (bool) {});

            // The launcher holds the accessibility bus's address; asking may start it.
            session->call (dbus_message_new_method_call ("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"),
                           [this] (DBusMessage* reply)
                           {
                               // The address belongs to the reply and is copied into a std::string
                               // on the way to connectAccessibilityBus. An error reply or an empty
                               // address leaves the program running without the accessibility bus.
                               const char* busAddress = nullptr;

                               if (dbus_message_get_type (reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN
                                   && dbus_message_get_args (reply, nullptr, DBUS_TYPE_STRING, &busAddress, DBUS_TYPE_INVALID)
                                   && busAddress != nullptr && *busAddress != 0)
                               {
                                   connectAccessibilityBus (busAddress);
                               }

                               // Not needed any more; closed once this reply has been dispatched.
                               juce::MessageManager::callAsync ([] { if (running != nullptr) running->session.reset(); });
                           });
        }

        bool isRegistered() const  { return registered; }

        // Asks the registry whether a screen reader takes a key for a command of
        // its own (Orca's keypad and Insert commands), as GTK and Qt do, and lets
        // it echo the key. The program does not wait: ANSWER comes through the
        // message loop, exactly once, with false if the bus goes before replying.
        bool askAboutKey (const KeyEvent& event, std::function<void (bool)> answer)
        {
            // False means that nobody was asked and ANSWER will not be called, so the caller has
            // to decide about the key itself.
            if (! registered || keyListeners.empty())
                return false;

            auto* message = dbus_message_new_method_call (registryName, deviceEventControllerPath, deviceEventControllerInterface,
                                                          "NotifyListenersSync");
            // A space counts as white space and so not as printable: it goes out by its name,
            // "space", with the flag false, while the letter a goes out as itself with the flag
            // true. Control characters below 0x20 go by name as well.
            const auto printable = event.text.isNotEmpty() && ! juce::CharacterFunctions::isWhitespace (event.text[0])
                                   && event.text[0] >= 0x20;

            Writer (message).structure ([&] (Writer& w)
            {
                // 0 for a press and 1 for a release. The order and types of these seven values are
                // the structure's layout, (uinnisb), so none may be moved or widened.
                w.uint32 (event.pressed ? 0u : 1u);
                w.int32 (static_cast<int> (event.keysym));
                // Key code and modifiers go as 16-bit numbers, as the registry reads them.
                w.int16 (static_cast<std::int16_t> (event.keycode));
                w.int16 (static_cast<std::int16_t> (event.modifiers));
                w.int32 (static_cast<int> (event.time));
                w.string (printable ? event.text : keyName (event.keysym));
                w.boolean (printable);
            });

            // Answers false when dropped unanswered (the bus went, or the call
            // could not be sent).
            struct Answer
            {
                std::function<void (bool)> give;

                void operator() (bool taken)
                {
                    // The function is emptied before it is called, so a second call, or the
                    // destructor after a reply, finds nothing left and the answer is given once.
                    if (auto once = std::exchange (give, nullptr))
                        once (taken);
                }

                Answer() = default;
                Answer (const Answer&) = delete;
                Answer& operator= (const Answer&) = delete;
                ~Answer()  { (*this) (false); }
            };

            // Made in place, never copied: a copy's destructor would answer at once.
            auto pending = std::make_shared<Answer>();
            pending->give = std::move (answer);

            // std::function may copy what it holds, which copies the shared_ptr and not the
            // Answer. When libdbus lets go of the callback the last reference goes with it, and
            // the destructor gives the answer if no reply has.
            bus->call (message, [pending] (DBusMessage* reply)
            {
                // An error reply, or one without a boolean, counts as a key that was not taken.
                dbus_bool_t taken = FALSE;

                if (dbus_message_get_type (reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN
                    || ! dbus_message_get_args (reply, nullptr, DBUS_TYPE_BOOLEAN, &taken, DBUS_TYPE_INVALID))
                    taken = FALSE;

                (*pending) (taken != FALSE);
            });

            return true;
        }

        //==============================================================================
        void created (const juce::AccessibilityHandler& handler)
        {
            // Recorded whether or not the registry has answered yet, so that a change made later
            // is seen as a change and not as a first sighting.
            if (isTextRole (handler))
                remember (handler);
        }

        void destroyed (std::uint32_t id)
        {
            // The handler is on its way out, so only its id is used. Clearing the two ids below
            // keeps focusMovedTo from treating a control or window that has gone as the current
            // one.
            labels.erase (id);

            if (focusedId == id)
                focusedId = 0;

            if (activeWindowId == id)
                activeWindowId = 0;
        }

        // Turns JUCE's events into AT-SPI's signals. A changed value without a numeric range is a
        // changed text and goes the way of textChanged; changes of structure or row selection send
        // nothing of their own. Every case ends in checkLabelsLater, because the listeners of the
        // control that changed may have rewritten a label that JUCE does not report.
        void changed (const juce::AccessibilityHandler& handler, juce::AccessibilityEvent event)
        {
            if (! registered)
                return;

            const auto path = pathOf (handler);

            switch (event)
            {
                case juce::AccessibilityEvent::valueChanged:
                    if (auto* value = numericValueOf (handler))
                        emit (path, objectEvents, "PropertyChange", "accessible-value", 0, 0,
                              "d", [&] (Writer& w) { w.number (value->getCurrentValue()); });
                    else
                        checkText (handler);
                    break;

                case juce::AccessibilityEvent::titleChanged:
                    emit (path, objectEvents, "PropertyChange", "accessible-name", 0, 0,
                          "s", [&] (Writer& w) { w.string (handler.getTitle()); });
                    break;

                case juce::AccessibilityEvent::textChanged:
                    checkText (handler);
                    break;

                case juce::AccessibilityEvent::textSelectionChanged:
                    // An editor moves its caret as it takes the keyboard focus, before
                    // JUCE hands it the accessibility focus: screen readers want the
                    // focus first, or they move to the editor without a word.
                    if (idOf (handler) != focusedId && handler.getComponent().hasKeyboardFocus (false))
                        focusMovedTo (&handler);

                    if (auto* text = handler.getTextInterface())
                    {
                        // The caret's new offset travels in the first number. The signal's layout
                        // requires a value at the end, which has nothing to say here and is 0.
                        emit (path, objectEvents, "TextCaretMoved", "", text->getTextInsertionOffset(), 0,
                              "i", [] (Writer& w) { w.int32 (0); });
                        emit (path, objectEvents, "TextSelectionChanged", "", 0, 0,
                              "i", [] (Writer& w) { w.int32 (0); });
                    }
                    break;

                case juce::AccessibilityEvent::structureChanged:
                case juce::AccessibilityEvent::rowSelectionChanged:
                    break;
            }

            checkLabelsLater();
        }

        // An announcement goes out only where a screen reader listens for it;
        // the others hear what the program announces as the focused control's
        // new description.
        void announce (const juce::String& text)
        {
            if (registered && ! announcementListeners.empty())
            {
                // The signal comes from the focused control, or from the root where nothing has
                // the focus or its handler has gone.
                auto* focused = handlerFor (focusedId);
                emit (focused != nullptr ? pathOf (*focused) : std::string (rootPath), objectEvents, "Announcement", "",
                      politeAnnouncement, 0, "s", [&] (Writer& w) { w.string (text); });
                // Kept for checkDescription: if the same text then turns up as the focused
                // control's description, it is not sent a second time.
                announced = text;
            }

            checkLabelsLater();
        }

        void treeChanged (const juce::AccessibilityHandler& handler, TreeEvent event)
        {
            if (event == TreeEvent::created)
                created (handler);

            if (! registered)
                return;

            // created has been dealt with above, and a destroyed handler is cleaned up by its id
            // through handler_destroyed, so neither sends anything from here.
            switch (event)
            {
                case TreeEvent::focused:        focusChanged (handler); break;
                case TreeEvent::window_opened:  windowChanged (handler, true); break;
                case TreeEvent::window_closed:  windowChanged (handler, false); break;
                case TreeEvent::moved:          checkShowing (handler); break;
                case TreeEvent::created:
                case TreeEvent::destroyed:      break;
            }

            checkLabelsLater();
        }

    private:
        //==============================================================================
        static std::string sessionBusAddress()
        {
            // An address given in the environment wins over the runtime directory's socket, and is
            // used as it stands.
            const auto address = juce::SystemStats::getEnvironmentVariable ("DBUS_SESSION_BUS_ADDRESS", {});
            if (address.isNotEmpty())
                return address.toStdString();

            // The per-user bus of systemd sessions; never libdbus's autolaunch, which
            // would start a bus of its own.
            const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
            // The word struct is needed because a function is called stat too. Only a path that
            // exists and is a socket is taken: with XDG_RUNTIME_DIR at /run/user/1000 the address
            // becomes unix:path=/run/user/1000/bus.
            struct stat info {};
            const auto socket = runtime + "/bus";

            if (runtime.isNotEmpty() && stat (socket.toRawUTF8(), &info) == 0 && S_ISSOCK (info.st_mode))
                return "unix:path=" + socket.toStdString();

            return {};
        }

        void connectAccessibilityBus (const std::string& address)
        {
            bus = Connection::open (address);
            if (bus == nullptr)
                return;

            // All callbacks are in place before Hello goes out, so that no signal or call which
            // follows finds one unset. The match rules and the registration wait for Hello's
            // reply, because embed sends the unique name and that is empty until then.
            bus->onDisconnect = [this] { disconnected(); };
            bus->onMoreToDispatch = [this] { dispatchLater(); };
            bus->onSignal = [this] (DBusMessage* signal) { signalled (signal); };
            bus->serve ([this] (DBusMessage* message) { return handle (message); });
            bus->sayHello ([this] (bool ok)
            {
                if (! ok)
                    return;

                // Before registering: a registry that starts or listens from now on is heard of.
                bus->listenFor ("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged'");
                bus->listenFor ("type='signal',sender='org.a11y.atspi.Registry',interface='org.a11y.atspi.DeviceEventListener'");
                bus->listenFor ("type='signal',sender='org.a11y.atspi.Registry',interface='org.a11y.atspi.Registry'");
                embed();
            });
        }

        // The registry and the screen readers, followed as GTK's bridge follows
        // them: a registry that the bus starts anew (after the last one was
        // killed) gets the application again, and keys are asked about only
        // while a screen reader listens for them.
        void signalled (DBusMessage* signal)
        {
            const char* name = nullptr;
            const char* before = nullptr;
            const char* after = nullptr;

            // The arguments are a bus name, its owner before and its owner now; an empty last one
            // means that the name has gone. The sender is compared as well, so that only the bus
            // itself is believed.
            if (dbus_message_is_signal (signal, DBUS_INTERFACE_DBUS, "NameOwnerChanged")
                && dbus_message_has_sender (signal, DBUS_SERVICE_DBUS)
                && dbus_message_get_args (signal, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                                          DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID))
            {
                if (std::string (name) == registryName)
                {
                    // The counts came from the registry that has gone, so they are dropped in
                    // either case. With a new owner, embed registers again and asks for both lists
                    // anew. Without one they stay empty, and askAboutKey asks nobody.
                    keyListeners.clear();
                    announcementListeners.clear();

                    if (*after != 0)
                        embed();
                }
                else if (*after == 0)
                {
                    keyListeners.erase (name);   // a screen reader gone without a word
                    // The maps are keyed by unique names such as :1.42. A name that never listened
                    // is in neither, and erase ignores it.
                    announcementListeners.erase (name);
                }

                return;
            }

            const bool eventAdded = dbus_message_is_signal (signal, registryName, "EventListenerRegistered");

            // Only the two leading strings are read, the listener's bus name and the event, so a
            // signature that begins with ss is enough, whatever follows.
            if ((eventAdded || dbus_message_is_signal (signal, registryName, "EventListenerDeregistered"))
                && std::string (dbus_message_get_signature (signal)).rfind ("ss", 0) == 0)
            {
                Reader args (signal);
                // The name has to be read before the event, in a statement of its own, as each
                // string() steps the reader on.
                const auto listener = args.string().toStdString();

                if (! hearsAnnouncements (args.string()))
                    return;

                // Counted and not just noted, because one screen reader may register several
                // times: after two registrations and one removal the count is 1 and it still
                // listens. At 0 the entry goes, so that an empty map means nobody listens. A
                // removal for an unknown name is ignored.
                if (eventAdded)
                    ++announcementListeners[listener];
                else if (auto found = announcementListeners.find (listener); found != announcementListeners.end() && --found->second <= 0)
                    announcementListeners.erase (found);

                return;
            }

            const bool added = dbus_message_is_signal (signal, deviceListenerInterface, "KeystrokeListenerRegistered");
            const bool removed = dbus_message_is_signal (signal, deviceListenerInterface, "KeystrokeListenerDeregistered");

            // The whole signature is compared here, because the name lies inside a structure that
            // the Reader is about to enter.
            if (! (added || removed) || ! dbus_message_has_signature (signal, keyListenerSignature))
                return;

            const auto listener = Reader (signal).structure().string().toStdString();

            if (added)
                ++keyListeners[listener];
            else if (auto found = keyListeners.find (listener); found != keyListeners.end() && --found->second <= 0)
                keyListeners.erase (found);
        }

        // The screen readers that listen for keys now, by bus name: the
        // registry's list, which the signals after it keep up to date.
        void askForKeyListeners()
        {
            auto* message = dbus_message_new_method_call (registryName, deviceEventControllerPath, deviceEventControllerInterface,
                                                          "GetKeystrokeListeners");
            bus->call (message, [this] (DBusMessage* reply)
            {
                // An error reply has another signature and ends here, with the counts left as they
                // are.
                if (! dbus_message_has_signature (reply, (std::string ("a") + keyListenerSignature).c_str()))
                    return;

                // The list replaces the counts. A registration signalled before this reply is
                // already in the registry's list, and adding the two together would count it
                // twice.
                keyListeners.clear();
                auto listeners = Reader (reply).array();

                // type() stops saying structure after the last element, and at once for an empty
                // list.
                while (listeners.type() == DBUS_TYPE_STRUCT)
                    ++keyListeners[listeners.structure().string().toStdString()];
            });
        }

        // Whether a listener for EVENT, as the registry names events
        // ("Object:Announcement:", "Object:" for all of them), hears announcements.
        static bool hearsAnnouncements (const juce::String& event)
        {
            // "Object:Announcement:" splits into Object, Announcement and an empty part, and an
            // empty part asks for anything, so it matches; so does "Object:".
            // "Object:StateChanged:focused" fails at its second part. Past the end of its list
            // announcement[i] is empty, so a third part that is not empty fails as well.
            const auto wanted = juce::StringArray::fromTokens (event, ":", {});
            const juce::StringArray announcement { "Object", "Announcement" };

            for (int i = 0; i < wanted.size(); ++i)
                if (wanted[i].isNotEmpty() && wanted[i] != announcement[i])
                    return false;

            return true;
        }

        // The screen readers that listen for announcements now (Orca 45.2 and
        // later): the registry's list, which its signals keep up to date.
        void askForAnnouncementListeners()
        {
            auto* message = dbus_message_new_method_call (registryName, registryPath, registryName, "GetRegisteredEvents");
            bus->call (message, [this] (DBusMessage* reply)
            {
                if (! dbus_message_has_signature (reply, "a(ss)"))
                    return;

                // Replaced as a whole, as in askForKeyListeners. A screen reader appears once for
                // each event it registered, and every one that covers announcements adds to its
                // count.
                announcementListeners.clear();
                auto events = Reader (reply).array();

                while (events.type() == DBUS_TYPE_STRUCT)
                {
                    auto event = events.structure();
                    const auto listener = event.string().toStdString();

                    if (hearsAnnouncements (event.string()))
                        ++announcementListeners[listener];
                }
            });
        }

        // Registers the application with the registry, which answers with the
        // desktop: the application's parent.
        void embed()
        {
            // Gives the registry a reference to this program's root and gets back one to the
            // desktop. Events start only once the first reply has set registered. It runs again
            // for each new registry, from signalled.
            auto* message = dbus_message_new_method_call (registryName, rootPath, "org.a11y.atspi.Socket", "Embed");
            Writer (message).structure ([&] (Writer& w) { w.string (bus->uniqueName()); w.path (rootPath); });

            bus->call (message, [this] (DBusMessage* reply)
            {
                if (dbus_message_get_type (reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN
                    || ! dbus_message_has_signature (reply, "(so)"))
                    return;

                // name and path point into the reply, so they are copied into the members before
                // it is released. writeParent hands them out as the root's parent.
                DBusMessageIter args, ref;
                dbus_message_iter_init (reply, &args);
                dbus_message_iter_recurse (&args, &ref);
                const char* name = nullptr;
                const char* path = nullptr;
                dbus_message_iter_get_basic (&ref, &name);
                dbus_message_iter_next (&ref);
                dbus_message_iter_get_basic (&ref, &path);
                desktopBus = name;
                desktopPath = path;
                // Has to be set before focusChanged is called below, since emit sends nothing
                // while it is false.
                registered = true;
                askForKeyListeners();
                askForAnnouncementListeners();

                juce::Desktop::getInstance().addGlobalMouseListener (&input);
                watch_keys (true);

                // The focus may have been taken before anyone could be told, so it is reported now
                // as if it had just moved.
                if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
                    if (auto* handler = focused->getAccessibilityHandler())
                        focusChanged (*handler);
            });
        }

        void disconnected()
        {
            // Takes the bridge back to where it was before it connected, without listeners, focus
            // or registration. labels is kept, because it follows the handlers and not the bus.
            watch_keys (false);
            registered = false;
            keyListeners.clear();
            announcementListeners.clear();
            focusedId = activeWindowId = 0;
            input.follow (nullptr);
            juce::Desktop::getInstance().removeGlobalMouseListener (&input);
            // Last, when registered is already false, so that nothing sends through a connection
            // that is going. The function running this is the copy that callAsync holds, so
            // deleting the Connection does not delete it along the way.
            bus.reset();
        }

        // Dispatches what the connections hold beyond one turn's budget, a turn
        // of the message loop later, so that input and painting come in between.
        void dispatchLater()
        {
            // One message at a time is posted, however often libdbus reports that more is waiting.
            if (std::exchange (dispatchPending, true))
                return;

            juce::MessageManager::callAsync ([]
            {
                if (running == nullptr)
                    return;

                // Cleared before the dispatch, so that a report made during it can post the next
                // turn.
                running->dispatchPending = false;
                bool more = false;

                // The pointers stay good through the loop because a connection is deleted from a
                // message of its own, not while it dispatches. dispatch stands on the left of ||
                // so that it is called even when more is already true.
                for (auto* connection : { running->session.get(), running->bus.get() })
                    if (connection != nullptr)
                        more = connection->dispatch (dispatchBudget) || more;

                if (more)
                    running->dispatchLater();
            });
        }

        //==============================================================================
        // Events.
        void emit (const std::string& path, const char* interface, const char* member, const juce::String& detail,
                   int detail1, int detail2, const char* dataSignature, const std::function<void (Writer&)>& data)
        {
            if (! registered || bus == nullptr)
                return;

            // All events share one layout: a detail string, two numbers, a variant and a
            // dictionary, which is left empty here. The member and the detail together name the
            // event, as StateChanged with "focused" does. send takes the message over.
            auto* signal = dbus_message_new_signal (path.c_str(), interface, member);
            Writer w (signal);
            w.string (detail);
            w.int32 (detail1);
            w.int32 (detail2);
            w.variant (dataSignature, data);
            w.array ("{sv}", [] (Writer&) {});
            bus->send (signal);
        }

        void emitState (const juce::AccessibilityHandler& handler, const char* state, bool on)
        {
            // The first number carries the new state: 1 for on and 0 for off.
            emit (pathOf (handler), objectEvents, "StateChanged", state, on ? 1 : 0, 0,
                  "i", [] (Writer& w) { w.int32 (0); });
        }

        void focusChanged (const juce::AccessibilityHandler& handler)
        {
            // The event does not say whether the focus came or went, so the handler is asked.
            // false leaves its descendants out, since the focus on a child is the child's own
            // event.
            focusMovedTo (handler.hasFocus (false) ? &handler : nullptr);
        }

        void focusMovedTo (const juce::AccessibilityHandler* focused)
        {
            // The same move can be reported twice, by the caret in changed and then by JUCE's
            // focus event. The second finds the id already current and sends nothing.
            const auto newId = focused != nullptr ? idOf (*focused) : 0;

            if (newId == focusedId)
                return;

            // The events go out in a fixed order: the old control loses the focus, the window
            // changes if it has to, and the new control gains the focus last. handlerFor gives
            // nullptr where there was no old control or it has been destroyed.
            if (auto* before = handlerFor (focusedId))
                emitState (*before, "focused", false);

            focusedId = newId;
            // Moves the key listener along with the focus, or takes it off for nullptr. The cast
            // is needed because a const handler gives a const Component, which cannot take a
            // listener.
            input.follow (focused != nullptr ? &const_cast<juce::AccessibilityHandler*> (focused)->getComponent() : nullptr);

            // activeWindowId is left alone, so a focus that comes back to the same window does not
            // announce that window again.
            if (focused == nullptr)
                return;

            // A window whose control takes the focus has become the active one.
            const auto* window = focused;
            // The handler at the top of the chain is the window. A focused window without a parent
            // is its own.
            while (auto* parent = window->getParent())
                window = parent;

            if (const auto windowId = idOf (*window); windowId != activeWindowId)
            {
                if (auto* before = handlerFor (activeWindowId))
                {
                    emitState (*before, "active", false);
                    emit (pathOf (*before), windowEvents, "Deactivate", "", 0, 0, "s", [&] (Writer& w) { w.string (before->getTitle()); });
                }

                activeWindowId = windowId;
                emit (pathOf (*window), windowEvents, "Activate", "", 0, 0, "s", [&] (Writer& w) { w.string (window->getTitle()); });
                emitState (*window, "active", true);
            }

            emitState (*focused, "focused", true);
        }

        void windowChanged (const juce::AccessibilityHandler& window, bool opened)
        {
            const auto all = windows();
            // A window that is no longer in the list gets the index just past the end: with two
            // others left, 2.
            const auto index = std::find (all.begin(), all.end(), &window) - all.begin();
            const auto path = pathOf (window);

            // This one comes from the root, as the parent whose children changed, and carries a
            // reference to the window. The second comes from the window itself.
            emit (rootPath, objectEvents, "ChildrenChanged", opened ? "add" : "remove", static_cast<int> (index), 0,
                  "(so)", [&] (Writer& w) { writeRef (w, bus->uniqueName(), path); });
            emit (path, windowEvents, opened ? "Create" : "Destroy", "", 0, 0,
                  "s", [&] (Writer& w) { w.string (window.getTitle()); });
        }

        // Labels and editors: their name, text and whether they show, as last told.
        struct Seen
        {
            juce::String name, text;
            bool showing = false;
        };

        Seen& remember (const juce::AccessibilityHandler& handler)
        {
            // A first sighting records how things are now, so the caller finds no difference and
            // sends nothing. Later calls return the old record to compare with. The reference
            // stays valid while other entries are added, as an unordered_map does not move its
            // elements.
            auto [where, added] = labels.try_emplace (idOf (handler));

            if (added)
                where->second = { handler.getTitle(), textOf (handler), handler.getComponent().isShowing() };

            return where->second;
        }

        void checkText (const juce::AccessibilityHandler& handler)
        {
            auto& seen = remember (handler);
            const auto now = textOf (handler);

            if (now == seen.text)
                return;

            // What changed, as one deletion and one insertion between a common
            // beginning and end.
            const auto& before = seen.text;
            // From "0.25" to "0.75" start stops at 2, behind "0.", and end at 1, for the 5. So "2"
            // is deleted at offset 2 and "7" inserted there.
            int start = 0;
            while (start < before.length() && start < now.length() && before[start] == now[start])
                ++start;

            // The common end must not run into the common beginning, hence the lengths less start.
            // From "aa" to "aaa" start is already 2, so end stays 0 and a single "a" is inserted
            // at offset 2.
            int end = 0;
            while (end < before.length() - start && end < now.length() - start
                   && before[before.length() - 1 - end] == now[now.length() - 1 - end])
                ++end;

            // Both pieces are cut before seen.text is overwritten, because before refers to it.
            const auto removed = before.substring (start, before.length() - end);
            const auto inserted = now.substring (start, now.length() - end);
            const auto path = pathOf (handler);
            seen.text = now;

            // The deletion goes out ahead of the insertion, so that each offset fits the text as
            // the client has it at that moment.
            if (removed.isNotEmpty())
                emit (path, objectEvents, "TextChanged", "delete", start, removed.length(),
                      "s", [&] (Writer& w) { w.string (removed); });

            if (inserted.isNotEmpty())
                emit (path, objectEvents, "TextChanged", "insert", start, inserted.length(),
                      "s", [&] (Writer& w) { w.string (inserted); });
        }

        void checkShowing (const juce::AccessibilityHandler& handler)
        {
            auto& seen = remember (handler);
            const auto showing = handler.getComponent().isShowing();

            // Only a change is signalled, so this may be called for every move of a component.
            if (showing != seen.showing)
            {
                seen.showing = showing;
                emitState (handler, "showing", showing);
            }
        }

        void checkLabels()
        {
            // checkText and checkShowing call remember, which can add to labels. Here the id is in
            // the map already, so nothing is inserted and the loop's position stays valid.
            for (auto& [id, seen] : labels)
            {
                auto* handler = handlerFor (id);
                if (handler == nullptr)
                    continue;

                if (const auto name = handler->getTitle(); name != seen.name)
                {
                    // Stored before the signal, so that the next check compares with what clients
                    // have been told.
                    seen.name = name;
                    emit (pathOf (*handler), objectEvents, "PropertyChange", "accessible-name", 0, 0,
                          "s", [&] (Writer& w) { w.string (name); });
                }

                checkText (*handler);
                checkShowing (*handler);
            }

            checkDescription();
        }

        // The focused control's description, as last seen: Orca 43 says a new
        // one, on the object that has the focus. Not what was just announced,
        // which a screen reader would hear twice.
        void checkDescription()
        {
            auto* focused = handlerFor (focusedId);
            const auto now = focused != nullptr ? focused->getDescription() : juce::String();
            // Notes whose description this is. Where the focus has moved since the last look, the
            // text differs only because the control does, so it is recorded below and not sent.
            const auto sameControl = std::exchange (describedId, focusedId) == focusedId;

            // The exchange stands first so that it runs each time: described has to be brought up
            // to date even where one of the other tests ends the check.
            if (std::exchange (described, now) == now || ! sameControl || focused == nullptr)
                return;

            // An announcement holds back one description only, since announced is emptied here. If
            // "Done" was announced and then becomes the description, nothing is sent; if the
            // description later changes away and back to "Done", it is.
            if (std::exchange (announced, juce::String()) != now)
                emit (pathOf (*focused), objectEvents, "PropertyChange", "accessible-description", 0, 0,
                      "s", [&] (Writer& w) { w.string (now); });
        }

        // Checks the labels once the messages already posted have run: a button
        // that JUCE clicks runs its listeners from a message of its own.
        void checkLabelsLater()
        {
            // One check serves everything that asks before it has run. The message posted here
            // posts a second one, which lands behind whatever was queued in the meantime.
            if (! registered || std::exchange (labelCheckPending, true))
                return;

            juce::MessageManager::callAsync ([]
            {
                juce::MessageManager::callAsync ([]
                {
                    if (running == nullptr)
                        return;

                    // Cleared before the check, so that a change which comes up during it can ask
                    // for another.
                    running->labelCheckPending = false;
                    running->checkLabels();
                });
            });
        }

        //==============================================================================
        // Requests.
        struct Target
        {
            // Either isRoot with a null handler, for the application, or a handler that is not
            // null. The code for interfaces that the root does not offer uses the handler without
            // a test.
            bool isRoot = false;
            juce::AccessibilityHandler* handler = nullptr;
        };

        DBusHandlerResult handle (DBusMessage* message)
        {
            // Only method calls are answered; anything else is left to libdbus.
            if (dbus_message_get_type (message) != DBUS_MESSAGE_TYPE_METHOD_CALL)
                return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;

            if (dbus_connection_get_outgoing_size (bus->get()) >= outgoingLimit)
                return DBUS_HANDLER_RESULT_HANDLED; // the bus is not reading: no more replies to queue

            const std::string path = dbus_message_get_path (message) != nullptr ? dbus_message_get_path (message) : "";
            DBusMessage* reply = nullptr;

            if (path == cachePath)
                reply = handleCache (message);
            else if (path == rootPath)
                reply = handleObject (message, Target { true, nullptr });
            else if (auto* handler = handlerAt (path))
                reply = handleObject (message, Target { false, handler });
            else
                reply = errorReply (message, unknownObject, "No such object: " + juce::String (path));

            // A caller may say that it wants no reply. The work has been done all the same, and
            // the reply is only released. send releases the message it is given, so each of the
            // two branches does so once.
            if (! dbus_message_get_no_reply (message) && reply != nullptr)
                bus->send (reply);
            else if (reply != nullptr)
                dbus_message_unref (reply);

            // A request can change what is shown, as DoAction and a new CurrentValue do, so the
            // labels are looked at afterwards.
            checkLabelsLater();
            return DBUS_HANDLER_RESULT_HANDLED;
        }

        static juce::AccessibilityHandler* handlerAt (const std::string& path)
        {
            const std::string prefix = objectPrefix;

            // The bare prefix is refused here, so digits below has at least one character and
            // digits[0] can be read.
            if (path.size() <= prefix.size() || path.compare (0, prefix.size(), prefix) != 0)
                return nullptr;

            // Ids are written without leading zeros: 039 names no object.
            const auto digits = path.substr (prefix.size());
            // Nine digits make at most 999,999,999, which fits into 32 bits and keeps stoul from
            // throwing. Refusing a leading zero also refuses 0 itself, the id that means none.
            if (digits.size() > 9 || digits[0] == '0' || ! std::all_of (digits.begin(), digits.end(), [] (char c) { return c >= '0' && c <= '9'; }))
                return nullptr;

            return handlerFor (static_cast<std::uint32_t> (std::stoul (digits)));
        }

        DBusMessage* handleCache (DBusMessage* message)
        {
            if (dbus_message_is_method_call (message, cacheInterface, "GetItems"))
            {
                // Nothing cached ahead: clients ask for what they read.
                auto* reply = dbus_message_new_method_return (message);
                // D-Bus gives an empty array a type as well, so the signature of a full item is
                // needed though none is written.
                Writer (reply).array ("((so)(so)(so)iiassusau)", [] (Writer&) {});
                return reply;
            }

            if (dbus_message_is_method_call (message, introspectInterface, "Introspect"))
                return introspect (message, { cacheInterface });

            return errorReply (message, unknownMethod, "Unknown method");
        }

        // The one place that decides what an object offers; handleObject, handleProperties,
        // GetInterfaces and Introspect all go by it. The conditions also guard the code behind the
        // interfaces: the Value properties and handleEditableText use JUCE's value and text
        // interfaces without a null test, because they are listed only where those exist. An
        // interface added here needs its branch in handleObject and its properties in
        // propertiesOf.
        std::vector<const char*> interfacesOf (const Target& target) const
        {
            if (target.isRoot)
                return { accessibleInterface, applicationInterface };

            const auto& handler = *target.handler;
            std::vector<const char*> result { accessibleInterface, componentInterface };

            if (! actionsOf (handler).empty())       result.push_back (actionInterface);
            if (numericValueOf (handler) != nullptr) result.push_back (valueInterface);
            if (hasText (handler))                   result.push_back (textInterface);

            if (auto* text = handler.getTextInterface(); text != nullptr && ! text->isReadOnly())
                result.push_back (editableTextInterface);

            return result;
        }

        DBusMessage* introspect (DBusMessage* message, const std::vector<const char*>& interfaces) const
        {
            // Names the interfaces without listing their methods. Properties and Introspectable
            // are added by hand, since every object answers them and they are not in the list
            // given.
            std::string xml = "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\" "
                              "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n";

            for (const auto* name : interfaces)
                xml += std::string ("  <interface name=\"") + name + "\"/>\n";

            xml += "  <interface name=\"org.freedesktop.DBus.Properties\"/>\n"
                   "  <interface name=\"org.freedesktop.DBus.Introspectable\"/>\n</node>\n";

            auto* reply = dbus_message_new_method_return (message);
            Writer (reply).string (xml);
            return reply;
        }

        void writeRefTo (Writer& w, const juce::AccessibilityHandler* handler) const
        {
            writeRef (w, bus->uniqueName(), handler != nullptr ? pathOf (*handler) : std::string (nullPath));
        }

        void writeParent (Writer& w, const Target& target) const
        {
            // The root's parent is the desktop that the registry named, or the null object until
            // it has answered. A window has no parent handler and gets the root; any other handler
            // gets its own parent.
            if (target.isRoot)
                return desktopBus.empty() ? writeRef (w, bus->uniqueName(), nullPath) : writeRef (w, desktopBus, desktopPath);

            if (auto* parent = target.handler->getParent())
                return writeRefTo (w, parent);

            writeRef (w, bus->uniqueName(), rootPath);
        }

        static juce::String nameOf (const Target& target)
        {
            if (target.isRoot)
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    return app->getApplicationName();

            return target.isRoot ? juce::String() : target.handler->getTitle();
        }

        DBusMessage* handleObject (DBusMessage* message, const Target& target)
        {
            // The interface is optional in a D-Bus call. fromUTF8 makes an empty string of a
            // missing one, which matches no interface, so such a call ends in the unknown method
            // error at the bottom.
            const juce::String interface = juce::String::fromUTF8 (dbus_message_get_interface (message));
            const juce::String member = juce::String::fromUTF8 (dbus_message_get_member (message));
            const auto interfaces = interfacesOf (target);
            const auto offers = [&] (const char* name)
            {
                return std::find_if (interfaces.begin(), interfaces.end(), [&] (const char* i) { return interface == i; }) != interfaces.end()
                    && interface == name;
            };

            // Properties and, below, Introspectable are dealt with ahead of offers, which would
            // not find them among the interfaces.
            if (interface == propertiesInterface)
                return handleProperties (message, member, target, interfaces);

            if (interface == introspectInterface && member == "Introspect" && signatureIs (message, ""))
                return introspect (message, interfaces);

            // The root offers only Accessible and Application, so wherever one of the later tests
            // passes the target has a handler to dereference.
            if (offers (accessibleInterface))    return handleAccessible (message, member, target);
            if (offers (applicationInterface))   return handleApplication (message, member);
            if (offers (componentInterface))     return handleComponent (message, member, *target.handler);
            if (offers (actionInterface))        return handleAction (message, member, *target.handler);
            if (offers (textInterface))          return handleText (message, member, *target.handler);
            if (offers (editableTextInterface))  return handleEditableText (message, member, *target.handler);

            // Value consists of properties alone, so the interface is known here but no method of
            // it is.
            if (offers (valueInterface))
                return errorReply (message, unknownMethod, "Unknown method " + member);

            return errorReply (message, interface.isEmpty() || interface == introspectInterface ? unknownMethod : unknownIface,
                               "No interface " + interface + " with " + member + " here");
        }

        static bool signatureIs (DBusMessage* message, const char* signature)
        {
            return dbus_message_has_signature (message, signature);
        }

        // The error for a call whose arguments are not of SIGNATURE.
        static DBusMessage* wrongArguments (DBusMessage* message, const char* signature)
        {
            return errorReply (message, invalidArgs, juce::String ("Expected arguments of type \"") + signature + "\"");
        }

        // call (MESSAGE, SIGNATURE, body): the reply that body writes, or an
        // error where the arguments are not of SIGNATURE.
        static DBusMessage* reply (DBusMessage* message, const char* signature, const std::function<void (Writer&)>& body)
        {
            // Methods that read their arguments must compare the signature themselves before they
            // do; for the others this test is the only one. The body runs before the function
            // returns, so it may capture the caller's variables by reference.
            if (! signatureIs (message, signature))
                return wrongArguments (message, signature);

            auto* result = dbus_message_new_method_return (message);
            Writer w (result);
            body (w);
            return result;
        }

        //==============================================================================
        DBusMessage* handleAccessible (DBusMessage* message, const juce::String& member, const Target& target)
        {
            const auto children = childrenOf (target.handler);
            const auto role = target.isRoot ? ATSPI_ROLE_APPLICATION : roleOf (*target.handler);

            if (member == "GetChildAtIndex")
            {
                if (! signatureIs (message, "i"))
                    return wrongArguments (message, "i");

                const auto index = Reader (message).int32();
                // Compared as an int, before the cast below: a negative index would turn into a
                // huge std::size_t.
                if (index < 0 || index >= static_cast<int> (children.size()))
                    return errorReply (message, invalidArgs, "No child at index " + juce::String (index));

                return reply (message, "i", [&] (Writer& w) { writeRefTo (w, children[static_cast<std::size_t> (index)]); });
            }

            if (member == "GetChildren")
                return reply (message, "", [&] (Writer& w)
                {
                    w.array ("(so)", [&] (Writer& a) { for (auto* child : children) writeRefTo (a, child); });
                });

            if (member == "GetIndexInParent")
                return reply (message, "", [&] (Writer& w) { w.int32 (indexInParent (target)); });

            if (member == "GetRelationSet")
                return reply (message, "", [] (Writer& w) { w.array ("(ua(so))", [] (Writer&) {}); });

            if (member == "GetRole")
                return reply (message, "", [&] (Writer& w) { w.uint32 (static_cast<std::uint32_t> (role)); });

            // Both give the same English words; they are not translated.
            if (member == "GetRoleName" || member == "GetLocalizedRoleName")
                return reply (message, "", [&] (Writer& w) { w.string (std::string (roleName (role))); });

            if (member == "GetState")
                return reply (message, "", [&] (Writer& w)
                {
                    // The 64 bits go as two 32-bit words, the low one first: state 33 is bit 1 of
                    // the second word. The root reports no states.
                    const auto states = target.isRoot ? std::uint64_t { 0 } : statesOf (*target.handler);
                    w.array ("u", [&] (Writer& a)
                    {
                        a.uint32 (static_cast<std::uint32_t> (states & 0xffffffffu));
                        a.uint32 (static_cast<std::uint32_t> (states >> 32));
                    });
                });

            if (member == "GetAttributes")
                return reply (message, "", [] (Writer& w)
                {
                    w.array ("{ss}", [] (Writer& a) { a.entry ([] (Writer& e) { e.string (std::string ("toolkit")); e.string (std::string ("JUCE")); }); });
                });

            if (member == "GetApplication")
                return reply (message, "", [&] (Writer& w) { writeRef (w, bus->uniqueName(), rootPath); });

            if (member == "GetInterfaces")
                return reply (message, "", [&] (Writer& w)
                {
                    const auto interfaces = interfacesOf (target);
                    w.array ("s", [&] (Writer& a) { for (const auto* i : interfaces) a.string (std::string (i)); });
                });

            return errorReply (message, unknownMethod, "Unknown method " + member);
        }

        static int indexInParent (const Target& target)
        {
            // -1 says that the object is in no list of children: the root, and further down a
            // handler that its parent does not present at the moment.
            if (target.isRoot)
                return -1;

            // For a window the parent is null and childrenOf lists the windows, so its index is
            // counted among those.
            const auto siblings = childrenOf (target.handler->getParent());
            const auto found = std::find (siblings.begin(), siblings.end(), target.handler);
            return found != siblings.end() ? static_cast<int> (found - siblings.begin()) : -1;
        }

        DBusMessage* handleApplication (DBusMessage* message, const juce::String& member)
        {
            if (member == "GetLocale")
            {
                if (! signatureIs (message, "u"))
                    return wrongArguments (message, "u");

                // In the order of AtspiLocaleType.
                const char* const categories[] = { "LC_MESSAGES", "LC_COLLATE", "LC_CTYPE", "LC_MONETARY", "LC_NUMERIC", "LC_TIME" };
                const auto category = Reader (message).uint32();

                // The number is unsigned, so one comparison covers the valid range of 0 to 5.
                if (category >= std::size (categories))
                    return errorReply (message, invalidArgs, "Unknown locale category");

                return reply (message, "u", [&] (Writer& w) { w.string (userLocale (categories[category])); });
            }

            if (member == "GetApplicationBusAddress")
                return reply (message, "", [] (Writer& w) { w.string (std::string()); });

            // Accepted without effect: emit sends its signals whoever listens, so there is nothing
            // to keep.
            if (member == "RegisterEventListener" || member == "DeregisterEventListener")
                return reply (message, "s", [] (Writer&) {});

            return errorReply (message, unknownMethod, "Unknown method " + member);
        }

        //==============================================================================
        DBusMessage* handleComponent (DBusMessage* message, const juce::String& member, juce::AccessibilityHandler& handler)
        {
            if (member == "GetExtents" || member == "GetPosition")
            {
                if (! signatureIs (message, "u"))
                    return wrongArguments (message, "u");

                const auto coordinates = Reader (message).uint32();
                // The three types are numbered from screen, 0, to parent, 2, so one comparison
                // refuses the rest. extentsOf would take an unknown type for the screen.
                if (coordinates > ATSPI_COORD_TYPE_PARENT)
                    return errorReply (message, invalidArgs, "Unknown coordinate type");

                const auto extents = extentsOf (handler, coordinates);
                return reply (message, "u", [&] (Writer& w)
                {
                    // GetExtents answers with a structure of four numbers, GetPosition with two
                    // bare ones.
                    if (member == "GetExtents")
                        w.rect (extents);
                    else
                        { w.int32 (extents.getX()); w.int32 (extents.getY()); }
                });
            }

            if (member == "GetSize")
                return reply (message, "", [&] (Writer& w)
                {
                    // Any type of coordinates would do, as they change only the position.
                    const auto extents = extentsOf (handler, ATSPI_COORD_TYPE_SCREEN);
                    w.int32 (extents.getWidth());
                    w.int32 (extents.getHeight());
                });

            if (member == "Contains" || member == "GetAccessibleAtPoint")
            {
                if (! signatureIs (message, "iiu"))
                    return wrongArguments (message, "iiu");

                Reader args (message);
                const auto x = args.int32();
                const auto y = args.int32();
                const auto coordinates = args.uint32();

                if (coordinates > ATSPI_COORD_TYPE_PARENT)
                    return errorReply (message, invalidArgs, "Unknown coordinate type");

                // None for a point too far off. That is not an error to the client: Contains then
                // says false and GetAccessibleAtPoint gives the null object.
                const auto point = screenPointOf (handler, x, y, coordinates);

                if (member == "Contains")
                    return reply (message, "iiu", [&] (Writer& w)
                    {
                        // Both sides are in JUCE's logical pixels, so they compare without
                        // scaling.
                        w.boolean (point.has_value() && handler.getComponent().getScreenBounds().contains (*point));
                    });

                auto* found = point.has_value() ? childAt (handler, *point) : nullptr;
                return reply (message, "iiu", [&] (Writer& w) { writeRefTo (w, found); });
            }

            if (member == "GetLayer")
                return reply (message, "", [&] (Writer& w)
                {
                    w.uint32 (static_cast<std::uint32_t> (isTopLevel (handler) ? ATSPI_LAYER_WINDOW : ATSPI_LAYER_WIDGET));
                });

            if (member == "GetMDIZOrder")
                return reply (message, "", [] (Writer& w) { w.int16 (0); });

            if (member == "GetAlpha")
                return reply (message, "", [&] (Writer& w) { w.number (static_cast<double> (handler.getComponent().getAlpha())); });

            if (member == "GrabFocus")
                return reply (message, "", [&] (Writer& w)
                {
                    // The reply says whether the control takes the keyboard focus at all, judged
                    // before it is asked to. Labels and windows answer false and are left alone.
                    const bool focusable = takesKeyboardFocus (handler);
                    if (focusable)
                        handler.grabFocus();

                    w.boolean (focusable);
                });

            // Moving and scrolling are the window's and the layout's business.
            for (const auto& [name, signature] : { std::pair<const char*, const char*> { "SetExtents", "iiiiu" },
                                                   { "SetPosition", "iiu" }, { "SetSize", "ii" },
                                                   { "ScrollTo", "u" }, { "ScrollToPoint", "uii" } })
                if (member == name)
                    return reply (message, signature, [] (Writer& w) { w.boolean (false); });

            return errorReply (message, unknownMethod, "Unknown method " + member);
        }

        //==============================================================================
        DBusMessage* handleAction (DBusMessage* message, const juce::String& member, juce::AccessibilityHandler& handler)
        {
            const auto actions = actionsOf (handler);

            if (member == "GetActions")
                return reply (message, "", [&] (Writer& w)
                {
                    w.array ("(sss)", [&] (Writer& a)
                    {
                        for (const auto& action : actions)
                            a.structure ([&] (Writer& s) { s.string (std::string (action.second)); s.string (std::string()); s.string (std::string()); });
                    });
                });

            for (const auto* name : { "GetName", "GetLocalizedName", "GetDescription", "GetKeyBinding", "DoAction" })
            {
                // The five methods share an argument and its checks, hence one loop. All names but
                // the one called are skipped, so the rest of the body runs once at most.
                if (member != name)
                    continue;

                if (! signatureIs (message, "i"))
                    return wrongArguments (message, "i");

                const auto index = Reader (message).int32();
                // The index counts the actions this handler has, in the order of actionNames, and
                // not the whole table.
                if (index < 0 || index >= static_cast<int> (actions.size()))
                    return errorReply (message, invalidArgs, "No action " + juce::String (index));

                const auto& action = actions[static_cast<std::size_t> (index)];

                if (member == "DoAction")
                {
                    // The action's callback runs now, ahead of the reply. What it does to labels,
                    // at once or by a posted message, is picked up by the check that handle
                    // schedules.
                    const auto done = handler.getActions().invoke (action.first);
                    return reply (message, "i", [&] (Writer& w) { w.boolean (done); });
                }

                const bool isName = member == "GetName" || member == "GetLocalizedName";
                return reply (message, "i", [&] (Writer& w) { w.string (std::string (isName ? action.second : "")); });
            }

            return errorReply (message, unknownMethod, "Unknown method " + member);
        }

        //==============================================================================
        // Offsets count characters, in AT-SPI as in JUCE.
        DBusMessage* handleText (DBusMessage* message, const juce::String& member, juce::AccessibilityHandler& handler)
        {
            // One copy of the text serves the whole call, so all offsets in a reply belong to the
            // same text. editable is null for a label, which has a text but neither caret nor
            // selection; the branches below then answer 0, false or -1.
            const auto text = textOf (handler);
            const auto length = text.length();
            auto* editable = handler.getTextInterface();
            // A negative offset means the end of the text: on "hello", GetText from 1 to -1 gives
            // "ello". Anything beyond the end is cut to it.
            const auto clamp = [&] (int offset) { return offset < 0 ? length : juce::jmin (offset, length); };

            if (member == "GetText")
            {
                if (! signatureIs (message, "ii"))
                    return wrongArguments (message, "ii");

                Reader args (message);
                // Limited and not clamped, so a negative start means 0 and not the end. An end
                // that lies before the start is raised to it below, which gives an empty string.
                const auto start = juce::jlimit (0, length, args.int32());
                const auto end = clamp (args.int32());
                return reply (message, "ii", [&] (Writer& w) { w.string (text.substring (start, juce::jmax (start, end))); });
            }

            if (member == "GetCharacterAtOffset")
            {
                if (! signatureIs (message, "i"))
                    return wrongArguments (message, "i");

                const auto offset = Reader (message).int32();
                return reply (message, "i", [&] (Writer& w)
                {
                    // The character goes as its Unicode number, and as 0 for an offset outside the
                    // text.
                    w.int32 (offset >= 0 && offset < length ? static_cast<int> (text[offset]) : 0);
                });
            }

            if (member == "GetTextAtOffset" || member == "GetTextBeforeOffset" || member == "GetTextAfterOffset"
                || member == "GetStringAtOffset")
            {
                if (! signatureIs (message, "iu"))
                    return wrongArguments (message, "iu");

                Reader args (message);
                // Past either end is as good as just past it, and leaves room to step.
                auto offset = juce::jlimit (-1, length + 1, args.int32());
                const auto boundary = args.uint32();

                // Before and after are read as the piece at the neighbouring character.
                // GetTextBeforeOffset at 0 asks for -1, for which boundaryRange gives the empty
                // range at 0.
                if (member == "GetTextBeforeOffset")  offset -= 1;
                if (member == "GetTextAfterOffset")   offset += 1;

                const auto range = boundaryRange (text, offset, boundary, member == "GetStringAtOffset");
                return reply (message, "iu", [&] (Writer& w)
                {
                    // The range goes along with the text, so that the client learns where the
                    // piece begins and ends.
                    w.string (text.substring (range.getStart(), range.getEnd()));
                    w.int32 (range.getStart());
                    w.int32 (range.getEnd());
                });
            }

            if (member == "GetCaretOffset")
                return reply (message, "", [&] (Writer& w) { w.int32 (editable != nullptr ? editable->getTextInsertionOffset() : 0); });

            if (member == "SetCaretOffset")
            {
                if (! signatureIs (message, "i"))
                    return wrongArguments (message, "i");

                const auto offset = Reader (message).int32();
                // The length itself is allowed, since the caret can stand behind the last
                // character.
                if (offset < 0 || offset > length)
                    return errorReply (message, invalidArgs, "Offset out of range");

                if (editable != nullptr)
                    editable->setSelection ({ offset, offset });

                return reply (message, "i", [&] (Writer& w) { w.boolean (editable != nullptr); });
            }

            if (member == "GetNSelections")
                return reply (message, "", [&] (Writer& w)
                {
                    w.int32 (editable != nullptr && ! editable->getSelection().isEmpty() ? 1 : 0);
                });

            if (member == "GetSelection")
            {
                if (! signatureIs (message, "i"))
                    return wrongArguments (message, "i");

                // No selection reads as an empty one at the caret, as GTK answers.
                auto selection = editable != nullptr ? editable->getSelection() : juce::Range<int>();
                if (Reader (message).int32() != 0 || selection.isEmpty())
                    selection = juce::Range<int>::emptyRange (editable != nullptr ? editable->getTextInsertionOffset() : 0);

                return reply (message, "i", [&] (Writer& w) { w.int32 (selection.getStart()); w.int32 (selection.getEnd()); });
            }

            if (member == "AddSelection" || member == "SetSelection")
            {
                const char* signature = member == "AddSelection" ? "ii" : "iii";
                // Passed only with the wrong signature, for which reply returns its error before
                // it would call the body, so the empty one given here is not run.
                if (! signatureIs (message, signature))
                    return reply (message, signature, {});

                Reader args (message);
                // SetSelection has the number of the selection in front, and 0 is the only one.
                // Reading it here also steps on to the two offsets that both methods share. For
                // AddSelection the first test fails and nothing is read.
                if (member == "SetSelection" && args.int32() != 0)
                    return errorReply (message, invalidArgs, "No such selection");

                const auto start = args.int32();
                const auto end = args.int32();
                if (start < 0 || end < start || end > length)
                    return errorReply (message, invalidArgs, "Offsets out of range");

                if (editable != nullptr)
                    editable->setSelection ({ start, end });

                return reply (message, signature, [&] (Writer& w) { w.boolean (editable != nullptr); });
            }

            if (member == "RemoveSelection")
                return reply (message, "i", [&] (Writer& w)
                {
                    // An empty selection at the caret takes the place of the old one, so the caret
                    // stays where it is.
                    if (editable != nullptr)
                        editable->setSelection ({ editable->getTextInsertionOffset(), editable->getTextInsertionOffset() });

                    w.boolean (editable != nullptr);
                });

            if (member == "GetCharacterExtents" || member == "GetRangeExtents")
            {
                const bool single = member == "GetCharacterExtents";
                const char* signature = single ? "iu" : "iiu";
                if (! signatureIs (message, signature))
                    return reply (message, signature, {});

                Reader args (message);
                const auto start = juce::jlimit (0, length, args.int32());
                // A single character is the range from start to start + 1. At the very end of the
                // text that goes one too far, and the jmin below cuts it to an empty range there.
                const auto end = single ? start + 1 : clamp (args.int32());
                const auto coordinates = args.uint32();

                if (coordinates > ATSPI_COORD_TYPE_PARENT)
                    return errorReply (message, invalidArgs, "Unknown coordinate type");

                // Without the editor's layout, a label's whole area stands for its text.
                auto extents = extentsOf (handler, coordinates);

                if (editable != nullptr && end > start)
                {
                    // The editor gives its bounds in screen coordinates, and the shift takes them
                    // to the client's. In a window at (400, 200) it is (-400, -200) for window
                    // coordinates, and (0, 0) for the screen's.
                    const auto shift = extentsOf (handler, coordinates).getPosition()
                                     - extentsOf (handler, ATSPI_COORD_TYPE_SCREEN).getPosition();
                    extents = physical (editable->getTextBounds ({ start, juce::jmin (end, length) }).getBounds()) + shift;
                }

                // Four numbers, not a structure as Component's extents are.
                return reply (message, signature, [&] (Writer& w)
                {
                    w.int32 (extents.getX());
                    w.int32 (extents.getY());
                    w.int32 (extents.getWidth());
                    w.int32 (extents.getHeight());
                });
            }

            if (member == "GetOffsetAtPoint")
            {
                if (! signatureIs (message, "iiu"))
                    return wrongArguments (message, "iiu");

                Reader args (message);
                const auto x = args.int32();
                const auto y = args.int32();
                const auto coordinates = args.uint32();

                if (coordinates > ATSPI_COORD_TYPE_PARENT)
                    return errorReply (message, invalidArgs, "Unknown coordinate type");

                const auto point = screenPointOf (handler, x, y, coordinates);
                return reply (message, "iiu", [&] (Writer& w)
                {
                    // -1 where there is no character to name: for a label, and for a point too far
                    // off.
                    w.int32 (editable != nullptr && point.has_value() ? editable->getOffsetAtPoint (*point) : -1);
                });
            }

            if (member == "GetAttributes" || member == "GetAttributeRun")
            {
                const char* signature = member == "GetAttributes" ? "i" : "ib";
                return reply (message, signature, [&] (Writer& w)
                {
                    // One run without attributes covers the whole text, from 0 to its length,
                    // whatever offset was asked about.
                    w.array ("{ss}", [] (Writer&) {});
                    w.int32 (0);
                    w.int32 (length);
                });
            }

            if (member == "GetDefaultAttributes" || member == "GetDefaultAttributeSet")
                return reply (message, "", [] (Writer& w) { w.array ("{ss}", [] (Writer&) {}); });

            if (member == "GetAttributeValue")
                return reply (message, "is", [] (Writer& w) { w.string (std::string()); });

            return errorReply (message, unknownMethod, "Unknown method " + member);
        }

        // The range of the character, word, sentence or line at OFFSET. Glimt's
        // texts are single lines, so sentences and lines are the whole text.
        static juce::Range<int> boundaryRange (const juce::String& text, int offset, std::uint32_t boundary, bool granularity)
        {
            const auto length = text.length();

            // Outside the text the range is empty and lies at the nearer end: -1 gives 0 to 0, and
            // offset 6 in a text of 5 characters gives 5 to 5. The code below can therefore read
            // text[offset].
            if (offset < 0 || offset >= length)
                return { juce::jlimit (0, length, offset), juce::jlimit (0, length, offset) };

            // GetStringAtOffset counts granularity (char, word, sentence, line,
            // paragraph) where the others count boundary types.
            const bool isChar = granularity ? boundary == 0 : boundary == ATSPI_TEXT_BOUNDARY_CHAR;
            // The two kinds of word boundary are treated alike, as a word with the white space
            // behind it.
            const bool isWord = granularity ? boundary == 1
                                            : (boundary == ATSPI_TEXT_BOUNDARY_WORD_START || boundary == ATSPI_TEXT_BOUNDARY_WORD_END);

            if (isChar)
                return { offset, offset + 1 };

            if (! isWord)
                return { 0, length };

            const auto isSpace = [&] (int i) { return juce::CharacterFunctions::isWhitespace (text[i]); };
            // In "Train some more", offset 7 goes back to 6, where "some" begins, and forward to
            // 10, where it ends; the space is then added, which gives 6 to 11. Offset 10, the
            // space itself, gives the same range.
            auto start = offset;
            auto end = offset;

            while (start > 0 && ! isSpace (start - 1))
                --start;

            while (end < length && ! isSpace (end))
                ++end;

            // White space belongs to the word before it, so a client that goes on from one range's
            // end meets the next word without a gap.
            while (end < length && isSpace (end))
                ++end;

            return { start, end };
        }

        DBusMessage* handleEditableText (DBusMessage* message, const juce::String& member, juce::AccessibilityHandler& handler)
        {
            // The text interface exists here, because interfacesOf offers EditableText only for
            // one that can be edited. The limits below are counted on the editor's present text,
            // before the change.
            const auto length = handler.getTextInterface()->getTotalNumCharacters();

            if (member == "SetTextContents")
            {
                if (! signatureIs (message, "s"))
                    return wrongArguments (message, "s");

                replaceText (handler, { 0, length }, Reader (message).string());
                return reply (message, "s", [] (Writer& w) { w.boolean (true); });
            }

            if (member == "InsertText")
            {
                if (! signatureIs (message, "isi"))
                    return wrongArguments (message, "isi");

                Reader args (message);
                const auto position = args.int32();
                const auto inserted = args.string();
                const auto count = args.int32();

                // position may equal the length, to append. The count is compared with 0 only,
                // since a count beyond the string just takes all of it.
                if (position < 0 || position > length || count < 0)
                    return errorReply (message, invalidArgs, "Offset out of range");

                // "12345" with a count of 3 inserts "123". The range is empty, so replaceText
                // deletes nothing.
                replaceText (handler, { position, position }, inserted.substring (0, count));
                return reply (message, "isi", [] (Writer& w) { w.boolean (true); });
            }

            if (member == "DeleteText")
            {
                if (! signatureIs (message, "ii"))
                    return wrongArguments (message, "ii");

                Reader args (message);
                const auto start = args.int32();
                const auto end = args.int32();

                if (start < 0 || end < start || end > length)
                    return errorReply (message, invalidArgs, "Offsets out of range");

                // An empty replacement makes this a deletion.
                replaceText (handler, { start, end }, {});
                return reply (message, "ii", [] (Writer& w) { w.boolean (true); });
            }

            // The clipboard stays the user's: nothing copies, cuts or pastes for a client.
            for (const auto& [name, signature] : { std::pair<const char*, const char*> { "CopyText", "ii" },
                                                   { "CutText", "ii" }, { "PasteText", "i" } })
                if (member == name)
                    return reply (message, signature, [] (Writer& w) { w.boolean (false); });

            return errorReply (message, unknownMethod, "Unknown method " + member);
        }

        //==============================================================================
        // Properties of every interface an object offers.
        DBusMessage* handleProperties (DBusMessage* message, const juce::String& member, const Target& target,
                                       const std::vector<const char*>& interfaces)
        {
            // Get, GetAll and Set all ask this before they call propertiesOf, so that function is
            // not reached for an interface whose value or text the handler does not have.
            const auto offered = [&] (const juce::String& name)
            {
                return std::find_if (interfaces.begin(), interfaces.end(), [&] (const char* i) { return name == i; }) != interfaces.end();
            };

            if (member == "Get")
            {
                if (! signatureIs (message, "ss"))
                    return wrongArguments (message, "ss");

                Reader args (message);
                const auto interface = args.string();
                const auto name = args.string();

                if (! offered (interface))
                    return errorReply (message, unknownIface, "No interface " + interface + " here");

                const auto properties = propertiesOf (interface, target);
                const auto found = std::find_if (properties.begin(), properties.end(), [&] (const auto& p) { return name == p.first; });

                if (found == properties.end())
                    return errorReply (message, unknownProp, "No property " + name);

                // The stored function writes the complete variant, name not included, which is
                // what Get returns and what each entry of GetAll needs behind the name.
                return reply (message, "ss", [&] (Writer& w) { found->second (w); });
            }

            if (member == "GetAll")
            {
                if (! signatureIs (message, "s"))
                    return wrongArguments (message, "s");

                const auto interface = Reader (message).string();

                if (! offered (interface))
                    return errorReply (message, unknownIface, "No interface " + interface + " here");

                const auto properties = propertiesOf (interface, target);
                return reply (message, "s", [&] (Writer& w)
                {
                    w.array ("{sv}", [&] (Writer& a)
                    {
                        for (const auto& property : properties)
                            a.entry ([&] (Writer& e) { e.string (std::string (property.first)); property.second (e); });
                    });
                });
            }

            // offered is a lambda, whose type has no name, so setProperty is a template to take
            // it.
            if (member == "Set")
                return setProperty (message, target, offered);

            return errorReply (message, unknownMethod, "Unknown method " + member);
        }

        using Property = std::pair<const char*, std::function<void (Writer&)>>;

        std::vector<Property> propertiesOf (const juce::String& interface, const Target& target)
        {
            // Makes a function that writes a variant when it is called. The signature is kept as a
            // bare pointer, so it must be a string literal.
            const auto variant = [] (const char* signature, std::function<void (Writer&)> body)
            {
                return [signature, body] (Writer& w) { w.variant (signature, body); };
            };

            // Null for the root. Only the first two interfaces below can be asked of it, and the
            // others dereference the handler.
            auto* handler = target.handler;

            if (interface == accessibleInterface)
            {
                // Name, description, help text and child count are read now and captured by value.
                // Parent and AccessibleId are read when they are written, which happens within the
                // same call.
                const auto name = nameOf (target);
                const auto description = handler != nullptr ? handler->getDescription() : juce::String();
                const auto help = handler != nullptr ? handler->getHelp() : juce::String();
                const auto count = static_cast<int> (childrenOf (handler).size());

                return { { "Name",          variant ("s", [name] (Writer& w) { w.string (name); }) },
                         { "Description",   variant ("s", [description] (Writer& w) { w.string (description); }) },
                         { "HelpText",      variant ("s", [help] (Writer& w) { w.string (help); }) },
                         { "Parent",        variant ("(so)", [this, target] (Writer& w) { writeParent (w, target); }) },
                         { "ChildCount",    variant ("i", [count] (Writer& w) { w.int32 (count); }) },
                         { "Locale",        variant ("s", [] (Writer& w) { w.string (userLocale ("LC_MESSAGES")); }) },
                         { "AccessibleId",  variant ("s", [handler] (Writer& w)
                                                     {
                                                         w.string (handler != nullptr ? handler->getComponent().getComponentID() : juce::String());
                                                     }) } };
            }

            if (interface == applicationInterface)
                return { { "ToolkitName",  variant ("s", [] (Writer& w) { w.string (std::string ("JUCE")); }) },
                         { "Version",      variant ("s", [] (Writer& w) { w.string (juce::SystemStats::getJUCEVersion()); }) },
                         { "AtspiVersion", variant ("s", [] (Writer& w) { w.string (std::string ("2.1")); }) },
                         { "Id",           variant ("i", [this] (Writer& w) { w.int32 (applicationId); }) } };

            if (interface == actionInterface)
            {
                // Comes from the same list that handleAction indexes, so valid indexes run from 0
                // to one less than this.
                const auto count = static_cast<int> (actionsOf (*handler).size());
                return { { "NActions", variant ("i", [count] (Writer& w) { w.int32 (count); }) } };
            }

            if (interface == valueInterface)
            {
                // Not null, since interfacesOf lists Value only where this finds one.
                auto* value = numericValueOf (*handler);
                const auto range = value->getRange();
                const auto current = value->getCurrentValue();
                const auto text = value->getCurrentValueAsString();

                return { { "MinimumValue",     variant ("d", [range] (Writer& w) { w.number (range.getMinimumValue()); }) },
                         { "MaximumValue",     variant ("d", [range] (Writer& w) { w.number (range.getMaximumValue()); }) },
                         { "MinimumIncrement", variant ("d", [range] (Writer& w) { w.number (range.getInterval()); }) },
                         { "CurrentValue",     variant ("d", [current] (Writer& w) { w.number (current); }) },
                         { "Text",             variant ("s", [text] (Writer& w) { w.string (text); }) } };
            }

            if (interface == textInterface)
            {
                // Counted on textOf, as handleText does, so the number fits a label's text and a
                // protected one's asterisks too.
                const auto count = textOf (*handler).length();
                auto* text = handler->getTextInterface();
                const auto caret = text != nullptr ? text->getTextInsertionOffset() : 0;

                return { { "CharacterCount", variant ("i", [count] (Writer& w) { w.int32 (count); }) },
                         { "CaretOffset",    variant ("i", [caret] (Writer& w) { w.int32 (caret); }) } };
            }

            return {};
        }

        template <typename Offered>
        DBusMessage* setProperty (DBusMessage* message, const Target& target, const Offered& offered)
        {
            // Two properties can be written, the application's Id and the CurrentValue of a
            // numeric value. Everything else ends in the error at the bottom, which tells a
            // property that exists from one that does not.
            if (! signatureIs (message, "ssv"))
                return wrongArguments (message, "ssv");

            Reader args (message);
            const auto interface = args.string();
            const auto name = args.string();
            // The signature says only that there is a variant, not what it holds, so each property
            // tests the type inside for itself.
            auto value = args.variant();

            if (! offered (interface))
                return errorReply (message, unknownIface, "No interface " + interface + " here");

            if (interface == applicationInterface && name == "Id")
            {
                if (value.type() != DBUS_TYPE_INT32)
                    return errorReply (message, invalidArgs, "Id is an int32");

                applicationId = value.int32();
                return dbus_message_new_method_return (message);
            }

            if (interface == valueInterface && name == "CurrentValue")
            {
                auto* slider = numericValueOf (*target.handler);
                double number = 0;

                // NaN has to be refused here: it compares false with both limits below and would
                // pass them.
                if (! value.number (number) || ! std::isfinite (number))
                    return errorReply (message, invalidArgs, "CurrentValue is a number");

                const auto range = slider->getRange();
                // A number outside the range is an error and is not moved to the nearest limit:
                // with a range of 0 to 1, 1.5 is refused and the value stays as it was.
                if (number < range.getMinimumValue() || number > range.getMaximumValue())
                    return errorReply (message, invalidArgs, "CurrentValue " + juce::String (number) + " is outside "
                                                             + juce::String (range.getMinimumValue()) + " to "
                                                             + juce::String (range.getMaximumValue()));

                if (slider->isReadOnly())
                    return errorReply (message, readOnlyProp, "CurrentValue is read-only here");

                // As a user's move: the component's listeners run before the reply goes.
                slider->setValue (number);
                return dbus_message_new_method_return (message);
            }

            const auto properties = propertiesOf (interface, target);
            const bool known = std::any_of (properties.begin(), properties.end(), [&] (const auto& p) { return name == p.first; });
            return errorReply (message, known ? readOnlyProp : unknownProp, "Cannot set " + name);
        }

        //==============================================================================
        std::unique_ptr<Connection> session, bus;
        // True from the registry's first answer until disconnected. While it is true bus is not
        // null, which askAboutKey relies on.
        bool registered = false;
        std::string desktopBus, desktopPath;
        // Stored for whoever sets it and given back by Get; the bridge makes no other use of it.
        int applicationId = 0;
        // Ids and not pointers, so that handlerFor finds out when the handler has gone. 0 stands
        // for none.
        std::uint32_t focusedId = 0, activeWindowId = 0;
        // What clients were last told of each handler. checkText, checkShowing and checkLabels
        // send only what differs from it.
        std::unordered_map<std::uint32_t, Seen> labels;
        std::unordered_map<std::string, int> keyListeners;   // how many each screen reader registered
        // Counted like keyListeners. While it is empty announce sends nothing.
        std::unordered_map<std::string, int> announcementListeners;
        // The control that described belongs to, so that a move of the focus is not taken for a
        // new description.
        std::uint32_t describedId = 0;
        // The focused control's description at the last check, and the last announcement sent,
        // which is kept until checkDescription has compared a new description with it.
        juce::String described, announced;
        // Each says that a message for its work is already posted, so that dispatchLater and
        // checkLabelsLater do not post a second.
        bool dispatchPending = false, labelCheckPending = false;
        InputWatcher input;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Bridge)
    };

    std::unique_ptr<Bridge>& bridge()
    {
        // Owns the bridge. running points to the same object but is cleared earlier, in stop.
        static std::unique_ptr<Bridge> instance;
        return instance;
    }
}

//==============================================================================
void start()
{
    // A second start while the bridge exists does nothing. After stop it can be started afresh.
    if (bridge() != nullptr)
        return;

    bridge() = std::make_unique<Bridge>();
    running = bridge().get();
    running->start();
}

void stop()
{
    // Cleared before the bridge is destroyed, so that posted messages, and calls that come in
    // during the destruction, find no bridge. The handlers' ids are kept, since the handlers may
    // live on.
    running = nullptr;
    bridge().reset();
}

bool is_registered()
{
    return running != nullptr && running->isRegistered();
}

std::uint32_t handler_created (juce::AccessibilityHandler& handler)
{
    // The maps keep the handler's address, so it has to be given up through handler_destroyed,
    // with the id returned here, before it is deleted. This works whether or not the bridge is
    // running.
    auto& registry = handlerIds();
    const auto id = registry.next++;
    registry.handlers[id] = &handler;
    registry.ids[&handler] = id;
    return id;
}

void handler_destroyed (std::uint32_t id)
{
    auto& registry = handlerIds();

    // Looked up before the id is erased below, because the address is the key into the other map.
    // Nothing is called on the handler, which is being destroyed.
    if (auto* handler = handlerFor (id))
        registry.ids.erase (handler);

    registry.handlers.erase (id);

    // Told last, when handlerFor already gives nullptr for the id.
    if (running != nullptr)
        running->destroyed (id);
}

void handler_changed (const juce::AccessibilityHandler& handler, juce::AccessibilityEvent event)
{
    if (running != nullptr)
        running->changed (handler, event);
}

void tree_changed (const juce::AccessibilityHandler& handler, TreeEvent event)
{
    // A label created while no bridge runs is not recorded by this; remember does so when the
    // first event about it arrives.
    if (running != nullptr)
        running->treeChanged (handler, event);
}

bool ask_about_key (const KeyEvent& event, std::function<void (bool)> answer)
{
    // False, with the answer never called, where no bridge runs or it has nobody to ask.
    return running != nullptr && running->askAboutKey (event, std::move (answer));
}

void announce (const juce::String& text)
{
    if (running != nullptr)
        running->announce (text);
}
}
