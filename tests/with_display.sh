#!/usr/bin/env bash
# Runs a command on a display of its own: a fresh Xvfb, 1280 x 1024 in true
# colour (start_xvfb), that goes away with the command. The command's exit
# status is kept.
set -u

source "$(dirname "$0")/window_driver.sh"
start_xvfb 1280x1024x24 || { echo "with_display.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=$XVFB_DISPLAY

# A bare X server knows none of a window manager's atoms, and JUCE only uses
# atoms that exist: without these its windows would take no close request.
for atom in WM_PROTOCOLS WM_DELETE_WINDOW WM_TAKE_FOCUS _NET_WM_PING WM_CHANGE_STATE WM_STATE _NET_WM_PID _NET_WM_NAME; do
    xprop -root -f _GLIMT_KNOWN_ATOM 32a -set _GLIMT_KNOWN_ATOM "$atom"
done
"$@"
status=$?

kill "$XVFB_PID" 2>/dev/null
wait "$XVFB_PID" 2>/dev/null
exit $status
