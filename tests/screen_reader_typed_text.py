#!/usr/bin/python3
# Text that reaches a program from X and goes on to the accessibility bus,
# where libdbus ends the program on any string that is not valid UTF-8. On a
# desktop in the C locale, where Xlib gives £ § ° ² µ ¬ ´ ¡ ¿ º as one Latin-1
# byte each, and Cyrillic, Greek and the euro sign as none: typed into the
# epochs editor they are those characters (not "#0'5", not nothing), with no
# screen reader and while one listens for keys, and the listener hears each
# key's text as the character. Clipboard text that is not
# valid UTF-8, pasted into the editor: the program lives on and reads it back
# as valid UTF-8, each invalid sequence as U+FFFD. Runs inside a11y_session.sh.
#
# Usage: screen_reader_typed_text.py BINARY TITLE CLOSE_REQUEST CLIPBOARD_OWNER

import subprocess
import sys

from atspi_client import *

binary, title, close_request, clipboard_owner = sys.argv[1:5]

EDITABLE = "org.a11y.atspi.EditableText"
KEYS = [("sterling", "£"), ("section", "§"), ("degree", "°"), ("twosuperior", "²"), ("mu", "µ"),
        ("notsign", "¬"), ("acute", "´"), ("exclamdown", "¡"), ("questiondown", "¿"), ("masculine", "º"),
        # Keysyms outside Latin-1 that Xlib has no Latin-1 byte for: typed
        # only where it looks keys up in UTF-8.
        ("Cyrillic_a", "а"), ("Greek_omega", "ω"), ("EuroSign", "€")]
TYPED = "".join (character for _, character in KEYS)

# The keys on keycodes of their own, which the session's keyboard leaves
# empty, before the program starts: xdotool then presses them as they are,
# with no mapping changed under the program.
empty = [int (line.split()[1]) for line in subprocess.run (["xmodmap", "-pke"], capture_output=True, text=True,
                                                           check=True).stdout.splitlines()
         if line.split ("=")[1].strip() == "" and int (line.split()[1]) > 8]
if len (empty) < len (KEYS):
    print ("FAILED: the keyboard has only %d empty keycodes" % len (empty))
    sys.exit (1)
subprocess.run (["xmodmap"] + sum ((["-e", "keycode %d = %s" % (code, name)] for code, (name, _) in zip (empty, KEYS)), []),
                check=True)

# The C locale, whatever the machine's: Xlib's text is Latin-1 there.
environment = {name: value for name, value in os.environ.items() if not name.startswith ("LC_")}
environment.update (LANG="C", LC_ALL="C")
program = subprocess.Popen ([binary], stderr=subprocess.PIPE, text=True, env=environment)

try:
    app = application_on_bus (title)
    bus = Bus()
    bus.find (title)
    frame_path = bus.children (Bus.ROOT)[0]
    elements = list (app[0])
    names = [element.name for element in elements]
    editor = elements[names.index ("Epochs to train")]
    editor_path = bus.children (frame_path)[names.index ("Epochs to train")]

    def editor_text():
        return bus.app (editor_path, Bus.TEXT, "GetText", GLib.Variant ("(ii)", (0, -1)))[0]

    def set_editor (text):
        bus.app (editor_path, EDITABLE, "SetTextContents", GLib.Variant ("(s)", (text,)))
        check ("the editor emptied", text, await_value (editor_text, lambda t: t == text))

    def alive (what):
        check ("the program still runs %s" % what, None, program.poll())
        if program.poll() is not None:
            sys.exit (1)

    bus.app (editor_path, Bus.COMPONENT, "GrabFocus")
    check ("the editor has the focus", True,
           await_value (lambda: editor.getState().contains (pyatspi.STATE_FOCUSED), lambda f: f is True))

    def type_keys (what):
        set_editor ("")
        subprocess.run (["xdotool", "key", "--delay", "20"] + [name for name, _ in KEYS], check=True)
        check ("typed into the editor %s" % what, TYPED, await_value (editor_text, lambda t: t == TYPED))
        alive ("after the keys %s" % what)

    type_keys ("with no screen reader")

    # A screen reader that listens for keys, as Orca does: each key is asked
    # about with its text, which must be the character the key types.
    heard = []
    def listener (event):
        if event.type == pyatspi.KEY_PRESSED_EVENT:
            heard.append (event.event_string)
        return False
    pyatspi.Registry.registerKeystrokeListener (listener, kind=(pyatspi.KEY_PRESSED_EVENT,), mask=[0])
    bus.app (Bus.ROOT, Bus.ACCESSIBLE, "GetRole")   # the program has heard of the listener once it answers
    type_keys ("while a screen reader listens for keys")
    check ("the listener heard each key's text", list (TYPED),
           await_value (lambda: list (heard), lambda h: len (h) >= len (KEYS)))
    pyatspi.Registry.deregisterKeystrokeListener (listener, kind=(pyatspi.KEY_PRESSED_EVENT,), mask=[0])

    # Clipboard text that is not valid UTF-8, offered as UTF8_STRING: the
    # editor holds it, and reads it back, with U+FFFD for each invalid sequence.
    # Text offered only as STRING is Latin-1.
    pastes = [("an encoded surrogate U+D800", [], "eda080", "\ufffd"),
              ("an encoded surrogate U+DFFF", [], "edbfbf", "\ufffd"),
              ("U+110000, past Unicode's end", [], "f4908080", "\ufffd"),
              ("a five-byte sequence", [], "f888808080", "\ufffd"),
              ("a lone Latin-1 pound sign", [], "a3", "\ufffd"),
              ("digits around a surrogate", [], "31eda08032", "1\ufffd2"),
              ("a pound sign and a degree as STRING", ["--string"], "a331b0", "£1°")]
    for what, options, hex_bytes, expected in pastes:
        owner = subprocess.Popen ([clipboard_owner] + options + [hex_bytes], stdout=subprocess.PIPE, text=True)
        try:
            check ("the clipboard holds %s" % what, "owned", owner.stdout.readline().strip())
            set_editor ("")
            # JUCE waits a fifth of a second for the clipboard's owner: on a
            # busy machine it may paste nothing, and the keys go again.
            for _ in range (5):
                subprocess.run (["xdotool", "key", "ctrl+a", "ctrl+v"], check=True)
                text = await_value (editor_text, lambda t: t != "" or program.poll() is not None, 6)
                if text != "" or program.poll() is not None:
                    break
            alive ("after pasting %s" % what)
            check ("the editor reads back %s as valid UTF-8" % what, expected, text)
            check ("the character at offset 0 of %s" % what, ord (expected[0]),
                   bus.app (editor_path, Bus.TEXT, "GetCharacterAtOffset", GLib.Variant ("(i)", (0,)))[0])
        finally:
            owner.kill()
            owner.wait()
finally:
    close_program (program, close_request)

finish()
