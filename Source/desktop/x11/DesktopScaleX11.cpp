// Reads the desktop's scale from the X server and follows its changes. X11
// only: the rest of the programs reach the windowing system through JUCE.

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "DesktopScale.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <vector>

namespace
{
    // The X resources that the desktop keeps on the root window (xrdb), as
    // they stand now: XResourceManagerString would give those read when the
    // connection opened.
    juce::String read_xft_dpi (Display* display)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;

        const auto status = XGetWindowProperty (display, DefaultRootWindow (display), XA_RESOURCE_MANAGER,
                                                0, 1L << 20, False, XA_STRING,
                                                &type, &format, &items, &remaining, &data);

        if (status != Success || data == nullptr)
            return {};

        juce::String dpi;

        if (type == XA_STRING && format == 8)
        {
            XrmInitialize();

            if (auto database = XrmGetStringDatabase (reinterpret_cast<const char*> (data)))
            {
                char* value_type = nullptr;
                XrmValue value {};

                if (XrmGetResource (database, "Xft.dpi", "Xft.Dpi", &value_type, &value) && value.addr != nullptr)
                    dpi = juce::String::fromUTF8 (value.addr);

                XrmDestroyDatabase (database);
            }
        }

        XFree (data);
        return dpi;
    }

    // The scale JUCE applies by itself on the main display, on top of the
    // global scale factor.
    double juce_own_scale()
    {
        auto& desktop = juce::Desktop::getInstance();

        if (const auto* display = desktop.getDisplays().getPrimaryDisplay())
            return display->scale / static_cast<double> (desktop.getGlobalScaleFactor());

        return 1.0;
    }

    float global_scale_for (const juce::String& xft_dpi)
    {
        return choose_global_scale (juce_own_scale(), xft_dpi,
                                    juce::SystemStats::getEnvironmentVariable ("GDK_SCALE", {}),
                                    juce::SystemStats::getEnvironmentVariable ("GDK_DPI_SCALE", {}));
    }

    // Follows the desktop's scale while the program runs, on a connection of
    // its own, through JUCE's message loop: a new Xft.dpi (a property of the
    // root window, which JUCE's connection does not listen to) sets a new
    // global scale; a new XSETTINGS scale, which JUCE reads but applies to a
    // window only once it moves, counts once from then on. JUCE looks for a
    // settings manager only as it starts and as its manager ends, so it finds
    // one started anew (a desktop's settings daemon restarted) only if that
    // one already runs by then: otherwise its scale is read here and set as
    // the global scale at once.
    class ScaleWatcher : private juce::DeletedAtShutdown,
                         private juce::ComponentPeer::ScaleFactorListener,
                         private juce::Timer
    {
    public:
        ScaleWatcher()
            : display (XOpenDisplay (nullptr))
        {
            if (display == nullptr)
                return;

            settings_selection = XInternAtom (display, ("_XSETTINGS_S" + juce::String (DefaultScreen (display))).toRawUTF8(), False);
            settings_property = XInternAtom (display, "_XSETTINGS_SETTINGS", False);
            manager_message = XInternAtom (display, "MANAGER", False);

            // A new settings manager announces itself to the root window's
            // structure listeners.
            XSelectInput (display, DefaultRootWindow (display), PropertyChangeMask | StructureNotifyMask);
            watch_settings_manager();
            xft_dpi = read_xft_dpi (display);
            juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { read_events(); });
        }

        ~ScaleWatcher() override
        {
            if (display == nullptr)
                return;

            juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));
            XCloseDisplay (display);
        }

        bool is_connected() const { return display != nullptr; }

        // The global scale for what the desktop says now.
        float global_scale() const
        {
            const auto unfollowed = unfollowed_manager_scale();
            return unfollowed > 1 && unfollowed <= 4 ? static_cast<float> (unfollowed) : global_scale_for (xft_dpi);
        }

        // The open windows take the new scale where they stand: JUCE works
        // out their new size, and each keeps its top left corner.
        // Says whether the scale was new.
        static bool apply (float scale)
        {
            auto& desktop = juce::Desktop::getInstance();

            if (juce::approximatelyEqual (scale, desktop.getGlobalScaleFactor()))
                return false;

            desktop.setGlobalScaleFactor (scale);

            // JUCE repaints only what the window showed before.
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                desktop.getComponent (i)->repaint();

            return true;
        }

    private:
        void watch_settings_manager()
        {
            // (JUCE's X error handler, in place by now, ignores a manager
            // window that vanished meanwhile.)
            manager = XGetSelectionOwner (display, settings_selection);

            if (manager != None)
                XSelectInput (display, manager, PropertyChangeMask);
        }

        // The window scale that a settings manager which JUCE does not read
        // publishes, or 0.
        int unfollowed_manager_scale() const
        {
            if (manager == None || juce_follows_manager())
                return 0;

            if (const auto settings = juce::XWindowSystemUtilities::XSettings::createXSettings (display))
            {
                const auto scale = settings->getSetting (juce::XWindowSystem::getWindowScalingFactorSettingName());

                if (scale.isValid())
                    return scale.integerValue;
            }

            return 0;
        }

        // The settings manager's window that JUCE reads, if any.
        static Window juce_settings_window()
        {
            const auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
            const auto* followed = windowing != nullptr ? windowing->getXSettings() : nullptr;
            return followed != nullptr ? followed->getSettingsWindow() : None;
        }

        bool juce_follows_manager() const
        {
            return manager != None && juce_settings_window() == manager;
        }

        void read_events()
        {
            // The round trips below read any events that arrive meanwhile into
            // Xlib's queue, where the socket no longer announces them: they
            // are handled here too, before the message loop sleeps again.
            while (XPending (display) > 0)
            {
                bool resources_changed = false, settings_changed = false, manager_changed = false;

                while (XPending (display) > 0)
                {
                    XEvent event;
                    XNextEvent (display, &event);

                    if (event.type == PropertyNotify && event.xproperty.atom == XA_RESOURCE_MANAGER)
                        resources_changed = true;
                    else if (event.type == PropertyNotify && event.xproperty.atom == settings_property)
                        settings_changed = true;
                    else if (event.type == ClientMessage && event.xclient.message_type == manager_message
                             && static_cast<Atom> (event.xclient.data.l[1]) == settings_selection)
                        manager_changed = true;
                }

                if (resources_changed)
                {
                    xft_dpi = read_xft_dpi (display);
                    apply (global_scale());
                }

                if (manager_changed)
                {
                    watch_settings_manager();
                    follow_new_manager();
                }
                else if (settings_changed)
                {
                    follow_settings();
                }
            }
        }

        void follow_settings()
        {
            listen_to_window_scales();

            if (! juce_follows_manager())
                apply (global_scale());
            else if (windows_at_juce_scale())
                follow_window_scales(); // (taken before this listened)
        }

        // A settings manager started anew. JUCE takes it up once it hears
        // that the manager it followed has ended, which it can hear before
        // or after this program hears of the new one (on a busy machine both
        // wait in the queues): until then the scale JUCE measured the screens
        // with is the old manager's. The new one is followed once JUCE has
        // taken it up or has none, with the screens measured anew.
        void follow_new_manager()
        {
            const auto followed = juce_settings_window();

            if (followed != None && followed != manager && ! window_exists (followed)
                && ++looks_for_juce < max_looks_for_juce)
            {
                startTimer (20);
                return;
            }

            looks_for_juce = 0;
            const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).refresh();
            follow_settings();
        }

        void timerCallback() override
        {
            stopTimer();
            follow_new_manager();
        }

        bool window_exists (Window window) const
        {
            XWindowAttributes attributes;
            return XGetWindowAttributes (display, window, &attributes) != 0;
        }

        // JUCE applies a new XSETTINGS scale to a window once it moves (a
        // configure notice sent to make it measure the window at once was
        // seen to put the window at twice its position now and then): from
        // then on the global scale follows, so that the scale counts once.
        void listen_to_window_scales()
        {
            for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
                juce::ComponentPeer::getPeer (i)->addScaleFactorListener (this);
        }

        // JUCE now scales the window by a new factor of its own: the global
        // scale follows, so that the desktop's scale is applied once. JUCE
        // says so while it measures the window anew, before it keeps the
        // bounds it measured: meanwhile the window, laid out again for the
        // new global scale, goes to the position it had in the old scale's
        // logical pixels read in the new one's (twice its place, at scale 2,
        // mostly off the screen). Each window is put back where it stands.
        void nativeScaleFactorChanged (double) override
        {
            follow_window_scales();
        }

        // Whether a window has taken JUCE's scale as it stands now: where
        // JUCE's new settings reached this program after the window moved.
        static bool windows_at_juce_scale()
        {
            for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
                if (juce::approximatelyEqual (juce::ComponentPeer::getPeer (i)->getPlatformScaleFactor(), juce_own_scale()))
                    return true;

            return false;
        }

        void follow_window_scales()
        {
            // Where each window stands on the screen now, in the screen's pixels.
            std::vector<std::pair<juce::Component::SafePointer<juce::Component>, juce::Rectangle<int>>> places;

            if (auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating())
            {
                for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
                {
                    auto* peer = juce::ComponentPeer::getPeer (i);
                    const auto window = reinterpret_cast<::Window> (peer->getNativeHandle());
                    places.emplace_back (&peer->getComponent(), windowing->getWindowBounds (window, 0));
                }
            }

            if (! apply (global_scale()))
                return;

            for (auto& [component, place] : places)
            {
                if (auto* peer = component != nullptr ? component->getPeer() : nullptr)
                {
                    const auto position = juce::Desktop::getInstance().getDisplays().physicalToLogical (place).getPosition();
                    const auto bounds = peer->getBounds();

                    if (bounds.getPosition() != position)
                        peer->setBounds (bounds.withPosition (position), peer->isFullScreen());
                }
            }
        }

        Display* display;
        juce::String xft_dpi; // as the X resources gave it when they last changed
        Atom settings_selection = None, settings_property = None, manager_message = None;
        Window manager = None; // the settings manager's window, if any
        // How long to wait for JUCE to take up a new settings manager: 5 s,
        // in 20 ms looks, before it is taken that JUCE never will.
        static constexpr int max_looks_for_juce = 250;
        int looks_for_juce = 0;

        JUCE_DECLARE_NON_COPYABLE (ScaleWatcher)
    };
}

void follow_desktop_scale()
{
    // JUCE's own connection first, with its X error handler, which ignores
    // errors such as a window that vanished before a request reached it.
    juce::Desktop::getInstance().getDisplays();

    // Lives until JUCE shuts down, with the message loop it listens through.
    auto* watcher = new ScaleWatcher();

    if (watcher->is_connected())
        juce::Desktop::getInstance().setGlobalScaleFactor (watcher->global_scale());
}
