#!/usr/bin/env bash
# Runs a command on a display of its own: a fresh Xvfb, 1280 x 1024 in true
# colour, kept from resetting between clients, that picks a free display number itself (so parallel tests never race
# for one) and goes away with the command. The command's exit status is kept.
set -u

number_file=$(mktemp)
trap 'rm -f "$number_file"' EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
xvfb_pid=$!

for _ in $(seq 1 100); do
    [ -s "$number_file" ] && break
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "with_display.sh: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.05
done

if [ ! -s "$number_file" ]; then
    echo "with_display.sh: Xvfb gave no display number" >&2
    kill "$xvfb_pid" 2>/dev/null
    exit 1
fi

export DISPLAY=":$(head -n 1 "$number_file")"

# A bare X server knows none of a window manager's atoms, and JUCE only uses
# atoms that exist: without these its windows would take no close request.
for atom in WM_PROTOCOLS WM_DELETE_WINDOW WM_TAKE_FOCUS _NET_WM_PING WM_CHANGE_STATE WM_STATE _NET_WM_PID _NET_WM_NAME; do
    xprop -root -f _GLIMT_KNOWN_ATOM 32a -set _GLIMT_KNOWN_ATOM "$atom"
done
"$@"
status=$?

kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $status
