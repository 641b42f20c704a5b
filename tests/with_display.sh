#!/usr/bin/env bash
# Runs a command on a display of its own: a fresh Xvfb, 1280 x 1024 in true
# colour (start_xvfb), that goes away with the command. The command's exit
# status is kept. GLIMT_SCREEN gives another screen, such as 3840x2160x24, and
# GLIMT_XVFB_OPTIONS more options for the X server.
set -u

source "$(dirname "$0")/window_driver.sh"
# shellcheck disable=SC2086 # the options are words of their own
start_xvfb "${GLIMT_SCREEN:-1280x1024x24}" ${GLIMT_XVFB_OPTIONS:-} || { echo "with_display.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=$XVFB_DISPLAY
# The programs speak the session's language; the tests read their English,
# whatever language this machine's session has. A test of another language
# sets its own.
export LANGUAGE=en
know_window_manager_atoms
"$@"
status=$?

kill "$XVFB_PID" 2>/dev/null
wait "$XVFB_PID" 2>/dev/null
exit $status
