// A window for a companion view of the trainer: the main window's title with
// the view's name after it, the view's fixed size in logical pixels (so that
// it scales with the desktop as the main window does), placed beside the main
// window where the screen has room. Its close button and Escape close it.

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CompanionWindow : public juce::DocumentWindow
{
public:
    // Shows `view` at the size it has, beside `main_window`; `close` is
    // called, on the message thread, when the learner closes it.
    CompanionWindow (const juce::String& title, std::unique_ptr<juce::Component> view,
                     const juce::Component& main_window, std::function<void()> close);

    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress& key) override;

    // Where a window of `size` goes beside `main_window` on `area` (the
    // display's free area): to its right, else to its left, else wherever
    // it fits best, at the main window's top; never off the area.
    static juce::Rectangle<int> place_beside (juce::Rectangle<int> main_window, juce::Point<int> size,
                                              juce::Rectangle<int> area);

private:
    const std::function<void()> close;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompanionWindow)
};
