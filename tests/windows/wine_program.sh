#!/usr/bin/env bash
# A Windows program under Wine, on the display that with_display.sh gives it,
# used as a learner uses it: its window opens centred at its size with its
# title; Tab and the arrow keys move the focus and a segment slider; segment b's
# rectangle is grey at start and red once its slider is dragged to the top;
# "Train some more" turns "Epochs so far" from 0 to 10 and the error from "---"
# to a six-decimal number; "Reset" brings back "---" and "0"; the close request
# ends it with status 0. Texts are read by OCR, as Wine draws them with fonts
# of its own.
#
# Usage: wine_program.sh PREFIX_TEMPLATE PROGRAM.exe TITLE CLOSE_REQUEST
set -u

template=$1 program=$2 title=$3 close_request=$4
source "$(dirname "$0")/../window_driver.sh"
source "$(dirname "$0")/wine.sh"
work=$(mktemp -d)
use_wine_prefix "$template" || exit 1
trap 'kill "$PROGRAM_PID" 2>/dev/null; end_wine; rm -rf "$work"' EXIT

layout "$title" || exit 2

wine "$program" 2>"$work/stderr" &
PROGRAM_PID=$!
find_window "$title" --pid "$PROGRAM_PID" || { cat "$work/stderr"; exit 1; }

check "window title" "$title" "$(xdotool getwindowname "$WINDOW")"
check "content size" "${SCREEN_WIDTH}x${SCREEN_HEIGHT}" "${WINDOW_WIDTH}x${WINDOW_HEIGHT}"
check "centred" "$(((1280 - SCREEN_WIDTH) / 2)),$(((1024 - SCREEN_HEIGHT) / 2))" "$WINDOW_X,$WINDOW_Y"

screenshot "$work/start.png"
check "segment b unlit at start" "230 230 230" "$(pixel "$work/start.png" 195 130)"
check "error at start" "---" "$(text_in "$work/start.png" "${ERROR_LABEL[@]}")"
check "epochs so far at start" "0" "$(text_in "$work/start.png" "${TOTAL_LABEL[@]}")"
untrained_error=$(region "$work/start.png" "${ERROR_LABEL[@]}")
untrained_total=$(region "$work/start.png" "${TOTAL_LABEL[@]}")

# The keyboard: the focus starts on segment a, Tab takes it to segment b, whose
# arrow keys light and dim it (a hundred presses cross the whole range, and a
# slider stops at either end); Shift+Tab goes back to segment a.
press Tab
press Up 200
check "segment b lit with Up" "255 0 0" "$(settled_pixel "$work/b_up.png" 195 130 "255 0 0")"
check "segment a left alone" "230 230 230" "$(pixel "$work/b_up.png" 95 43)"
press Down 200
check "segment b dimmed with Down" "230 230 230" "$(settled_pixel "$work/b_down.png" 195 130 "230 230 230")"
press shift+Tab
press Right 200
check "segment a lit with Right" "255 0 0" "$(settled_pixel "$work/a_right.png" 95 43 "255 0 0")"
check "segment b still dim" "230 230 230" "$(pixel "$work/a_right.png" 195 130)"

# The mouse: segment b's slider runs vertically beside its rectangle.
drag 207 150 207 40
check "segment b lit after the drag" "255 0 0" "$(settled_pixel "$work/dragged.png" 195 130 "255 0 0")"

click $TRAIN_X $TRAIN_Y
check "epochs so far after training" "10" "$(settled_text "$work/trained.png" "${TOTAL_LABEL[@]}" '^10$')"
error=$(settled_text "$work/trained.png" "${ERROR_LABEL[@]}" '^[0-9]\.[0-9]{6}$')
[[ "$error" =~ ^[0-9]\.[0-9]{6}$ ]] && echo "ok: error after training: $error" \
    || fail "error after training: expected a six-decimal number, got '$error'"

click $RESET_X $RESET_Y
shows "$work/reset.png" "${TOTAL_LABEL[@]}" "$untrained_total" || fail "Reset did not bring back the total 0"
check "error after Reset as at start" "$untrained_error" "$(region "$work/reset.png" "${ERROR_LABEL[@]}")"
check "error after Reset" "---" "$(text_in "$work/reset.png" "${ERROR_LABEL[@]}")"

close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"

finish
