# What the screen-reader tests share: checks that count failures, waiting for
# a program to show something while pumping AT-SPI's events, the program's
# window and pixels, and calls straight to a program on the accessibility bus.
# For scripts that run inside a11y_session.sh.

import os
import re
import subprocess
import sys
import time

import gi
gi.require_version ("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib
import pyatspi

# How long a check waits for the program to show what it expects: a sanitizer
# build on a busy machine is slow. A check that passes returns at once.
SETTLE_SECONDS = 30
INT_MAX, INT_MIN = 2 ** 31 - 1, -2 ** 31
failures = 0


def check (what, expected, actual):
    global failures
    if expected == actual:
        print ("ok: %s" % what)
    else:
        print ("FAILED: %s: expected %r, got %r" % (what, expected, actual))
        failures += 1
    sys.stdout.flush()


def finish():
    print ("%d failed" % failures)
    sys.exit (1 if failures else 0)


def pump():
    context = GLib.MainContext.default()
    while context.iteration (False):
        pass


def await_value (read, wanted, seconds=SETTLE_SECONDS):
    """Reads until read() gives something wanted() accepts, pumping events; the last reading."""
    deadline = time.monotonic() + seconds
    while True:
        pump()
        try:
            value = read()
        except Exception as error:
            value = error
        if wanted (value) or time.monotonic() > deadline:
            return value
        time.sleep (0.05)


def find_application (title):
    def look():
        desktop = pyatspi.Registry.getDesktop (0)
        desktop.clear_cache()
        for app in desktop:
            if app is not None and app.name == title:
                return app
        return None
    return await_value (look, lambda app: app is not None and not isinstance (app, Exception) and app.childCount > 0)


def application_on_bus (title):
    """The application, checked to be on the bus; the test ends where it is not."""
    app = find_application (title)
    check ("the application is on the accessibility bus", title, app.name if app else None)
    if app is None:
        sys.exit (1)
    return app


def text_of (element):
    try:
        text = element.queryText()
        return text.getText (0, -1)
    except NotImplementedError:
        return None


def value_of (element):
    try:
        return element.queryValue().currentValue
    except NotImplementedError:
        return None


def window_of (program, title):
    """The X window of the program's that is titled TITLE, once it shows."""
    def look():
        return subprocess.run (["xdotool", "search", "--all", "--onlyvisible", "--pid", str (program.pid),
                                "--name", "^%s$" % title], capture_output=True, text=True).stdout.split()
    windows = await_value (look, lambda found: bool (found))
    return windows[0] if windows else None


def screenshot (window):
    """The window's pixels: a function of x and y that gives "r g b"."""
    shot = subprocess.run (["import", "-window", window, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    header = re.match (rb"P6\s+(\d+)\s+(\d+)\s+255\s", shot)
    width, data = int (header.group (1)), shot[header.end():]
    def at (x, y):
        start = (y * width + x) * 3
        return "%d %d %d" % tuple (data[start:start + 3])
    return at


def pixel (window, x, y):
    return screenshot (window) (x, y)


def resident_kilobytes (pid):
    with open ("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith ("VmRSS:"):
                return int (line.split()[1])
    return 0


def close_program (program, close_request):
    """Closes the program as the desktop does and checks that it ends cleanly and quietly."""
    deadline = time.monotonic() + 60
    while program.poll() is None and time.monotonic() < deadline:
        windows = subprocess.run (["xdotool", "search", "--all", "--onlyvisible", "--pid", str (program.pid)],
                                  capture_output=True, text=True).stdout.split()
        for window in windows[:1]:
            subprocess.run ([close_request, window])
        try:
            program.wait (timeout=2)
        except subprocess.TimeoutExpired:
            pass
    if program.poll() is None:
        program.kill()
    check ("exit status after the close request", 0, program.wait())
    said = program.stderr.read()
    sys.stderr.write (said)
    check ("nothing said on standard error", "", said)


class Bus:
    """Calls straight to a program on the accessibility bus, as a client of its own."""

    ACCESSIBLE, TEXT, COMPONENT = "org.a11y.atspi.Accessible", "org.a11y.atspi.Text", "org.a11y.atspi.Component"
    ROOT = "/org/a11y/atspi/accessible/root"
    REGISTRY = "org.a11y.atspi.Registry"

    def __init__ (self):
        self.connection = Gio.DBusConnection.new_for_address_sync (
            os.environ["A11Y_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self.name = None

    def call (self, destination, path, interface, method, args=None, timeout_ms=5000):
        return self.connection.call_sync (destination, path, interface, method, args, None, 0, timeout_ms, None).unpack()

    def property (self, destination, path, interface, name):
        return self.call (destination, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant ("(ss)", (interface, name)))[0]

    def applications (self):
        """The bus names of the applications that the registry holds (asking may start it)."""
        return [bus_name for bus_name, _ in self.call (self.REGISTRY, self.ROOT, self.ACCESSIBLE, "GetChildren")[0]]

    def find (self, title):
        """The program's bus name, by its application's name; None while the registry holds no such application."""
        self.name = None
        for bus_name in self.applications():
            if self.property (bus_name, self.ROOT, self.ACCESSIBLE, "Name") == title:
                self.name = bus_name
        return self.name

    def app (self, path, interface, method, args=None, timeout_ms=5000):
        return self.call (self.name, path, interface, method, args, timeout_ms)

    def error_of (self, path, interface, method, args=None):
        """The D-Bus error that the program answers, or None."""
        try:
            self.app (path, interface, method, args)
            return None
        except GLib.Error as error:
            return Gio.DBusError.get_remote_error (error)

    def children (self, path):
        return [child for _, child in self.app (path, self.ACCESSIBLE, "GetChildren")[0]]

    def pid_of (self, bus_name):
        return self.call ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "GetConnectionUnixProcessID", GLib.Variant ("(s)", (bus_name,)))[0]
