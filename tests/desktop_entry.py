#!/usr/bin/env python3
# A menu entry as a desktop finds and reads it: GLib's own lookup of a desktop
# ID (Gio.DesktopAppInfo) in XDG_DATA_DIRS, in the language of the session's
# environment. Prints the file found, then the Name, GenericName, Comment and
# Keywords (joined by ";" and ended by one, as written), one a line.
#
# Usage: desktop_entry.py DESKTOP_ID
import sys

import gi
gi.require_version ("Gio", "2.0")
from gi.repository import Gio

entry = Gio.DesktopAppInfo.new (sys.argv[1])
if entry is None:
    print ("no menu entry %s in the session's data folders" % sys.argv[1], file=sys.stderr)
    sys.exit (1)

print (entry.get_filename())
print (entry.get_name())
print (entry.get_generic_name() or "")
print (entry.get_description() or "")
print ("".join (keyword + ";" for keyword in entry.get_keywords()))
