#!/usr/bin/env bash
# A learner's first minutes without a mouse, on the display that with_display.sh
# gives it. The focus starts on segment a: one Tab takes it to segment b, whose
# arrow keys light and dim the rectangle and whose End and Home light it fully
# and dim it again; Shift+Tab goes back to segment a, which takes right and
# left; eight Tabs on from there reach "Train some more", which Return and
# Space each press. A long training then lets the total climb while the window
# still answers, stops on Escape, and the close button ends the program in the
# middle of another.
#
# Usage: keyboard.sh BINARY TITLE CLOSE_REQUEST
set -u

binary=$1 title=$2 close_request=$3
source "$(dirname "$0")/window_driver.sh"
work=$(mktemp -d)
trap 'kill "$PROGRAM_PID" 2>/dev/null; rm -rf "$work"' EXIT

# The focus outline's colour, dark blue.
OUTLINE="0 0 128"

start_program "$binary" "$title" || exit 1

keys_light_and_dim_segment_b "$work"

press End
check "segment b lit with End" "255 0 0" "$(settled_pixel "$work/b_end.png" 195 130 "255 0 0")"
press Home
check "segment b dimmed with Home" "230 230 230" "$(settled_pixel "$work/b_home.png" 195 130 "230 230 230")"

press shift+Tab
press Right 200
check "segment a lit with Right" "255 0 0" "$(settled_pixel "$work/a_right.png" 95 43 "255 0 0")"
check "segment b still dim" "230 230 230" "$(pixel "$work/a_right.png" 195 130)"

before=$(region "$work/a_right.png" "${TOTAL_LABEL[@]}")
press Tab 8
press Return
changes "$work/trained.png" "${TOTAL_LABEL[@]}" "$before" || fail "Return on \"Train some more\" left the epoch total alone"
before=$(region "$work/trained.png" "${TOTAL_LABEL[@]}")
press space
changes "$work/trained_again.png" "${TOTAL_LABEL[@]}" "$before" || fail "Space on \"Train some more\" left the epoch total alone"

# long_training: from "Train some more", a count that would train for an hour,
# typed into the editor, and the button pressed again; true once the total
# has been seen to climb twice.
long_training()
{
    local total
    press shift+Tab
    press ctrl+a
    xdotool type --delay 20 "999999999"
    press Tab
    screenshot "$work/long.png"
    total=$(region "$work/long.png" "${TOTAL_LABEL[@]}")
    press Return
    changes "$work/long.png" "${TOTAL_LABEL[@]}" "$total" || return 1
    total=$(region "$work/long.png" "${TOTAL_LABEL[@]}")
    changes "$work/long.png" "${TOTAL_LABEL[@]}" "$total"
}

long_training || fail "the epoch total did not climb during a long training"

# The window answers meanwhile: Shift+Tab takes the focus, and its outline, to
# the editor, and Tab brings it back to the button.
EDITOR_OUTLINE=(379 42) TRAIN_OUTLINE=(379 72)
press shift+Tab
check "Shift+Tab answered during a long training" "$OUTLINE" "$(settled_pixel "$work/during.png" "${EDITOR_OUTLINE[@]}" "$OUTLINE")"
press Tab
check "Tab answered during a long training" "$OUTLINE" "$(settled_pixel "$work/during.png" "${TRAIN_OUTLINE[@]}" "$OUTLINE")"

# Escape stops it: the error of the last epoch trained shows, and the total
# stays where it stopped while the focus goes to the editor and back.
error=$(region "$work/during.png" "${ERROR_LABEL[@]}")
press Escape
changes "$work/stopped.png" "${ERROR_LABEL[@]}" "$error" || fail "Escape did not end the training with its error"
stopped=$(region "$work/stopped.png" "${TOTAL_LABEL[@]}")
press shift+Tab
settled_pixel "$work/moved.png" "${EDITOR_OUTLINE[@]}" "$OUTLINE" >/dev/null
press Tab
settled_pixel "$work/back.png" "${TRAIN_OUTLINE[@]}" "$OUTLINE" >/dev/null
check "the total after Escape stays" "$stopped" "$(region "$work/back.png" "${TOTAL_LABEL[@]}")"

# The close button ends the program in the middle of a long training.
long_training || fail "the epoch total did not climb during the second long training"
close_window "$close_request"
check "exit status after the close request during a long training" 0 "$EXIT_STATUS"

finish
