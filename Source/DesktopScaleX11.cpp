// Reads the desktop's scale from the X server and follows its changes. X11
// only: the rest of the programs reach the windowing system through JUCE.

#include "DesktopScale.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>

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
                    dpi = juce::String (juce::CharPointer_UTF8 (value.addr), value.size).trimCharactersAtEnd (juce::String::charToString (0));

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

    float global_scale_for (Display* display)
    {
        return choose_global_scale (juce_own_scale(), read_xft_dpi (display),
                                    juce::SystemStats::getEnvironmentVariable ("GDK_SCALE", {}),
                                    juce::SystemStats::getEnvironmentVariable ("GDK_DPI_SCALE", {}));
    }

    // A connection of its own that hears of every change to the root window's
    // properties, xrdb's among them, through JUCE's message loop: JUCE's own
    // connection does not listen to the root window.
    class ResourceWatcher : private juce::DeletedAtShutdown
    {
    public:
        ResourceWatcher()
            : display (XOpenDisplay (nullptr))
        {
            if (display == nullptr)
                return;

            XSelectInput (display, DefaultRootWindow (display), PropertyChangeMask);
            XFlush (display);
            juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { read_events(); });
        }

        ~ResourceWatcher() override
        {
            if (display == nullptr)
                return;

            juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));
            XCloseDisplay (display);
        }

        Display* get() const { return display; }

    private:
        void read_events()
        {
            bool resources_changed = false;

            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);

                if (event.type == PropertyNotify && event.xproperty.atom == XA_RESOURCE_MANAGER)
                    resources_changed = true;
            }

            if (resources_changed)
                apply (global_scale_for (display));
        }

        // The open windows take the new scale where they stand: JUCE works
        // out their new size, and each keeps its top left corner.
        static void apply (float scale)
        {
            auto& desktop = juce::Desktop::getInstance();

            if (juce::approximatelyEqual (scale, desktop.getGlobalScaleFactor()))
                return;

            desktop.setGlobalScaleFactor (scale);

            // JUCE repaints only what the window showed before.
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                desktop.getComponent (i)->repaint();
        }

        Display* display;

        JUCE_DECLARE_NON_COPYABLE (ResourceWatcher)
    };
}

void follow_desktop_scale()
{
    // Lives until JUCE shuts down, with the message loop it listens through.
    auto* watcher = new ResourceWatcher();

    if (watcher->get() != nullptr)
        juce::Desktop::getInstance().setGlobalScaleFactor (global_scale_for (watcher->get()));
}
