// The application shell, the same for all three programs: one window whose
// content is the trainer screen, and the companion views that the screen's
// context menu opens beside it.

#include "CompanionWindow.h"
#include "DesktopLanguage.h"
#include "DesktopScale.h"
#include "InsideNetworkView.h"
#include "LearningCurveView.h"
#include "MainContentComponent.h"
#include "StartupCheck.h"
#include "WindowSupport.h"

#include <iostream>

class Application : public juce::JUCEApplication
{
public:
    Application() = default;

    const juce::String getApplicationName() override       { return program_variant().name; }
    const juce::String getApplicationVersion() override    { return "1.0.0"; }

    void initialise (const juce::String&) override
    {
        // Every text from here on, the start-up problems' too, in the desktop's language.
        use_desktop_language();

        // A program that cannot show its window says why, on one line, and ends
        // with status 1, rather than crash or wait unseen.
        for (auto* check : { find_display_problem, find_font_problem })
            if (const auto problem = check(); problem.isNotEmpty())
                return stop (problem);

        // The window opens at the scale the desktop asks for.
        follow_desktop_scale();

        // The screen is complete, sized and showing the network's first answer
        // before the window is built around it.
        screen = new MainContentComponent();
        mainWindow.reset (new MainWindow (getApplicationName(), screen, *this));

        if (auto* peer = mainWindow->getPeer(); peer == nullptr || peer->getNativeHandle() == nullptr)
            return stop (TRANS ("cannot open a window on the display at {display}")
                             .replace ("{display}", juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).quoted()));

        window_support = support_window();

        screen->context_menu().menu_key_code = context_menu_key_code();
        screen->add_companion_view (TRANS ("Learning curve"), juce::KeyPress ('l', juce::ModifierKeys::ctrlModifier, 0),
                                    [this] { open_companion<LearningCurveView> (learning_curve); });
        screen->add_companion_view (TRANS ("Inside the network"), juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier, 0),
                                    [this] { open_companion<InsideNetworkView> (inside_network); });
    }

    void shutdown() override
    {
        // The companions first, which read the screen; then the window: what
        // supports it may still hear of its going.
        learning_curve = nullptr;
        inside_network = nullptr;
        mainWindow = nullptr;
        window_support = nullptr;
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
    // Opens a companion view in a window of its own, or brings it to the front
    // where it is open already: one of each at most.
    template <typename View>
    void open_companion (std::unique_ptr<CompanionWindow>& window)
    {
        if (window != nullptr)
        {
            window->toFront (true);
            return;
        }

        // Closed once the close button or Escape has had its say.
        auto close = [this, &window]
        {
            juce::MessageManager::callAsync ([this, &window] { if (mainWindow != nullptr) window = nullptr; });
        };

        window = std::make_unique<CompanionWindow> (getApplicationName() + ": " + TRANS (View::title_suffix),
                                                    std::make_unique<View> (*screen), *mainWindow, close);
    }

    void stop (const juce::String& problem)
    {
        std::cerr << getApplicationName() << ": " << problem << std::endl;
        setApplicationReturnValue (1);
        quit();
    }

    MainContentComponent* screen = nullptr;    // owned by mainWindow
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<WindowSupport> window_support;
    std::unique_ptr<CompanionWindow> learning_curve;
    std::unique_ptr<CompanionWindow> inside_network;
};

START_JUCE_APPLICATION (Application)
