#!/usr/bin/env bash
# A learner's first minute without a mouse, on the display that with_display.sh
# gives it. The focus starts on segment a: one Tab takes it to segment b, whose
# arrow keys light and dim the rectangle; Shift+Tab goes back to segment a,
# which takes right and left; eight Tabs on from there reach "Train some more",
# which Return presses.
#
# Usage: keyboard.sh BINARY TITLE CLOSE_REQUEST
set -u

binary=$1 title=$2 close_request=$3
source "$(dirname "$0")/window_driver.sh"
work=$(mktemp -d)
trap 'kill "$PROGRAM_PID" 2>/dev/null; rm -rf "$work"' EXIT

start_program "$binary" "$title" || exit 1

keys_light_and_dim_segment_b "$work"

press shift+Tab
press Right 200
check "segment a lit with Right" "255 0 0" "$(settled_pixel "$work/a_right.png" 95 43 "255 0 0")"
check "segment b still dim" "230 230 230" "$(pixel "$work/a_right.png" 195 130)"

before=$(region "$work/a_right.png" "${TOTAL_LABEL[@]}")
press Tab 8
press Return
changes "$work/trained.png" "${TOTAL_LABEL[@]}" "$before" || fail "Return on \"Train some more\" left the epoch total alone"

close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"

finish
