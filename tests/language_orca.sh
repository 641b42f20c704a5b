#!/usr/bin/env bash
# A German learner's session with Orca, in the desktop session that
# a11y_session.sh gives it: the session's locale is German (made with
# localedef where LOCPATH points, whatever this machine has), so the program
# and Orca speak German. The program's locale answer is "de", so that a screen
# reader picks a German voice; Orca says the segments' German names, and after
# a training the German sentence with the error written with a decimal comma.
# The German texts come from po/de.po itself.
#
# Usage: language_orca.sh BINARY TITLE CLOSE_REQUEST
set -u

binary=$1 title=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"
work=$(mktemp -d)
source "$here/orca_session.sh"
trap 'kill "$PROGRAM_PID" $monitor_pid 2>/dev/null; stop_orca; rm -rf "$work"' EXIT

if ! unshare --pid --fork --mount-proc true 2>/dev/null; then
    echo "language_orca.sh: Orca needs a process namespace of its own, which takes root; skipped"
    exit 77
fi

german_locale "$work/locales" || exit 1
export LOCPATH=$work/locales
export LANG=de_DE.UTF-8 2>/dev/null
unset LANGUAGE LC_ALL LC_MESSAGES 2>/dev/null

# de TEXT: TEXT as po/de.po translates it.
de() { po_translation "$here/../po/de.po" "$1"; }

segment=$(de Segment) segment_b=$(de "B, upper right") epochs_so_far=$(de "Epochs so far")
[ "$segment_b" != "B, upper right" ] || fail "po/de.po does not translate the segments' names"

start_program "$binary" "$title" 2>"$work/stderr" || exit 1
start_orca
spoken "$title" || fail "Orca did not present the window"
spoken "$segment $(de "A, top")" || fail "Orca did not say segment A's German name"

locales=$(PYTHONPATH=$here /usr/bin/python3 - "$title" <<'EOF'
import sys
from atspi_client import *
bus = Bus()
await_value (lambda: bus.find (sys.argv[1]), bool)
print (bus.app (Bus.ROOT, "org.a11y.atspi.Application", "GetLocale", GLib.Variant ("(u)", (0,)))[0],
       bus.property (bus.name, Bus.ROOT, Bus.ACCESSIBLE, "Locale"))
EOF
)
check "the program's messages locale and an object's" "de de" "$locales"

mark
press Tab
spoken "$segment $segment_b" || fail "Orca did not say segment B's German name after Tab"

# Return in the epochs editor (six Tabs on) trains 2000 epochs: Orca says
# the German sentence, its error with a decimal comma.
press Tab 6
xdotool type --delay 20 2000
mark
press Return
deadline=$((SECONDS + 2 * SETTLE_SECONDS))
while read_screen && [ "${shown[$epochs_so_far]}" != 2000 ] && [ $SECONDS -lt $deadline ]; do
    sleep 0.2
done
check "$epochs_so_far after training" 2000 "${shown[$epochs_so_far]}"
sentence=$(de "Training error {error}, epochs so far {count}.")
spoken "${sentence%%\{error\}*}" || fail "Orca did not say the German training sentence"
said | grep -qP "\b0,\d{3,}" || fail "Orca did not hear the error written with a decimal comma"

finish
