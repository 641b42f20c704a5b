#!/usr/bin/python3
# The roles and states a screen reader reads, held against GTK 3's: a small
# GTK 3 window in the same session (a horizontal and a vertical scale, an
# entry, a button and a label) is read first as the reference, with the
# keyboard focus on each of its controls in turn; then every object of the
# program must read as GTK's control of the same kind does, with the focus on
# the same kinds of controls. Runs inside a11y_session.sh.
#
# Usage: screen_reader_states.py BINARY TITLE CLOSE_REQUEST

import subprocess
import sys

from atspi_client import *

binary, title, close_request = sys.argv[1:4]

REFERENCE = """
import gi
gi.require_version ("Gtk", "3.0")
from gi.repository import GLib, Gtk
GLib.set_prgname ("GTK reference")
window = Gtk.Window (title="GTK reference")
box = Gtk.Box()
window.add (box)
controls = (Gtk.Scale.new_with_range (Gtk.Orientation.HORIZONTAL, 0, 1, 0.01),
            Gtk.Scale.new_with_range (Gtk.Orientation.VERTICAL, 0, 1, 0.01),
            Gtk.Entry (text="10"), Gtk.Button (label="Train"), Gtk.Label (label="Caption:"))
controls[0].set_size_request (100, -1)
controls[1].set_size_request (-1, 100)
for control in controls:
    box.pack_start (control, False, False, 0)
window.connect ("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
"""

# What the states say of the control that GTK and the program alike decide;
# not how a label lays out its lines (GTK's are multi-line), nor whether a
# window is opaque or an entry's text selectable.
COMPARED = {"active", "checkable", "checked", "editable", "enabled", "focusable", "focused", "horizontal",
            "read-only", "resizable", "sensitive", "showing", "single-line", "vertical", "visible"}
# GTK 3 calls its entry "text"; Orca presents "entry" alike.
SAME_ROLE = {"entry": "text"}


def states_of (bus, path):
    words = bus.app (path, Bus.ACCESSIBLE, "GetState")[0]
    bits = words[0] | words[1] << 32
    return frozenset (Atspi.StateType (n).value_nick for n in range (64) if bits >> n & 1) & COMPARED


def kind_of (bus, path):
    role = bus.app (path, Bus.ACCESSIBLE, "GetRoleName")[0]
    if role == "slider":
        return "vertical slider" if "vertical" in states_of (bus, path) else "horizontal slider"
    return SAME_ROLE.get (role, role)


def read_all (bus, focus_on):
    """Each object of the application as (kind, states), with the keyboard focus given to FOCUS_ON."""
    bus.app (focus_on, Bus.COMPONENT, "GrabFocus")
    await_value (lambda: "focused" in states_of (bus, focus_on), lambda focused: focused is True)
    everything, waiting = [], bus.children (Bus.ROOT)
    while waiting:
        everything.append (waiting.pop (0))
        waiting += bus.children (everything[-1])
    return {path: (kind_of (bus, path), states_of (bus, path)) for path in everything}


def focus_window (program, name):
    subprocess.run (["xdotool", "windowfocus", "--sync", window_of (program, name)], check=True)


# The reference: GTK's states for each kind, with the focus on it and elsewhere.
gtk = subprocess.Popen (["/usr/bin/python3", "-c", REFERENCE])
try:
    application_on_bus ("GTK reference")
    focus_window (gtk, "GTK reference")
    bus = Bus()
    bus.find ("GTK reference")
    controls = bus.children (bus.children (bus.children (Bus.ROOT)[0])[0])   # in the window's box
    reference = {}   # (kind, focused) -> states
    for control in controls[:4]:   # a label takes no focus
        for path, (kind, states) in read_all (bus, control).items():
            reference.setdefault ((kind, path == control), states)
    focus_kinds = [kind_of (bus, control) for control in controls[:4]]
finally:
    gtk.kill()
    gtk.wait()

print ("GTK 3's reference: %s" % {key: sorted (states) for key, states in reference.items()})
check ("GTK focuses each of its controls", [True] * 4, [(kind, True) in reference for kind in focus_kinds])

program = subprocess.Popen ([binary], stderr=subprocess.PIPE, text=True)
try:
    application_on_bus (title)
    focus_window (program, title)
    bus = Bus()
    bus.find (title)
    first_of_kind = {}
    for path in bus.children (bus.children (Bus.ROOT)[0]):
        first_of_kind.setdefault (kind_of (bus, path), path)

    for kind in focus_kinds:
        target = first_of_kind.get (kind)
        if target is None:
            check ("a %s to focus" % kind, True, False)
            continue
        unlike = []
        for path, (got_kind, states) in read_all (bus, target).items():
            expected = reference.get ((got_kind, path == target))
            name = bus.property (bus.name, path, Bus.ACCESSIBLE, "Name")
            # Glimt_7to7's output sliders only show the network's answer: GTK has no such slider.
            if states != expected and not (got_kind.endswith ("slider") and name.startswith ("Output ")):
                unlike.append ("%s %r: %s where GTK has %s" % (got_kind, name, sorted (states),
                                                             sorted (expected) if expected is not None else "no such control"))
        check ("every object reads as GTK's, with the focus on a %s" % kind, [], unlike)
finally:
    close_program (program, close_request)

finish()
