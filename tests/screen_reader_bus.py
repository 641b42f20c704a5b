#!/usr/bin/python3
# A program as an assistive technology sees it on the accessibility bus,
# through Debian's pyatspi: what it shows, operated through AT-SPI, and the
# faults a careless or hostile client can send. Runs inside a11y_session.sh.
#
# Usage: screen_reader_bus.py BINARY TITLE CLOSE_REQUEST

import os
import signal
import subprocess
import sys
import tempfile
import time

from atspi_client import *

binary, title, close_request = sys.argv[1:4]

# The desktop's locale as the C library takes it: a category's own variable,
# else LANG (LC_ALL unset). None of these locales exists where LOCPATH points,
# so the program runs in "C" whatever the machine has.
locales = tempfile.TemporaryDirectory()
environment = {name: value for name, value in os.environ.items() if not name.startswith ("LC_")}
environment.update (LOCPATH=locales.name, LC_MESSAGES="en_GB.UTF-8", LC_TIME="sv_SE.UTF-8", LANG="fr_FR.UTF-8")

program = subprocess.Popen ([binary], stderr=subprocess.PIPE, text=True, env=environment)

try:
    app = application_on_bus (title)

    frame = app[0]
    check ("its window is a frame", "frame", frame.getRoleName())
    check ("the frame is titled as the window", title, frame.name)

    elements = list (frame)
    by_name = {element.name: element for element in elements}

    # The seven segments, a to g, each a slider from 0 to 1.
    sliders = [e for e in elements if e.getRoleName() == "slider" and e.name.startswith ("Segment ")]
    check ("seven segment sliders", 7, len (sliders))
    check ("named by their letters, as the ear hears them", ["Segment %s, %s" % pair for pair in zip ("ABCDEFG", ("top", "upper right", "lower right", "bottom", "lower left", "upper left", "middle"))], [s.name for s in sliders])
    check ("ranging 0 to 1", [(0.0, 1.0)] * 7,
           [(s.queryValue().minimumValue, s.queryValue().maximumValue) for s in sliders])
    check ("all dark at start", [0.0] * 7, [value_of (s) for s in sliders])

    train, reset = by_name.get ("Train some more"), by_name.get ("Reset")
    for name, button in (("Train some more", train), ("Reset", reset)):
        check ("%s is a push button" % name, "push button", button.getRoleName() if button else None)
        action = button.queryAction() if button else None
        check ("%s presses" % name, ["press"], [action.getName (i) for i in range (action.nActions)] if action else None)

    editor = by_name.get ("Epochs to train")
    check ("the epochs editor is an entry", "entry", editor.getRoleName() if editor else None)
    check ("the editor holds 10", "10", text_of (editor) if editor else None)

    for name, text in (("Epochs to Train:", "Epochs to Train:"), ("Training Error:", "Training Error:"),
                       ("Training error", "not trained yet"), ("Epochs so far:", "Epochs so far:"), ("Epochs so far", "0")):
        label = by_name.get (name)
        check ("label %s reads %s" % (name, text), text, text_of (label) if label else None)

    # The network's answer: what is read between "Epochs so far" and "Reset".
    answer_elements = elements[elements.index (by_name["Epochs so far"]) + 1 : elements.index (reset)]

    def answer():
        return [(e.name, text_of (e), value_of (e)) for e in answer_elements]

    # Segment a lit through AT-SPI, as a user's move: the rectangle turns red
    # and the answer changes.
    window = window_of (program, title)
    check ("segment a unlit at start", "230 230 230", pixel (window, 95, 43))
    before = answer()
    sliders[0].queryValue().currentValue = 1.0
    check ("segment a's value set through AT-SPI", 1.0, value_of (sliders[0]))
    check ("segment a's rectangle lit", "255 0 0", await_value (lambda: pixel (window, 95, 43), lambda p: p == "255 0 0"))
    check ("the answer read through AT-SPI changed", True, await_value (answer, lambda a: a != before) != before)

    # The program sends value and text events only where a screen reader
    # listens for them, and learns of a new listener from the registry's
    # signal: registered before Tab, whose focus event comes back only once the
    # program has handled what came before it.
    events = []
    def on_event (event):
        events.append ((event.type, event.source.name))
    for kind in ("object:property-change:accessible-value", "object:text-changed:insert"):
        pyatspi.Registry.registerEventListener (on_event, kind)

    # Focus follows Tab, and the screen reader hears of it.
    focused = []
    def on_focus (event):
        if event.detail1 == 1:
            focused.append (event.source.name)
    pyatspi.Registry.registerEventListener (on_focus, "object:state-changed:focused")
    subprocess.run (["xdotool", "key", "Tab"], check=True)
    check ("a focus event for segment b after Tab", True,
           "Segment B, upper right" in await_value (lambda: list (focused), lambda f: "Segment B, upper right" in f))
    pyatspi.Registry.deregisterEventListener (on_focus, "object:state-changed:focused")

    # An arrow key on the focused slider: the screen reader hears the new value.
    subprocess.run (["xdotool", "key", "Up"], check=True)
    moved = ("object:property-change:accessible-value", "Segment B, upper right")
    check ("a value event for segment b after Up", True, moved in await_value (lambda: list (events), lambda e: moved in e))
    check ("segment b's new value, a hundredth of its range", 0.01, round (value_of (sliders[1]), 6))

    # "Train some more" pressed through its action: ten epochs, and the new
    # total told as the label's text changing.
    check ("the press action runs", True, train.queryAction().doAction (0))
    total = by_name["Epochs so far"]
    check ("Epochs so far after the press", "10", await_value (lambda: text_of (total), lambda t: t == "10"))
    told = ("object:text-changed:insert", "Epochs so far")
    check ("a text event for the new total", True, told in await_value (lambda: list (events), lambda e: told in e))

    # Faults, sent straight to the program's bus name.
    bus = Bus()
    bus.find (title)
    error_of = bus.error_of
    call = bus.call
    name = bus.name

    # Locales in the order of AtspiLocaleType: messages, collate, ctype,
    # monetary, numeric, time; an object's is the messages'.
    check ("each category's locale, from its variable or LANG",
           ["en_GB.UTF-8", "fr_FR.UTF-8", "fr_FR.UTF-8", "fr_FR.UTF-8", "fr_FR.UTF-8", "sv_SE.UTF-8"],
           [bus.app (Bus.ROOT, "org.a11y.atspi.Application", "GetLocale", GLib.Variant ("(u)", (c,)))[0] for c in range (6)])
    check ("an object's locale is the messages'", "en_GB.UTF-8",
           bus.property (name, "/org/a11y/atspi/accessible/root", Bus.ACCESSIBLE, "Locale"))

    check ("a dead object path gets an error", "org.freedesktop.DBus.Error.UnknownObject",
           error_of ("/org/a11y/atspi/accessible/987654", "org.a11y.atspi.Accessible", "GetRole", None))
    check ("a path that names no object gets an error", "org.freedesktop.DBus.Error.UnknownObject",
           error_of ("/org/a11y/atspi/accessible/0x55d0c0ffee", "org.a11y.atspi.Accessible", "GetRole", None))
    check ("a wrong signature gets an error", "org.freedesktop.DBus.Error.InvalidArgs",
           error_of ("/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible", "GetChildAtIndex",
                     GLib.Variant ("(s)", ("first",))))
    check ("a child index out of range gets an error", "org.freedesktop.DBus.Error.InvalidArgs",
           error_of ("/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible", "GetChildAtIndex",
                     GLib.Variant ("(i)", (99,))))
    check ("an unknown method gets an error", "org.freedesktop.DBus.Error.UnknownMethod",
           error_of ("/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible", "Explode", None))
    check ("an unknown interface gets an error", "org.freedesktop.DBus.Error.UnknownInterface",
           error_of ("/org/a11y/atspi/accessible/root", "org.a11y.atspi.Nonsense", "GetRole", None))

    frame_path = call (name, "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Accessible",
                       "GetChildAtIndex", GLib.Variant ("(i)", (0,)))[0][1]
    b_path = call (name, frame_path, "org.a11y.atspi.Accessible", "GetChildren")[0][elements.index (sliders[1])][1]
    editor_path = call (name, frame_path, "org.a11y.atspi.Accessible", "GetChildren")[0][elements.index (editor)][1]

    # AT-SPI has three kinds of coordinates (screen 0, window 1, parent 2):
    # every method that takes them answers any other with an error, not a
    # place measured some other way.
    coordinate_calls = [(b_path, "org.a11y.atspi.Component", "GetExtents", "(u)", (3,)),
                        (b_path, "org.a11y.atspi.Component", "GetPosition", "(u)", (3,)),
                        (b_path, "org.a11y.atspi.Component", "Contains", "(iiu)", (1, 1, 3)),
                        (b_path, "org.a11y.atspi.Component", "GetAccessibleAtPoint", "(iiu)", (1, 1, 3)),
                        (editor_path, "org.a11y.atspi.Text", "GetCharacterExtents", "(iu)", (0, 3)),
                        (editor_path, "org.a11y.atspi.Text", "GetRangeExtents", "(iiu)", (0, 1, 3)),
                        (editor_path, "org.a11y.atspi.Text", "GetOffsetAtPoint", "(iiu)", (1, 1, 3))]
    check ("an unknown kind of coordinates gets an error", ["org.freedesktop.DBus.Error.InvalidArgs"] * len (coordinate_calls),
           [error_of (path, interface, method, GLib.Variant (signature, args))
            for path, interface, method, signature, args in coordinate_calls])
    check ("the same calls in window coordinates are answered", [None] * len (coordinate_calls),
           [error_of (path, interface, method, GLib.Variant (signature, args[:-1] + (1,)))
            for path, interface, method, signature, args in coordinate_calls])

    for value in (2.0, -0.5, float ("nan")):
        check ("segment b set to %s gets an error" % value, "org.freedesktop.DBus.Error.InvalidArgs",
               error_of (b_path, "org.freedesktop.DBus.Properties", "Set",
                         GLib.Variant ("(ssv)", ("org.a11y.atspi.Value", "CurrentValue", GLib.Variant ("d", value)))))
    check ("segment b left as it was", 0.01, round (value_of (sliders[1]), 6))

    # Glimt_7to7's output segments show the answer: read-only, and reached by
    # the focus like the other controls.
    outputs = [e for e in elements if e.getRoleName() == "slider" and e.name.startswith ("Output ")]
    check ("output segments named as the segments", ["Output " + s.name[len ("Segment "):] for s in sliders] if outputs else [],
           [o.name for o in outputs])
    for output in outputs[:1]:
        path = call (name, frame_path, "org.a11y.atspi.Accessible", "GetChildren")[0][elements.index (output)][1]
        shown = value_of (output)
        check ("%s set gets the read-only error" % output.name, "org.freedesktop.DBus.Error.PropertyReadOnly",
               error_of (path, "org.freedesktop.DBus.Properties", "Set",
                         GLib.Variant ("(ssv)", ("org.a11y.atspi.Value", "CurrentValue", GLib.Variant ("d", 1.0 - shown)))))
        check ("%s left as it was" % output.name, shown, value_of (output))
        states = output.getState()
        check ("%s is read-only and focusable" % output.name, (True, True),
               (states.contains (pyatspi.STATE_READ_ONLY), states.contains (pyatspi.STATE_FOCUSABLE)))
    check ("the output segments described as the segments, by the answer", [sliders[0].description] * len (outputs),
           [o.description for o in outputs])
    check ("the program still answers after the faults", "frame", frame.getRoleName())

    # Every element of the answer reads as a text or a value.
    check ("the answer reads", [], [e.name for e in answer_elements if text_of (e) is None and value_of (e) is None])

    # A move that changes the network's answer: the focused segment's new
    # description goes out as a property change, which Orca 43 says; where a
    # screen reader listens for announcements (Orca 45.2 and later), as an
    # announcement instead; never both. Watched on the bus, as no listener.
    heard = []
    def on_signal (connection, sender, path, interface, member, args):
        kind, _, _, data, _ = args.unpack()
        if member == "Announcement" or (member == "PropertyChange" and kind == "accessible-description"):
            heard.append ((member, data))
    watch = bus.connection.signal_subscribe (name, "org.a11y.atspi.Event.Object", None, None, None,
                                             Gio.DBusSignalFlags.NONE, on_signal)
    paths = bus.children (frame_path)

    def description (segment):
        return bus.property (name, paths[elements.index (sliders[segment])], Bus.ACCESSIBLE, "Description")

    def answer_changed_by_keys():
        """From segment b on, each segment in turn from 0 up a tenth at a time, until the
        answer changes; then segment b focused again, at 0. The new description, the one before,
        and what went out with the new one."""
        segment, key = 1, "Home"
        before = description (1)
        while True:
            value = value_of (sliders[segment])
            subprocess.run (["xdotool", "key", key], check=True)
            wanted = 0.0 if key == "Home" else min (1.0, value + 0.1)
            await_value (lambda: value_of (sliders[segment]), lambda v: abs (v - wanted) < 1e-9)
            if description (segment) != before or (wanted == 1.0 and segment == 6):
                break
            if wanted == 1.0:
                subprocess.run (["xdotool", "key", "Tab"], check=True)
                segment, key = segment + 1, "Home"
                await_value (lambda: sliders[segment].getState().contains (pyatspi.STATE_FOCUSED), bool)
            else:
                key = "Page_Up"
        now = description (segment)
        said = told (now)   # before segment b is put back, which tells the answer again
        sliders[1].queryComponent().grabFocus()
        await_value (lambda: sliders[1].getState().contains (pyatspi.STATE_FOCUSED), bool)
        subprocess.run (["xdotool", "key", "Home"], check=True)
        await_value (lambda: value_of (sliders[1]), lambda v: v == 0.0)
        return now, before, said

    # A trained network: segment a alone and a, b and c are told apart from all
    # seven lit (7 and 8), so the keys change its answer on the way.
    bus.app (paths[elements.index (editor)], "org.a11y.atspi.EditableText", "SetTextContents", GLib.Variant ("(s)", ("3000",)))
    train.queryAction().doAction (0)
    check ("trained on to 3010 epochs", "3010", await_value (lambda: text_of (total), lambda t: t == "3010"))

    def told (text):
        """What went out with TEXT, once it did: the program answers after the signals it sent before."""
        await_value (lambda: [h for h in heard if h[1] == text], bool)
        bus.app (Bus.ROOT, Bus.ACCESSIBLE, "GetRole")
        pump()
        return [h for h in heard if h[1] == text]

    now, before, said = answer_changed_by_keys()
    check ("keys changed the answer in segment b's description", True, now != before)
    check ("the new answer as a description change, and no announcement", [("PropertyChange", now)], said)

    def announced (event):
        pass
    pyatspi.Registry.registerEventListener (announced, "object:announcement")
    bus.app (Bus.ROOT, Bus.ACCESSIBLE, "GetRole")   # the program has heard of the listener once it answers
    del heard[:]
    now, before, said = answer_changed_by_keys()
    check ("with a listener, the new answer as an announcement and no description change", [("Announcement", now)], said)
    pyatspi.Registry.deregisterEventListener (announced, "object:announcement")

    # Whether a screen reader listens for announcements, as the registry keeps
    # it (Debian 12's at-spi2-core): a deregistration drops every registration
    # of that client that the name covers, however many, and nothing else;
    # "object:" covers "object:announcement", not the other way round. The
    # registrations are this client's own, made straight to the registry.
    def registry (method, event):
        bus.call (Bus.REGISTRY, "/org/a11y/atspi/registry", Bus.REGISTRY, method, GLib.Variant ("(s)", (event,)))

    register, deregister = "RegisterEvent", "DeregisterEvent"
    for what, steps, told_as in (
            ("object: registered, object:announcement deregistered",
             [(register, "object:"), (deregister, "object:announcement")], "Announcement"),
            ("object:announcement registered three times, deregistered once",
             [(register, "object:announcement")] * 3 + [(deregister, "object:announcement")], "PropertyChange"),
            ("object:announcement and object: registered, object: deregistered",
             [(register, "object:announcement"), (register, "object:"), (deregister, "object:")], "PropertyChange"),
            ("object:announcement registered, one never registered deregistered",
             [(register, "object:announcement"), (deregister, "object:announcement:polite"),
              (deregister, "window:activate")], "Announcement")):
        for method, event in steps:
            registry (method, event)
        bus.app (Bus.ROOT, Bus.ACCESSIBLE, "GetRole")
        del heard[:]
        now, before, said = answer_changed_by_keys()
        check ("%s: the new answer told as %s" % (what, told_as), [(told_as, now)], said)
        registry (deregister, "object:")
    bus.connection.signal_unsubscribe (watch)

    # What a move sends: nothing but the events that keep a client's copy
    # right, where no screen reader listens for values and texts; where one
    # listens for all, the value once, and each label whose text changed told
    # once, as the text removed and the text put in.
    def events_of_a_move (key):
        """The events after KEY on segment b, in order, once the program has answered; the answer before and after."""
        value, shown = value_of (sliders[1]), answer()
        del all_events[:]
        del heard[:]
        subprocess.run (["xdotool", "key", key], check=True)
        await_value (lambda: value_of (sliders[1]), lambda v: v != value)
        await_value (answer, lambda a: a != shown)
        for _ in range (3):   # the labels are told a turn or two after the move
            bus.app (Bus.ROOT, Bus.ACCESSIBLE, "GetRole")
            pump()
        return list (all_events), list (heard), shown, answer()

    for kind in ("object:property-change:accessible-value", "object:text-changed:insert"):
        pyatspi.Registry.deregisterEventListener (on_event, kind)
    all_events = []
    def on_any (event):
        all_events.append ((event.type, event.source.name, event.any_data))
    watch = bus.connection.signal_subscribe (name, None, None, None, None, Gio.DBusSignalFlags.NONE,
                                             lambda c, s, p, i, member, args: heard.append (member))
    subprocess.run (["xdotool", "key", "Home"], check=True)
    await_value (lambda: value_of (sliders[1]), lambda v: v == 0.0)
    _, unheard, before, after = events_of_a_move ("End")
    check ("a move heard by no one sends no value or text events", [],
           [member for member in unheard if member not in ("PropertyChange", "StateChanged")])

    pyatspi.Registry.registerEventListener (on_any, "object:")
    bus.app (Bus.ROOT, Bus.ACCESSIBLE, "GetRole")
    for key in ("Home", "End"):
        sent, _, before, after = events_of_a_move (key)
        kinds = [(kind, source) for kind, source, _ in sent]
        check ("%s: each event once" % key, [], [k for k in set (kinds) if kinds.count (k) > 1])
        changed = sorted (b[0] for b, a in zip (before, after) if b[1] != a[1] and b[1] is not None)
        check ("%s: each changed label's text told once, and no other" % key,
               [(label, kind) for label in changed for kind in ("delete", "insert")],
               sorted ((source, kind.split (":")[-1]) for kind, source in kinds if kind.startswith ("object:text-changed")))
        check ("%s: segment b's value told once" % key, [("object:property-change:accessible-value", sliders[1].name)],
               [k for k in kinds if k[0].endswith ("accessible-value") and k[1] == sliders[1].name])
        check ("%s: the value, then the answer announced once" % key,
               ["object:property-change:accessible-value", "object:announcement"],
               [kind for kind, source in kinds if kind == "object:announcement"
                or (kind.endswith ("accessible-value") and source == sliders[1].name)])

    pyatspi.Registry.deregisterEventListener (on_any, "object:")

    # After "Train some more", what the learner hears first: the result, as
    # the button's new description (Orca 43 listens for texts and properties,
    # not announcements), comes before the labels' new texts, not behind them.
    for kind in ("object:text-changed", "object:property-change"):
        pyatspi.Registry.registerEventListener (on_any, kind)
    train.queryComponent().grabFocus()
    await_value (lambda: train.getState().contains (pyatspi.STATE_FOCUSED), bool)
    bus.app (Bus.ROOT, Bus.ACCESSIBLE, "GetRole")
    pump()
    del all_events[:]
    done = str (int (text_of (total)) + 3000)
    train.queryAction().doAction (0)
    await_value (lambda: text_of (total), lambda t: t == done)
    result = await_value (lambda: [e for e in all_events if e[1] == "Train some more" and "description" in e[0]], bool)
    said = [(kind, source) for kind, source, _ in all_events if "description" in kind or kind.startswith ("object:text-changed")]
    check ("after training, the result said first", [("object:property-change:accessible-description", "Train some more")],
           said[:1])
    check ("the result names the epochs", True, bool (result) and ("epochs so far " + done) in result[0][2])
    check ("and the labels' texts told after it", True, any (k.startswith ("object:text-changed") for k, _ in said))
    for kind in ("object:text-changed", "object:property-change"):
        pyatspi.Registry.deregisterEventListener (on_any, kind)
    bus.connection.signal_unsubscribe (watch)
    sliders[1].queryComponent().grabFocus()
    await_value (lambda: sliders[1].getState().contains (pyatspi.STATE_FOCUSED), bool)
    subprocess.run (["xdotool", "key", "Home"], check=True)
    await_value (lambda: value_of (sliders[1]), lambda v: v == 0.0)

    # No move by Home, End, Page Up or Page Down goes unheard: the answer is
    # told after each, as segment b's description sent anew, changed or not,
    # even where nothing moved (End at the end). Once each.
    watch = bus.connection.signal_subscribe (name, "org.a11y.atspi.Event.Object", None, None, None,
                                             Gio.DBusSignalFlags.NONE, on_signal)
    for key, wanted in (("End", 1.0), ("End", 1.0), ("Page_Up", 1.0), ("Page_Down", 0.9), ("Home", 0.0), ("Home", 0.0)):
        bus.app (Bus.ROOT, Bus.ACCESSIBLE, "GetRole")
        pump()
        del heard[:]
        subprocess.run (["xdotool", "key", key], check=True)
        await_value (lambda: value_of (sliders[1]), lambda v: abs (v - wanted) < 1e-9)
        answer_now = description (1)
        check ("%s to %s: the answer told once" % (key, wanted), [("PropertyChange", answer_now)], told (answer_now))
    bus.connection.signal_unsubscribe (watch)

    # Tab into the epochs editor selects its count, so that typing replaces
    # it; Return there trains, as "Train some more" does; a click places the
    # caret and selects nothing.
    sliders[6].queryComponent().grabFocus()
    await_value (lambda: sliders[6].getState().contains (pyatspi.STATE_FOCUSED), bool)
    subprocess.run (["xdotool", "key", "Tab"], check=True)
    await_value (lambda: editor.getState().contains (pyatspi.STATE_FOCUSED), bool)
    count = text_of (editor)
    check ("Tab into the editor selects its count", [(0, len (count))],
           await_value (lambda: [editor.queryText().getSelection (i) for i in range (editor.queryText().getNSelections())],
                        lambda selected: selected == [(0, len (count))]))
    subprocess.run (["xdotool", "type", "20"], check=True)
    check ("typing replaces the selected count", "20", await_value (lambda: text_of (editor), lambda t: t == "20"))
    done = str (int (text_of (total)) + 20)
    subprocess.run (["xdotool", "key", "Return"], check=True)
    check ("Return in the editor trains its count", done, await_value (lambda: text_of (total), lambda t: t == done))

    sliders[6].queryComponent().grabFocus()
    await_value (lambda: sliders[6].getState().contains (pyatspi.STATE_FOCUSED), bool)
    x, y, width, height = editor.queryComponent().getExtents (pyatspi.DESKTOP_COORDS)
    subprocess.run (["xdotool", "mousemove", str (x + width - 5), str (y + height // 2), "click", "1"], check=True)
    await_value (lambda: editor.getState().contains (pyatspi.STATE_FOCUSED), bool)
    check ("a click into the editor selects nothing", 0, editor.queryText().getNSelections())
    check ("and places the caret where it clicked, after the count", 2, editor.queryText().caretOffset)
    sliders[1].queryComponent().grabFocus()
    await_value (lambda: sliders[1].getState().contains (pyatspi.STATE_FOCUSED), bool)

    # Key listeners likewise: the registry keeps each by its client and path,
    # and one deregistration of the path drops all its registrations. Seen
    # from the questions the program asks the registry about each key.
    monitor = Gio.DBusConnection.new_for_address_sync (
        os.environ["A11Y_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    monitor.call_sync ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring", "BecomeMonitor",
                       GLib.Variant ("(asu)", (["type='method_call',member='NotifyListenersSync'",
                                                "type='method_call',member='GetRole',sender='%s'" % bus.connection.get_unique_name()],
                                               0)), None, 0, 5000, None)
    asked, marks = [], []
    def on_message (connection, message, incoming):
        if message.get_member() == "NotifyListenersSync" and message.get_sender() == name:
            asked.append (message.get_body().unpack()[0][5])   # the key's text or name
        elif message.get_member() == "GetRole":
            marks.append (len (asked))   # this client's own call, after all that the program asked before it
    monitor.add_filter (on_message)

    def key_listener (method, path, *rest):
        controller = "org.a11y.atspi.DeviceEventController"
        signature = "(oa(iisi)uu(bbb))" if method == "RegisterKeystrokeListener" else "(oa(iisi)uu)"
        bus.call (Bus.REGISTRY, "/org/a11y/atspi/registry/deviceeventcontroller", controller, method,
                  GLib.Variant (signature, (path, [], 0, 3) + rest))

    def keys_asked_about (steps):
        """The keys that the program asks the registry about, after STEPS, at an Up on segment b."""
        for step in steps:
            key_listener (*step)
        def mark():
            """What the program had asked by the time it answered this client (the monitor sees it in the bus's order)."""
            seen = len (marks)
            bus.app (Bus.ROOT, Bus.ACCESSIBLE, "GetRole")
            await_value (lambda: len (marks), lambda n: n > seen)
            return marks[seen]
        start = mark()
        value = value_of (sliders[1])
        subprocess.run (["xdotool", "key", "Up"], check=True)
        await_value (lambda: value_of (sliders[1]), lambda v: v > value)
        return sorted (set (asked[start:mark()]))

    keys_mode = ((True, False, False),)
    for what, steps, wanted in (
            ("one registered", [("RegisterKeystrokeListener", "/glimt/test/keys") + keys_mode], ["Up"]),
            ("registered twice, deregistered once",
             [("RegisterKeystrokeListener", "/glimt/test/keys") + keys_mode] * 2
             + [("DeregisterKeystrokeListener", "/glimt/test/keys")], []),
            ("two paths registered, one deregistered",
             [("RegisterKeystrokeListener", "/glimt/test/keys") + keys_mode,
              ("RegisterKeystrokeListener", "/glimt/test/more") + keys_mode,
              ("DeregisterKeystrokeListener", "/glimt/test/more")], ["Up"])):
        check ("key listener %s: the keys asked about" % what, wanted, keys_asked_about (steps))
        key_listener ("DeregisterKeystrokeListener", "/glimt/test/keys")
    monitor.close_sync (None)

    # The registry stops answering while a screen reader listens for keys: each
    # key waits for its answer at most two seconds, so the keys still move
    # segment b (in bursts).
    def listener (event):
        return False
    pyatspi.Registry.registerKeystrokeListener (listener, kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT), mask=[0])
    pump()
    registry = int (os.environ["A11Y_REGISTRY_PID"])
    before = pixel (window, 195, 130)
    os.kill (registry, signal.SIGSTOP)
    try:
        deadline = time.monotonic() + 30
        while pixel (window, 195, 130) == before and time.monotonic() < deadline:
            subprocess.run (["xdotool", "key", "--delay", "100", "--repeat", "5", "Up"], check=True)
        check ("segment b moved by keys while the registry answered nothing", True, pixel (window, 195, 130) != before)
    finally:
        os.kill (registry, signal.SIGCONT)

    # The accessibility bus goes away: the program carries on, with the keys.
    os.kill (int (os.environ["A11Y_BUS_PID"]), 15)
    subprocess.run (["xdotool", "key", "--delay", "10", "--repeat", "200", "Up"], check=True)
    check ("segment b lit with Up after the bus went away", "255 0 0",
           await_value (lambda: pixel (window, 195, 130), lambda p: p == "255 0 0"))
finally:
    close_program (program, close_request)

finish()
