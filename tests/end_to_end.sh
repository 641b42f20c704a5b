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

layout "$title" || exit 2
start_program "$binary" "$title" || exit 1

check "window title" "$title" "$(xdotool getwindowname "$WINDOW")"
check "content size" "${SCREEN_WIDTH}x${SCREEN_HEIGHT}" "${WINDOW_WIDTH}x${WINDOW_HEIGHT}"
check "centred" "$(((1280 - SCREEN_WIDTH) / 2)),$(((1024 - SCREEN_HEIGHT) / 2))" "$WINDOW_X,$WINDOW_Y"

screenshot "$work/start.png"
check "segment b unlit at start" "230 230 230" "$(pixel "$work/start.png" 195 130)"

# Segment b's slider runs vertically beside its rectangle: pull it to the top.
drag 207 150 207 40
check "segment b lit after the drag" "255 0 0" "$(settled_pixel "$work/dragged.png" 195 130 "255 0 0")"

before=$(region "$work/dragged.png" "${TOTAL_LABEL[@]}")
click $TRAIN_X $TRAIN_Y
changes "$work/trained.png" "${TOTAL_LABEL[@]}" "$before" || fail "the epoch total did not change after training"

close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"

finish
