#!/usr/bin/env bash
# A learner's first minute with a real program, on the display that
# with_display.sh gives it: the window opens centred at its size with its title,
# a dragged segment slider turns its segment red, "Train some more" changes the
# epoch total, and the close button ends the program with status 0.
#
# Usage: end_to_end.sh BINARY TITLE CLOSE_REQUEST
set -u

binary=$1 title=$2 close_request=$3
source "$(dirname "$0")/window_driver.sh"
work=$(mktemp -d)
trap 'kill "$PROGRAM_PID" 2>/dev/null; rm -rf "$work"' EXIT

case "$title" in
    Glimt_7to10) width=500 height=430 ;;
    Glimt_7to7)  width=750 height=350 ;;
    Glimt_7to1)  width=500 height=350 ;;
    *) echo "unknown program $title"; exit 2 ;;
esac

failures=0
check() # check WHAT EXPECTED ACTUAL
{
    if [ "$2" == "$3" ]; then
        echo "ok: $1"
    else
        echo "FAILED: $1: expected '$2', got '$3'"
        failures=$((failures + 1))
    fi
}

start_program "$binary" "$title" || exit 1

check "window title" "$title" "$(xdotool getwindowname "$WINDOW")"
check "content size" "${width}x${height}" "${WINDOW_WIDTH}x${WINDOW_HEIGHT}"
check "centred" "$(((1280 - width) / 2)),$(((1024 - height) / 2))" "$WINDOW_X,$WINDOW_Y"

screenshot "$work/start.png"
check "segment b unlit at start" "230 230 230" "$(pixel "$work/start.png" 195 130)"

# Segment b's slider runs vertically beside its rectangle: pull it to the top.
drag 207 150 207 40
screenshot "$work/dragged.png"
check "segment b lit after the drag" "255 0 0" "$(pixel "$work/dragged.png" 195 130)"

before=$(region "$work/dragged.png" 380 120 90 25)
click 425 72
sleep 0.5
screenshot "$work/trained.png"
after=$(region "$work/trained.png" 380 120 90 25)

if [ "$before" != "$after" ]; then
    echo "ok: the epoch total changed after training"
else
    echo "FAILED: the epoch total did not change after training"
    failures=$((failures + 1))
fi

close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"

echo "$failures failed"
[ "$failures" -eq 0 ]
