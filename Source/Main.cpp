// The application shell, the same for all three programs: one window whose
// content is the trainer screen.

#include "MainContentComponent.h"

class Application : public juce::JUCEApplication
{
public:
    Application() = default;

    const juce::String getApplicationName() override       { return program_variant().name; }
    const juce::String getApplicationVersion() override    { return "1.0.0"; }

    void initialise (const juce::String&) override
    {
        // The screen is complete, sized and showing the network's first answer
        // before the window is built around it.
        auto* screen = new MainContentComponent();
        mainWindow.reset (new MainWindow (getApplicationName(), screen, *this));
    }

    void shutdown() override
    {
        mainWindow = nullptr;
    }

    //==============================================================================
    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& name, juce::Component* content, juce::JUCEApplication& application)
            : DocumentWindow (name,
                              juce::Desktop::getInstance().getDefaultLookAndFeel()
                                  .findColour (juce::ResizableWindow::backgroundColourId),
                              DocumentWindow::allButtons),
              app (application)
        {
            setUsingNativeTitleBar (true);
            setContentOwned (content, true);
            setResizable (true, false);
            setResizeLimits (300, 250, 10000, 10000);

            // A window that keeps the keyboard focus itself leaves Tab nowhere to
            // go; without it the focus starts on the screen's first control.
            setWantsKeyboardFocus (false);
            centreWithSize (getWidth(), getHeight());
            setVisible (true);
        }

        void closeButtonPressed() override
        {
            app.systemRequestedQuit();
        }

    private:
        juce::JUCEApplication& app;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<MainWindow> mainWindow;
};

START_JUCE_APPLICATION (Application)
