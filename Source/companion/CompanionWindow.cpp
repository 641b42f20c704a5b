#include "CompanionWindow.h"

#include <utility>

CompanionWindow::CompanionWindow (const juce::String& title, std::unique_ptr<juce::Component> view,
                                  const juce::Component& main_window, std::function<void()> on_close)
    : DocumentWindow (title,
                      juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::closeButton | DocumentWindow::minimiseButton),
      close (std::move (on_close))
{
    setUsingNativeTitleBar (true);
    setContentOwned (view.release(), true);
    setResizable (false, false);

    // As the main window: the focus starts on the view's first control.
    setWantsKeyboardFocus (false);

    // Both windows with their frames, which the window manager draws round
    // them; this one's is taken to be as wide as the main window's.
    juce::BorderSize<int> frame;

    if (auto* peer = main_window.getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;

    const auto main_bounds = frame.addedTo (main_window.getScreenBounds());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (main_bounds);
    const auto area = display != nullptr ? display->userArea : main_bounds.getUnion ({ 0, 0, 1920, 1080 });
    const auto outer = place_beside (main_bounds, { getWidth() + frame.getLeftAndRight(), getHeight() + frame.getTopAndBottom() }, area);
    setBounds (frame.subtractedFrom (outer));
    setVisible (true);
    toFront (true);
}

void CompanionWindow::closeButtonPressed()
{
    close();
}

bool CompanionWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }

    return DocumentWindow::keyPressed (key);
}

juce::Rectangle<int> CompanionWindow::place_beside (juce::Rectangle<int> main_window, juce::Point<int> size,
                                                    juce::Rectangle<int> area)
{
    const auto right = juce::Rectangle<int> (main_window.getRight(), main_window.getY(), size.x, size.y);
    const auto left = right.withX (main_window.getX() - size.x);

    for (const auto& place : { right, left })
        if (area.contains (place))
            return place;

    // No room on either side: as much of it on the area as can be, the title bar first.
    return right.constrainedWithin (area);
}
