// map_timer TITLE SETTLE_MS PROGRAM [ARGUMENTS...]
//
// Starts PROGRAM and times it from just before the fork to the moment the X
// server maps a top-level window named TITLE; then reads the program's resident
// memory, again SETTLE_MS later, and ends it. Prints one line:
//
//     map_ms=<float> rss_kb_at_map=<int> rss_kb_settled=<int>
//
// Watching the server's own MapNotify events, rather than polling for the
// window, keeps the timing free of a polling interval. It expects a bare X
// server with no window manager (the window is then a child of the root).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace
{
    double now_ms()
    {
        timespec t {};
        clock_gettime (CLOCK_MONOTONIC, &t);
        return static_cast<double> (t.tv_sec) * 1000.0 + static_cast<double> (t.tv_nsec) / 1.0e6;
    }

    long resident_kb (pid_t pid)
    {
        std::ifstream status ("/proc/" + std::to_string (pid) + "/status");

        for (std::string line; std::getline (status, line);)
            if (line.rfind ("VmRSS:", 0) == 0)
                return std::strtol (line.c_str() + 6, nullptr, 10);

        return -1;
    }

    // A window can be gone by the time its name is asked for; that is no error
    // here, it is just not the window sought.
    int ignore_error (Display*, XErrorEvent*)
    {
        return 0;
    }

    // Compares the raw WM_NAME text: JUCE sets it as UTF8_STRING, which
    // XFetchName() will not return.
    bool has_name (Display* display, Window window, const char* title)
    {
        XTextProperty name {};

        if (XGetWMName (display, window, &name) == 0 || name.value == nullptr)
            return false;

        const auto length = std::strlen (title);
        const bool same = name.format == 8 && name.nitems == length
                            && std::memcmp (name.value, title, length) == 0;
        XFree (name.value);
        return same;
    }

    void end (pid_t pid)
    {
        kill (pid, SIGTERM);

        for (int i = 0; i < 200; ++i)
        {
            if (waitpid (pid, nullptr, WNOHANG) == pid)
                return;

            usleep (10000);
        }

        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }
}

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: map_timer TITLE SETTLE_MS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }

    const char* title = argv[1];
    const auto settle_ms = std::atoi (argv[2]);
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "map_timer: cannot open the display\n");
        return 1;
    }

    XSetErrorHandler (ignore_error);

    // Listening before the program starts, so that no map can be missed.
    XSelectInput (display, XDefaultRootWindow (display), SubstructureNotifyMask);
    XSync (display, False);

    const auto start = now_ms();
    const auto pid = fork();

    if (pid == 0)
    {
        // The program's output would only hold up whoever reads ours.
        if (auto* null = std::fopen ("/dev/null", "w"))
            dup2 (fileno (null), STDOUT_FILENO);

        execvp (argv[3], argv + 3);
        std::perror ("map_timer: exec");
        _exit (127);
    }

    if (pid < 0)
    {
        std::perror ("map_timer: fork");
        return 1;
    }

    const auto deadline = start + 30000.0;
    double mapped = -1.0;

    while (mapped < 0.0 && now_ms() < deadline)
    {
        while (mapped < 0.0 && XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);

            if (event.type == MapNotify && has_name (display, event.xmap.window, title))
                mapped = now_ms();
        }

        if (mapped < 0.0)
        {
            pollfd connection { XConnectionNumber (display), POLLIN, 0 };
            poll (&connection, 1, 100);

            if (waitpid (pid, nullptr, WNOHANG) == pid)
            {
                std::fprintf (stderr, "map_timer: %s ended before showing a window\n", argv[3]);
                return 1;
            }
        }
    }

    if (mapped < 0.0)
    {
        std::fprintf (stderr, "map_timer: no window named %s within 30 s\n", title);
        end (pid);
        return 1;
    }

    const auto at_map = resident_kb (pid);
    usleep (static_cast<useconds_t> (settle_ms) * 1000);
    const auto settled = resident_kb (pid);
    end (pid);
    XCloseDisplay (display);

    std::printf ("map_ms=%.1f rss_kb_at_map=%ld rss_kb_settled=%ld\n", mapped - start, at_map, settled);
    return 0;
}
