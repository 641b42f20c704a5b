#!/usr/bin/python3
# Where a screen reader is told each control is, on a desktop that scales by
# DPI / 96 (Xft.dpi, set in the X resources before the program starts): in the
# screen's, the window's and the parent's coordinates, in the pixels of the
# screen, each control is where the design puts it times the scale, where it
# is drawn (the editor's white box, segment a's red rectangle), and is found
# there again by a point. Runs inside a11y_session.sh.
#
# Usage: screen_reader_extents.py BINARY TITLE CLOSE_REQUEST DPI

import os
import re
import subprocess
import sys

from atspi_client import *

binary, title, close_request, dpi = sys.argv[1:5]
scale = int (dpi) / 96
SCREEN, WINDOW, PARENT = 0, 1, 2

# The design's bounds in logical pixels: the segment sliders as the tests'
# table of the display holds them, and the training controls.
here = os.path.dirname (os.path.abspath (__file__))
with open (os.path.join (here, "DesignedDisplay.h")) as header:
    designed_segments = re.findall (r"\{ '([a-g])', \{\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+) \}, \{\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+) \} \}",
                                    header.read())
designed = {"Segment %s" % letter.upper(): tuple (int (n) for n in numbers[:4]) for letter, *numbers in designed_segments}
designed.update ({"Epochs to Train:": (290, 30, 90, 25), "Epochs to train": (380, 30, 90, 25),
                  "Train some more": (380, 60, 90, 25), "Training Error:": (290, 90, 90, 25),
                  "Training error": (380, 90, 90, 25), "Epochs so far:": (290, 120, 90, 25),
                  "Epochs so far": (380, 120, 90, 25)})
segment_a_rectangle = next (tuple (int (n) for n in numbers[4:]) for letter, *numbers in designed_segments if letter == "a")

subprocess.run (["xrdb", "-merge"], input="Xft.dpi: %s\n" % dpi, text=True, check=True)
program = subprocess.Popen ([binary], stderr=subprocess.PIPE, text=True)


def scaled (bounds):
    return tuple (round (n * scale) for n in bounds)


def near (a, b):
    """Rectangles alike to the pixel that rounding a scaled edge may move."""
    return all (abs (p - q) <= 1 for p, q in zip (a, b))


try:
    app = application_on_bus (title)
    window = window_of (program, title)
    geometry = subprocess.run (["xwininfo", "-id", window], capture_output=True, text=True, check=True).stdout
    origin = tuple (int (re.search (r"Absolute upper-left %s:\s+(-?\d+)" % axis, geometry).group (1)) for axis in "XY")

    bus = Bus()
    bus.find (title)
    frame = bus.children (Bus.ROOT)[0]
    extents = lambda path, kind: tuple (bus.app (path, Bus.COMPONENT, "GetExtents", GLib.Variant ("(u)", (kind,)))[0])
    frame_screen = extents (frame, SCREEN)
    check ("the frame is where the window is on the screen", origin, frame_screen[:2])

    # Each control where it is designed, times the scale.
    controls = {}
    for path in bus.children (frame):
        name = bus.property (bus.name, path, Bus.ACCESSIBLE, "Name")
        key = next ((k for k in designed if name == k or name.startswith (k + ",")), None)
        if key is not None:
            controls[key] = path
    check ("every designed control is on the bus", sorted (designed), sorted (controls))

    misplaced = []
    for name, path in controls.items():
        expected = scaled (designed[name])
        on_screen = (expected[0] + origin[0], expected[1] + origin[1]) + expected[2:]
        for kind, wanted in ((SCREEN, on_screen), (WINDOW, expected), (PARENT, expected)):
            got = extents (path, kind)
            if not near (got, wanted):
                misplaced.append ((name, kind, wanted, got))
    check ("controls at their designed bounds times %g" % scale, [], misplaced)

    # Found again at their middles, by the frame and by themselves; not beyond
    # their right edge.
    lost = []
    for name, path in controls.items():
        x, y, width, height = extents (path, WINDOW)
        middle, beyond = (x + width // 2, y + height // 2), (x + width + 2, y + height // 2)
        for kind, shift in ((WINDOW, (0, 0)), (SCREEN, origin)):
            point = lambda p: GLib.Variant ("(iiu)", (p[0] + shift[0], p[1] + shift[1], kind))
            found = bus.app (frame, Bus.COMPONENT, "GetAccessibleAtPoint", point (middle))[0][1]
            answers = (found == path, bus.app (path, Bus.COMPONENT, "Contains", point (middle))[0],
                       bus.app (path, Bus.COMPONENT, "Contains", point (beyond))[0])
            if answers != (True, True, False):
                lost.append ((name, kind, answers, found, middle))
    check ("each control found at its middle and not beyond its edge", [], lost)

    # Where they are drawn: the editor's white box ends at its extents' right
    # edge, and segment a's rectangle, lit through AT-SPI, is painted red where
    # it is designed within the slider's extents.
    bus.app (controls["Segment A"], "org.freedesktop.DBus.Properties", "Set",
             GLib.Variant ("(ssv)", ("org.a11y.atspi.Value", "CurrentValue", GLib.Variant ("d", 1.0))))
    red = "255 0 0"
    rectangle = scaled (segment_a_rectangle)
    # Near its left end: the slider's thumb, at 1, covers the right end.
    start = (rectangle[0] + round (5 * scale), rectangle[1] + rectangle[3] // 2)
    shot = await_value (lambda: screenshot (window), lambda at: at (*start) == red)

    def run (at, start, step):
        """The last point from START on in direction STEP that is the colour at START."""
        colour, point = at (*start), start
        while at (point[0] + step[0], point[1] + step[1]) == colour:
            point = (point[0] + step[0], point[1] + step[1])
        return point

    left, top, bottom = run (shot, start, (-1, 0))[0], run (shot, start, (0, -1))[1], run (shot, start, (0, 1))[1]
    painted = (left, top, bottom - top + 1)
    check ("segment a painted red at its designed place and height times %g (%s)" % (scale, painted), True,
           near (painted, (rectangle[0], rectangle[1], rectangle[3])))
    right = run (shot, start, (1, 0))[0]
    slider = extents (controls["Segment A"], WINDOW)
    check ("segment a's rectangle within its slider's extents", True,
           slider[0] <= left and right < slider[0] + slider[2] and slider[1] <= top and bottom < slider[1] + slider[3])

    x, y, width, height = extents (controls["Epochs to train"], WINDOW)
    inside = (x + width - 1 - round (6 * scale), y + height // 2)
    check ("the editor is white inside its extents", "255 255 255", shot (*inside))
    white_end = run (shot, inside, (1, 0))[0]
    check ("the editor's white box ends within its outline at the extents' right edge", True,
           x + width - 1 - round (3 * scale) <= white_end < x + width)

    # A character's extents lie within the editor's.
    character = bus.app (controls["Epochs to train"], Bus.TEXT, "GetCharacterExtents", GLib.Variant ("(iu)", (0, WINDOW)))
    check ("the editor's first character within its extents", True,
           x <= character[0] and character[0] + character[2] <= x + width
           and y <= character[1] and character[1] + character[3] <= y + height and character[2] > 0)
finally:
    close_program (program, close_request)

finish()
