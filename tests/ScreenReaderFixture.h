// The trainer screen as a screen reader and the keyboard meet it. JUCE gives a
// component an accessibility handler only once it is on the desktop, so the
// screen gets a window of its own; it is never shown.

#pragma once

#include "ScreenFixture.h"

#include <stdexcept>

class ScreenReaderTest : public ScreenTest
{
protected:
    ScreenReaderTest()
    {
        screen.addToDesktop (0);
    }

    static juce::AccessibilityHandler& handlerOf (juce::Component& component)
    {
        auto* handler = component.getAccessibilityHandler();
        EXPECT_NE (handler, nullptr) << component.getTitle();

        if (handler == nullptr)
            throw std::runtime_error ("no accessibility handler");

        return *handler;
    }

    // What a screen reader reads as an element's value.
    static juce::String valueOf (juce::AccessibilityHandler& handler)
    {
        if (auto* value = handler.getValueInterface())
            return value->getCurrentValueAsString();

        if (auto* text = handler.getTextInterface())
            return text->getAllText();

        return {};
    }

    // The titles of the screen's elements, in the order a screen reader visits them.
    juce::StringArray titlesInReadingOrder()
    {
        juce::StringArray titles;

        for (auto* handler : handlerOf (screen).getChildren())
            titles.add (handler->getTitle());

        return titles;
    }

    // What is read between the training controls (the first fourteen elements,
    // the seven segments included) and "Reset" (the last): the network's answer.
    juce::StringArray titlesOfTheAnswer()
    {
        auto titles = titlesInReadingOrder();
        titles.removeRange (0, 14);
        titles.remove (titles.size() - 1);
        return titles;
    }
};
