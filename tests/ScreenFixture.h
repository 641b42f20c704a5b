// A trainer screen of the program under test, with a known network.

#pragma once

#include "MainContentComponent.h"

#include <gtest/gtest.h>

#include <cstdlib>

class ScreenTest : public testing::Test
{
protected:
    ScreenTest()
    {
        // The screen seeds with the clock; a reset after a fixed seed makes the
        // network the same on every run.
        std::srand (20261216);
        screen.reset_ann();
    }

    juce::Image snapshot()
    {
        return screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f);
    }

    // "Train some more" with that text in the editor, until the run has ended
    // (a long one goes on through the message loop).
    void train (const juce::String& epochs)
    {
        screen.epochs_editor.setText (epochs);
        screen.buttonClicked (&screen.train_button);

        while (screen.is_training())
            runMessageLoop();
    }

    void showDigit (std::size_t digit)
    {
        for (std::size_t s = 0; s < screen.segment_sliders.size(); ++s)
            screen.segment_sliders[s].setValue (digit_segments[digit][s], juce::sendNotificationSync);
    }

    // Delivers whatever the message loop has pending.
    static void runMessageLoop()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    MainContentComponent screen;
};

// The screen's output panel as the program's own panel type.
template <typename Panel>
Panel& panelOf (MainContentComponent& screen)
{
    return dynamic_cast<Panel&> (*screen.output_panel);
}

inline juce::Colour rgb (int r, int g, int b)
{
    return juce::Colour::fromRGB (static_cast<juce::uint8> (r), static_cast<juce::uint8> (g), static_cast<juce::uint8> (b));
}
