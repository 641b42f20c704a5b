#!/usr/bin/python3
# A screen reader is answered during a long training as when the program is
# idle: a segment's name, value and description, read over AT-SPI many times
# idle and then while a hundred million epochs train, each read as a screen
# reader reads it (a call of its own to the program on the accessibility
# bus). Escape then stops the run. Runs inside a11y_session.sh.
#
# Usage: screen_reader_latency.py BINARY TITLE CLOSE_REQUEST

import re
import statistics
import subprocess
import sys
import time

from atspi_client import *

binary, title, close_request = sys.argv[1:4]

# Reads of each kind, idle and during the run: enough for a steady 90th percentile.
ROUNDS = 300
EPOCHS = 100000000

program = subprocess.Popen ([binary], stderr=subprocess.PIPE, text=True)


def path_where (bus, parent, wanted):
    for child in bus.children (parent):
        role = bus.app (child, Bus.ACCESSIBLE, "GetRole")[0]
        name = bus.property (bus.name, child, Bus.ACCESSIBLE, "Name")
        if wanted (role, name):
            return child
    return None


def percentile (values, share):
    ordered = sorted (values)
    return ordered[min (len (ordered) - 1, int (share * len (ordered)))]


try:
    app = application_on_bus (title)
    window_of (program, title)
    bus = Bus()
    bus.find (title)
    frame = bus.children (Bus.ROOT)[0]

    segment = path_where (bus, frame, lambda role, name: role == int (pyatspi.ROLE_SLIDER) and name.startswith ("Segment"))
    editor = path_where (bus, frame, lambda role, name: role == int (pyatspi.ROLE_ENTRY))
    train = path_where (bus, frame, lambda role, name: name == "Train some more")
    total = path_where (bus, frame, lambda role, name: name == "Epochs so far")
    error = path_where (bus, frame, lambda role, name: name == "Training error")
    check ("a segment, the editor, the button and the labels found", True, None not in (segment, editor, train, total, error))
    if None in (segment, editor, train, total, error):
        finish()

    def read_total():
        return int (bus.app (total, Bus.TEXT, "GetText", GLib.Variant ("(ii)", (0, -1)))[0])

    # What a screen reader asks of a segment when it speaks it, each a call of its own.
    reads = (lambda: bus.property (bus.name, segment, Bus.ACCESSIBLE, "Name"),
             lambda: bus.property (bus.name, segment, "org.a11y.atspi.Value", "CurrentValue"),
             lambda: bus.property (bus.name, segment, Bus.ACCESSIBLE, "Description"))

    def timed_reads():
        times = []
        for _ in range (ROUNDS):
            for read in reads:
                start = time.perf_counter()
                read()
                times.append ((time.perf_counter() - start) * 1000.0)
        return times

    idle = timed_reads()

    # A hundred million epochs: an hour and more, trained beside the window.
    bus.app (editor, "org.a11y.atspi.EditableText", "SetTextContents", GLib.Variant ("(s)", (str (EPOCHS),)))
    bus.app (train, "org.a11y.atspi.Action", "DoAction", GLib.Variant ("(i)", (0,)))
    started = await_value (read_total, lambda t: isinstance (t, int) and t > 0)
    climbing = await_value (read_total, lambda t: isinstance (t, int) and t > started)
    check ("the total climbs once the training has started", True, isinstance (climbing, int) and climbing > started)

    during = timed_reads()

    # Still climbing afterwards (the run would take an hour): it went on throughout.
    after = await_value (read_total, lambda t: isinstance (t, int) and t > climbing)
    check ("the training went on while the reads were timed", True, isinstance (after, int) and climbing < after < EPOCHS)

    idle_median, during_median = statistics.median (idle), statistics.median (during)
    idle_90, during_90 = percentile (idle, 0.9), percentile (during, 0.9)
    print ("idle: median %.2f ms, 90th percentile %.2f ms; during the training: median %.2f ms, 90th percentile %.2f ms"
           % (idle_median, idle_90, during_median, during_90))
    bound = max (4 * idle_median, 15.0)
    check ("the median read during the training within %.2f ms (it took %.2f ms)" % (bound, during_median),
           True, during_median <= bound)
    check ("the 90th percentile during the training within 50 ms (it took %.2f ms)" % during_90, True, during_90 <= 50.0)

    # Escape stops the run where it stands: the error of its last epoch shows
    # (read with two significant digits where six decimals would not give
    # them), and the total climbs no more.
    subprocess.run (["xdotool", "key", "Escape"], check=True)
    shown = await_value (lambda: bus.app (error, Bus.TEXT, "GetText", GLib.Variant ("(ii)", (0, -1)))[0],
                         lambda t: isinstance (t, str) and re.fullmatch (r"\d\.\d{6,}|below 0\.0+1", t) is not None)
    check ("the error shows once Escape has stopped the run (%r)" % shown, True,
           isinstance (shown, str) and re.fullmatch (r"\d\.\d{6,}|below 0\.0+1", shown) is not None)
    stopped = read_total()
    check ("stopped before its end", True, stopped < EPOCHS)
    time.sleep (0.5)
    check ("the total stays where Escape left it", stopped, read_total())
finally:
    close_program (program, close_request)

finish()
