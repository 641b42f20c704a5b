#!/usr/bin/python3
# A hostile or broken client against a program on the accessibility bus, on a
# German desktop: locale queries that must leave the program's numbers as
# designed, object paths that name no object, points and offsets at the ends of
# the 32-bit range, a text far longer than the epochs editor holds, a flood of
# calls while the window is dragged, the registry killed (and restarted by the
# bus) or stopped, and screen readers that come and go while keys are pressed.
# Every call is answered and the program stays as designed. Bounded in calls
# and in time. Runs inside a11y_session.sh.
#
# Usage: screen_reader_hostile.py BINARY TITLE CLOSE_REQUEST

import os
import re
import signal
import subprocess
import sys
import tempfile
import time

from atspi_client import *

binary, title, close_request = sys.argv[1:4]

NULL_PATH = "/org/a11y/atspi/null"
EDITABLE = "org.a11y.atspi.EditableText"

# A German desktop, with a locale of its own: the machine need not have one.
# German is set as LC_ALL, which every C program takes before the category's
# own variable and LANG, here set to others.
locales = tempfile.TemporaryDirectory()
subprocess.run (["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join (locales.name, "de_DE.UTF-8")],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
environment = {name: value for name, value in os.environ.items() if not name.startswith ("LC_")}
# LANGUAGE keeps the program's texts English, which the checks name it by.
environment.update (LOCPATH=locales.name, LC_ALL="de_DE.UTF-8", LC_MESSAGES="en_US.UTF-8", LANG="fr_FR.UTF-8", LANGUAGE="en")
german = subprocess.run (["locale", "-k", "decimal_point"], env=environment, capture_output=True, text=True).stdout
if german.strip() != 'decimal_point=","':
    print ("the German locale could not be made: %r" % german)
    sys.exit (1)

program = subprocess.Popen ([binary], stderr=subprocess.PIPE, text=True, env=environment)


def path_of (bus, parent, name):
    for child in bus.children (parent):
        if bus.property (bus.name, child, Bus.ACCESSIBLE, "Name") == name:
            return child
    return None


try:
    app = application_on_bus (title)
    window = window_of (program, title)
    bus = Bus()
    bus.find (title)
    frame = bus.children (Bus.ROOT)[0]
    paths = {name: path_of (bus, frame, name) for name in
             ("Segment B, upper right", "Segment D, bottom", "Epochs to train", "Epochs to Train:",
              "Train some more", "Training error", "Epochs so far")}
    slider, editor, caption = paths["Segment B, upper right"], paths["Epochs to train"], paths["Epochs to Train:"]

    # The locale, asked as screen readers ask it, is the desktop's; asking
    # leaves the program writing its numbers as designed.
    check ("an object's locale is the desktop's", "de_DE.UTF-8", bus.property (bus.name, slider, Bus.ACCESSIBLE, "Locale"))
    check ("each category's locale is the desktop's", ["de_DE.UTF-8"] * 6,
           [bus.app (Bus.ROOT, "org.a11y.atspi.Application", "GetLocale", GLib.Variant ("(u)", (c,)))[0] for c in range (6)])
    check ("an unknown locale category gets an error", "org.freedesktop.DBus.Error.InvalidArgs",
           bus.error_of (Bus.ROOT, "org.a11y.atspi.Application", "GetLocale", GLib.Variant ("(u)", (6,))))

    # Object paths: an id is written one way only.
    number = frame.rsplit ("/", 1)[1]
    check ("the frame answers at its own path", int (pyatspi.ROLE_FRAME), bus.app (frame, Bus.ACCESSIBLE, "GetRole")[0])
    for path in ("0" + number, "000000" + number, "0"):
        check ("the path …/%s names no object" % path, "org.freedesktop.DBus.Error.UnknownObject",
               bus.error_of ("/org/a11y/atspi/accessible/" + path, Bus.ACCESSIBLE, "GetRole"))

    # Points and offsets at the ends of the 32-bit range, in every kind of
    # coordinates: answered, and nowhere.
    extremes = [(INT_MAX, INT_MAX), (INT_MIN, INT_MIN), (INT_MAX, INT_MIN), (INT_MIN, INT_MAX)]
    wrong = []
    for coordinates in (0, 1, 2):
        for x, y in extremes:
            point = GLib.Variant ("(iiu)", (x, y, coordinates))
            answers = (("Contains", bus.app (slider, Bus.COMPONENT, "Contains", point), (False,)),
                       ("GetAccessibleAtPoint", bus.app (frame, Bus.COMPONENT, "GetAccessibleAtPoint", point)[0][1], NULL_PATH),
                       ("GetOffsetAtPoint", bus.app (editor, Bus.TEXT, "GetOffsetAtPoint", point), (-1,)))
            wrong += [(method, x, y, coordinates, answer) for method, answer, expected in answers if answer != expected]
    # Before the start is the empty range at 0, past the end the one at the
    # text's length, whatever the boundary (a step past INT_MIN or INT_MAX
    # that overflowed would land at the other end).
    length = len (bus.app (caption, Bus.TEXT, "GetText", GLib.Variant ("(ii)", (0, -1)))[0])
    for boundary in range (7):
        for method, offset, at in (("GetTextBeforeOffset", INT_MIN, 0), ("GetTextAfterOffset", INT_MAX, length),
                                   ("GetTextAtOffset", INT_MIN, 0), ("GetTextAtOffset", INT_MAX, length)):
            answer = bus.app (caption, Bus.TEXT, method, GLib.Variant ("(iu)", (offset, boundary)))
            if answer != ("", at, at):
                wrong.append ((method, offset, boundary) + answer)
    check ("points and offsets beyond every end answer nothing there", [], wrong)

    # Texts for the epochs editor: as many characters as a count can use, and
    # any characters, are kept; a text of 65,536 characters (JUCE 7's editor
    # stalls on such a word) keeps its start, as typing or pasting it would.
    def editor_text():
        return bus.app (editor, Bus.TEXT, "GetText", GLib.Variant ("(ii)", (0, -1)), SETTLE_SECONDS * 1000)[0]

    for text in (" -3", "abc", "12abc", "-2147483648", "+2147483647"):
        bus.app (editor, EDITABLE, "SetTextContents", GLib.Variant ("(s)", (text,)))
        check ("the editor set to %r reads it back" % text, text, editor_text())
    bus.app (editor, EDITABLE, "DeleteText", GLib.Variant ("(ii)", (0, 1)))
    check ("a character deleted from the editor", "2147483647", editor_text())

    before = resident_kilobytes (program.pid)
    huge = "7" * 65536
    for method, args in (("SetTextContents", GLib.Variant ("(s)", (huge,))),
                         ("InsertText", GLib.Variant ("(isi)", (0, huge, len (huge))))):
        try:
            bus.app (editor, EDITABLE, method, args, SETTLE_SECONDS * 1000)
            text = editor_text()
        except GLib.Error as error:
            text = error.message
        check ("%s with 65,536 characters leaves a count's worth" % method, True,
               11 <= len (text) <= 64 and text.strip ("7") in ("", "2147483647"))
    grown = (resident_kilobytes (program.pid) - before) // 1024
    check ("memory after the long texts (%d MB more)" % grown, True, grown < 64)
    if grown >= 64:
        program.kill()

    # "Train some more" after all that: the count set through AT-SPI trains,
    # and the error is written as designed, with a decimal point.
    bus.app (editor, EDITABLE, "SetTextContents", GLib.Variant ("(s)", ("2",)))
    bus.app (paths["Train some more"], "org.a11y.atspi.Action", "DoAction", GLib.Variant ("(i)", (0,)))
    label_text = lambda name: bus.app (paths[name], Bus.TEXT, "GetText", GLib.Variant ("(ii)", (0, -1)))[0]
    check ("Epochs so far after training 2", "2", await_value (lambda: label_text ("Epochs so far"), lambda t: t == "2"))
    error = label_text ("Training error")
    check ("the training error %r has six decimals after a point" % error, True, re.fullmatch (r"\d\.\d{6}", error) is not None)
    commas = [t for t in (text_of (element) for element in app[0]) if t and re.search (r"\d,\d", t)]
    check ("no text has a decimal comma", [], commas)

    # A flood of calls, all sent at once and kept up, while segment d is
    # dragged: every call answered, the drag shown before the flood ends, and
    # memory bounded. The calls are as short as calls come (to no object), so
    # that more of them arrive at once than the program handles in one turn.
    def call_to_no_object (tally):
        """Sends the shortest call there is; its answer is counted in tally."""
        def answered (connection, result, data):
            try:
                connection.call_finish (result)
                tally["answers"].add ("a reply")
            except GLib.Error as error:
                tally["answers"].add (Gio.DBusError.get_remote_error (error))
            tally["answered"] += 1
        bus.connection.call (bus.name, "/", "a.b", "X", None, None, 0, 300000, None, answered, None)

    flood = {"limit": 20000, "sent": 0, "answered": 0, "answers": set()}
    IN_FLIGHT = 2000

    def send_more():
        while flood["sent"] < flood["limit"] and flood["sent"] - flood["answered"] < IN_FLIGHT:
            call_to_no_object (flood)
            flood["sent"] += 1

    def segment_d():
        return pixel (window, 95, 313)

    unlit = segment_d()
    before = resident_kilobytes (program.pid)
    send_more()
    subprocess.run (["xdotool", "mousemove", "--window", window, "100", "322", "mousedown", "1",
                     "mousemove", "--window", window, "150", "322", "mousemove", "--window", window, "190", "322",
                     "mouseup", "1"], check=True)
    deadline = time.monotonic() + 120
    while segment_d() == unlit and flood["sent"] < flood["limit"] and time.monotonic() < deadline:
        pump()
        send_more()
    check ("segment d dragged during the flood (after %d calls)" % flood["sent"], True,
           segment_d() != unlit and flood["sent"] < flood["limit"])
    # No more calls: what the program still holds must be answered all the same.
    flood["limit"] = flood["sent"]
    while flood["answered"] < flood["sent"] and time.monotonic() < deadline:
        pump()
        time.sleep (0.01)
    check ("every call of the flood answered", (flood["sent"], {"org.freedesktop.DBus.Error.UnknownObject"}),
           (flood["answered"], flood["answers"]))
    grown = (resident_kilobytes (program.pid) - before) // 1024
    check ("memory after the flood (%d MB more)" % grown, True, grown < 64)

    # One burst of calls, many times what the program handles in one turn,
    # and then nothing: no later byte on the socket wakes the program, so it
    # must go on by itself until it has answered every one.
    burst = {"answered": 0, "answers": set()}
    BURST = 1000
    started = time.monotonic()
    for _ in range (BURST):
        call_to_no_object (burst)
    burst_deadline = started + SETTLE_SECONDS
    while burst["answered"] < BURST and time.monotonic() < burst_deadline:
        pump()
        time.sleep (0.01)
    check ("every call of a burst of %d answered, with nothing after it (in %.1f s)" % (BURST, time.monotonic() - started),
           (BURST, {"org.freedesktop.DBus.Error.UnknownObject"}), (burst["answered"], burst["answers"]))

    # The registry killed: the bus starts another when it is next asked for,
    # and the program registers with it, as GTK programs do.
    name = bus.name
    os.kill (bus.pid_of (Bus.REGISTRY), signal.SIGKILL)
    started = time.monotonic()
    found = await_value (lambda: bus.find (title), lambda found: found == name)
    check ("registered again with a restarted registry (after %.1f s)" % (time.monotonic() - started), name, found)
    bus.name = name

    # Keys are asked about only while a screen reader listens for them; a
    # monitor of the bus sees each question.
    monitor = Gio.DBusConnection.new_for_address_sync (
        os.environ["A11Y_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    seen = []
    def spy (connection, message, incoming, data):
        if not incoming or message.get_sender() == "org.freedesktop.DBus":
            return message   # BecomeMonitor and the bus's answer to it
        seen.append ((message.get_message_type(), message.get_sender(), message.get_member(), message.get_reply_serial()))
        return None
    monitor.add_filter (spy, None)
    monitor.call_sync ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring", "BecomeMonitor",
                       GLib.Variant ("(asu)", (["type='method_call',member='NotifyListenersSync'",
                                                "type='method_return',sender='%s'" % bus.name], 0)),
                       None, 0, 5000, None)

    def questions():
        """The keys the program asked about so far, counted once the monitor has seen all it sent before now."""
        message = Gio.DBusMessage.new_method_call (bus.name, Bus.ROOT, Bus.ACCESSIBLE, "GetRole")
        bus.connection.send_message_with_reply_sync (message, Gio.DBusSendMessageFlags.NONE, 5000, None)
        marker = message.get_serial()
        await_value (lambda: list (seen), lambda s: any (m[3] == marker for m in s))
        return sum (1 for kind, sender, member, _ in seen if sender == bus.name and member == "NotifyListenersSync")

    def focused (path):
        return bool (bus.app (path, Bus.ACCESSIBLE, "GetState")[0][0] & (1 << int (pyatspi.STATE_FOCUSED)))

    bus.app (slider, Bus.COMPONENT, "GrabFocus")
    value = lambda: bus.property (bus.name, slider, "org.a11y.atspi.Value", "CurrentValue")
    steps = [round (value() + step / 100, 6) for step in range (1, 6)]

    def press_up (step, what):
        subprocess.run (["xdotool", "key", "Up"], check=True)
        check ("segment b moved by Up %s" % what, steps[step], await_value (lambda: round (value(), 6), lambda v: v == steps[step]))

    def keys_asked (what, expected):
        check ("keys %s asked about %s" % ("are" if expected else "are not", what), expected, questions() > asked)

    asked = questions()
    press_up (0, "with no screen reader listening")
    keys_asked ("with no screen reader listening", False)

    def listener (event):
        return False
    kinds = (pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT)
    pyatspi.Registry.registerKeystrokeListener (listener, kind=kinds, mask=[0])
    asked = questions()
    press_up (1, "with a screen reader listening")
    keys_asked ("with a screen reader listening", True)

    # The registry stops answering: one key, with no other after it, still
    # reaches the program. And a count typed into the epochs editor comes
    # through, in the order it was typed, once the program stops waiting for
    # the registry's answer: the first key is held two seconds, and the count
    # must show within a few times that on a busy machine, not ten.
    registry = bus.pid_of (Bus.REGISTRY)
    os.kill (registry, signal.SIGSTOP)
    try:
        press_up (2, "once, with the registry stopped")

        bus.app (editor, Bus.COMPONENT, "GrabFocus")
        bus.app (editor, EDITABLE, "SetTextContents", GLib.Variant ("(s)", ("",)))
        check ("the epochs editor focused and empty", (True, ""),
               await_value (lambda: (focused (editor), editor_text()), lambda f: f == (True, "")))
        started = time.monotonic()
        subprocess.run (["xdotool", "type", "--delay", "20", "90817"], check=True)
        typed = await_value (editor_text, lambda t: t == "90817", seconds=8)
        check ("a count typed with the registry stopped, in order, within 8 s (%.1f s)" % (time.monotonic() - started),
               "90817", typed)
    finally:
        os.kill (registry, signal.SIGCONT)
    bus.app (slider, Bus.COMPONENT, "GrabFocus")
    check ("segment b focused again", True, await_value (lambda: focused (slider), bool))

    pyatspi.Registry.deregisterKeystrokeListener (listener, kind=kinds, mask=[0])
    asked = questions()
    press_up (3, "after the screen reader stopped listening")
    keys_asked ("after the screen reader stopped listening", False)

    # A screen reader that leaves the bus without saying so.
    names = set (bus.call ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames")[0])
    reader = subprocess.Popen (["/usr/bin/python3", "-c", "import pyatspi, sys\n"
                                "pyatspi.Registry.registerKeystrokeListener (lambda e: False, kind=(pyatspi.KEY_PRESSED_EVENT,), mask=[0])\n"
                                "print ('listening', flush=True)\nsys.stdin.read()\n"],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    check ("a second screen reader listens", "listening", reader.stdout.readline().strip())
    new_names = set (bus.call ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames")[0]) - names
    reader.kill()
    reader.wait()
    def gone():
        return not any (bus.call ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                                  GLib.Variant ("(s)", (name,)))[0] for name in new_names)
    check ("the second screen reader left the bus", True, await_value (gone, lambda g: g is True))
    asked = questions()
    press_up (4, "after that screen reader left")
    keys_asked ("after a screen reader left the bus", False)
finally:
    close_program (program, close_request)

finish()
