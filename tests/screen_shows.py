#!/usr/bin/python3
# What a program's windows show, read from the accessibility bus as a screen
# reader reads them: one line per control of each window, in reading order, its
# name, a tab and what it shows (a label's or an entry's text, a slider's value
# as a number, an image's description); a table's cells as "NAME row R column
# C", counted from 1, and its rows as "NAME rows". Asks the program itself, so it answers while the registry or a
# screen reader is stopped, once the program's bus name is known: the first
# line is "bus", a tab and that name. Runs inside a11y_session.sh.
#
# Usage: screen_shows.py TITLE | screen_shows.py --bus-name NAME

import sys

from atspi_client import *

bus = Bus()
if sys.argv[1] == "--bus-name":
    bus.name = sys.argv[2]
elif await_value (lambda: bus.find (sys.argv[1]), bool) is None:
    sys.exit ("screen_shows.py: %s is not on the accessibility bus" % sys.argv[1])

print ("bus\t%s" % bus.name)
TABLE = "org.a11y.atspi.Table"
for frame in bus.children (Bus.ROOT):
    for path in bus.children (frame):
        name = bus.property (bus.name, path, Bus.ACCESSIBLE, "Name")
        interfaces = bus.app (path, Bus.ACCESSIBLE, "GetInterfaces")[0]
        shown = ""
        if Bus.TEXT in interfaces:
            shown = bus.app (path, Bus.TEXT, "GetText", GLib.Variant ("(ii)", (0, -1)))[0]
        elif "org.a11y.atspi.Value" in interfaces:
            shown = repr (bus.property (bus.name, path, "org.a11y.atspi.Value", "CurrentValue"))
        elif TABLE in interfaces:
            rows = bus.property (bus.name, path, TABLE, "NRows")
            columns = bus.property (bus.name, path, TABLE, "NColumns")
            for row in range (rows):
                for column in range (columns):
                    cell = bus.app (path, TABLE, "GetAccessibleAt", GLib.Variant ("(ii)", (row, column)))[0][1]
                    print ("%s row %d column %d\t%s" % (name, row + 1, column + 1,
                                                        bus.property (bus.name, cell, Bus.ACCESSIBLE, "Name")))
            shown = rows
        else:
            shown = bus.property (bus.name, path, Bus.ACCESSIBLE, "Description")
        print ("%s\t%s" % (name, shown))
