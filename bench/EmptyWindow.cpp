// The baseline for start-up time and memory: a JUCE program with the same kind
// of window as the trainer (native title bar, centred, 500 x 430), showing an
// empty component. See startup.sh.

#include <juce_gui_basics/juce_gui_basics.h>

class EmptyWindowApplication : public juce::JUCEApplication
{
public:
    EmptyWindowApplication() = default;

    const juce::String getApplicationName() override       { return "Glimt_EmptyWindow"; }
    const juce::String getApplicationVersion() override    { return "1.0.0"; }

    void initialise (const juce::String&) override
    {
        auto* content = new juce::Component();
        content->setSize (500, 430);
        mainWindow.reset (new MainWindow (getApplicationName(), content, *this));
    }

    void shutdown() override
    {
        mainWindow = nullptr;
    }

    //==============================================================================
    // The same window as the trainer's, flag for flag.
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

START_JUCE_APPLICATION (EmptyWindowApplication)
