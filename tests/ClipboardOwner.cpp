// Holds the desktop's clipboard with exactly the bytes it is given, as any
// program that copies text may: offered as UTF8_STRING, STRING and TEXT,
// whether or not they are what those names promise, or with --string only as
// STRING (Latin-1), as old X programs offer text. Says "owned" on standard
// output once it holds the clipboard and then the target of each request it
// answers, one a line; runs until it is killed or another takes the clipboard.
//
// Usage: clipboard_owner [--string] HEX_BYTES

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

int main (int argc, char** argv)
{
    const auto stringOnly = argc == 3 && std::strcmp (argv[1], "--string") == 0;
    const auto* hex = argc == 2 || stringOnly ? argv[argc - 1] : "";
    const auto length = std::strlen (hex);
    std::string bytes;

    if ((argc != 2 && ! stringOnly) || length % 2 != 0 || std::strspn (hex, "0123456789abcdefABCDEF") != length)
    {
        std::fprintf (stderr, "usage: clipboard_owner [--string] HEX_BYTES\n");
        return 2;
    }

    for (size_t i = 0; i < length; i += 2)
        bytes += static_cast<char> (std::stoi (std::string (hex + i, 2), nullptr, 16));

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "clipboard_owner: cannot open the display\n");
        return 1;
    }

    const auto clipboard = XInternAtom (display, "CLIPBOARD", False);
    const auto targets = XInternAtom (display, "TARGETS", False);
    const auto utf8String = XInternAtom (display, "UTF8_STRING", False);
    const auto text = XInternAtom (display, "TEXT", False);

    const auto window = XCreateWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, InputOnly,
                                       CopyFromParent, 0, nullptr);
    XSetSelectionOwner (display, clipboard, window, CurrentTime);

    if (XGetSelectionOwner (display, clipboard) != window)
    {
        std::fprintf (stderr, "clipboard_owner: could not take the clipboard\n");
        return 1;
    }

    std::printf ("owned\n");
    std::fflush (stdout);

    for (;;)
    {
        XEvent event;
        XNextEvent (display, &event);

        if (event.type == SelectionClear)
            return 0;

        if (event.type != SelectionRequest)
            continue;

        const auto& request = event.xselectionrequest;
        XSelectionEvent answer {};
        answer.type = SelectionNotify;
        answer.display = display;
        answer.requestor = request.requestor;
        answer.selection = request.selection;
        answer.target = request.target;
        answer.time = request.time;
        // Obsolete requestors name no property: the target is its name.
        answer.property = request.property != None ? request.property : request.target;

        const auto offered = [&] (Atom target)
        {
            return target == XA_STRING || (! stringOnly && (target == utf8String || target == text));
        };

        if (request.target == targets)
        {
            Atom offers[] = { targets, XA_STRING, utf8String, text };
            XChangeProperty (display, request.requestor, answer.property, XA_ATOM, 32, PropModeReplace,
                             reinterpret_cast<unsigned char*> (offers), stringOnly ? 2 : 4);
        }
        else if (offered (request.target))
        {
            XChangeProperty (display, request.requestor, answer.property,
                             request.target == text ? utf8String : request.target, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (bytes.data()), static_cast<int> (bytes.size()));
        }
        else
        {
            answer.property = None;
        }

        XSendEvent (display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*> (&answer));
        XFlush (display);

        auto* name = XGetAtomName (display, request.target);
        std::printf ("%s\n", name != nullptr ? name : "?");
        std::fflush (stdout);
        XFree (name);
    }
}
