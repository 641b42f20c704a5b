#!/usr/bin/python3
# The X screen as the window tests need it, through Xlib itself (ctypes), with
# nothing more installed than the X server brings:
#
#   x_screen.py pixel X Y
#       prints the colour the screen shows at (X, Y) as "R G B", 0 to 255 each.
#       It reads that one pixel: a shot of a 4K screen takes seconds on a busy
#       machine, one pixel a few milliseconds.
#   x_screen.py window TITLE X Y WIDTH HEIGHT BACKGROUND
#       maps a window titled TITLE there, which draws nothing, and keeps it until
#       killed. BACKGROUND "R,G,B" is a colour the X server fills it with;
#       "none" leaves it as it finds the screen, as a program's window that
#       never paints.
#   x_screen.py owner SELECTION
#       prints the window that owns the selection (as 0x1a00001), 0x0 for none.
#   x_screen.py paints WINDOW SECONDS
#       prints how many times the X server saw anything drawn into the window
#       (given as xdotool gives it, in decimal) in the next SECONDS, through
#       the DAMAGE extension: 0 for a window left alone.
#
# Uses $DISPLAY; exits with status 1 and says why if it cannot.

import ctypes
import select
import signal
import sys
import time

xlib = ctypes.CDLL ("libX11.so.6")


# The leading fields of Xlib's XImage, up to the colour masks.
class XImage (ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XGetImage.restype = ctypes.POINTER (XImage)
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XGetPixel.restype = ctypes.c_ulong
xlib.XGetPixel.argtypes = [ctypes.POINTER (XImage), ctypes.c_int, ctypes.c_int]
xlib.XDestroyImage.argtypes = [ctypes.POINTER (XImage)]
xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
xlib.XSetWindowBackgroundPixmap.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
xlib.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
xlib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XInternAtom.restype = ctypes.c_ulong
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XGetSelectionOwner.restype = ctypes.c_ulong
xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
xlib.XPending.argtypes = [ctypes.c_void_p]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]

ALL_PLANES = (1 << 64) - 1 if ctypes.sizeof (ctypes.c_ulong) == 8 else (1 << 32) - 1
Z_PIXMAP = 2


def channel (pixel, mask):
    """The part of PIXEL under MASK, on a scale of 0 to 255."""
    if mask == 0:
        return 0
    shift = (mask & -mask).bit_length() - 1
    top = mask >> shift
    return round (((pixel & mask) >> shift) * 255 / top)


def pixel (display, x, y):
    image = xlib.XGetImage (display, xlib.XDefaultRootWindow (display), x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
    if not image:
        sys.exit ("x_screen.py: no pixel at %d,%d" % (x, y))
    value = xlib.XGetPixel (image, 0, 0)
    masks = image.contents.red_mask, image.contents.green_mask, image.contents.blue_mask
    xlib.XDestroyImage (image)
    print (" ".join (str (channel (value, mask)) for mask in masks))


def paints (display, window, seconds):
    xdamage = ctypes.CDLL ("libXdamage.so.1")
    xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER (ctypes.c_int), ctypes.POINTER (ctypes.c_int)]
    xdamage.XDamageCreate.restype = ctypes.c_ulong
    xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
    event_base, error_base = ctypes.c_int(), ctypes.c_int()
    if not xdamage.XDamageQueryExtension (display, ctypes.byref (event_base), ctypes.byref (error_base)):
        sys.exit ("x_screen.py: the X server has no DAMAGE extension")

    # One event for every drawing, however small (XDamageReportRawRectangles);
    # the first, at once, reports the whole window as it stands.
    xdamage.XDamageCreate (display, window, 0)
    xlib.XSync (display, 0)

    # XEvent is a union of 24 longs; its first int is the type.
    event = (ctypes.c_long * 24)()
    while xlib.XPending (display):
        xlib.XNextEvent (display, event)

    count, deadline = 0, time.monotonic() + seconds
    connection = xlib.XConnectionNumber (display)
    while True:
        while xlib.XPending (display):
            xlib.XNextEvent (display, event)
            if ctypes.cast (event, ctypes.POINTER (ctypes.c_int))[0] == event_base.value:
                count += 1
        left = deadline - time.monotonic()
        if left <= 0:
            break
        select.select ([connection], [], [], left)
    print (count)


def window (display, title, x, y, width, height, background):
    # The default visual of a true-colour screen, 8 bits a channel.
    fill = 0
    if background != "none":
        red, green, blue = (int (part) for part in background.split (","))
        fill = red << 16 | green << 8 | blue

    handle = xlib.XCreateSimpleWindow (display, xlib.XDefaultRootWindow (display), x, y, width, height, 0, 0, fill)
    if background == "none":
        xlib.XSetWindowBackgroundPixmap (display, handle, 0)
    xlib.XStoreName (display, handle, title.encode())
    xlib.XMapWindow (display, handle)
    xlib.XSync (display, 0)

    # Nothing to draw and no event to answer: the server keeps the window.
    signal.signal (signal.SIGTERM, lambda *_: sys.exit (0))
    while True:
        signal.pause()


display = xlib.XOpenDisplay (None)
if not display:
    sys.exit ("x_screen.py: cannot open the display")

command, arguments = sys.argv[1], sys.argv[2:]
if command == "pixel" and len (arguments) == 2:
    pixel (display, int (arguments[0]), int (arguments[1]))
elif command == "window" and len (arguments) == 6:
    window (display, arguments[0], *(int (a) for a in arguments[1:5]), arguments[5])
elif command == "paints" and len (arguments) == 2:
    paints (display, int (arguments[0]), float (arguments[1]))
elif command == "owner" and len (arguments) == 1:
    print (hex (xlib.XGetSelectionOwner (display, xlib.XInternAtom (display, arguments[0].encode(), 0))))
else:
    sys.exit ("usage: x_screen.py pixel X Y | window TITLE X Y WIDTH HEIGHT BACKGROUND | owner SELECTION | paints WINDOW SECONDS")
