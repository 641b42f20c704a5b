#!/usr/bin/env bash
# A Windows program under Wine, on the display that with_display.sh gives it,
# put through the Linux window test end_to_end.sh itself (its window, a dragged
# segment, training and the close request), then through the keyboard and its
# texts, read by OCR as Wine draws them with fonts of its own: Tab and the
# arrow keys light and dim segment b; seven Tabs on, Return on "Train some
# more" turns "Epochs so far" from 0 to 10 and the error from "---" to a
# six-decimal number; "Reset" brings back "---" and "0" exactly as they were
# drawn at start.
#
# Not keyboard.sh's Shift+Tab: JUCE on Windows reads Shift with
# GetAsyncKeyState when it handles the key, and xdotool lets go of Shift
# within milliseconds, so on a busy machine the program often sees a plain Tab.
# A person holds Shift for longer.
#
# Usage: wine_program.sh PREFIX_TEMPLATE PROGRAM.exe TITLE CLOSE_REQUEST
set -u

template=$1 program=$2 title=$3 close_request=$4
tests=$(dirname "$0")/..
source "$tests/window_driver.sh"
source "$(dirname "$0")/wine.sh"
use_wine_prefix "$template" || exit 1
trap 'kill "${PROGRAM_PID:-}" 2>/dev/null; end_wine' EXIT

layout "$title" || exit 2

# What the Linux tests start: the program under Wine, in this test's prefix.
launcher=$(wine_launcher "$title" "$program")

echo "--- end_to_end.sh under Wine"
"$tests/end_to_end.sh" "$launcher" "$title" "$close_request" || fail "end_to_end.sh under Wine"
wineserver -w

echo "--- the keyboard and the texts under Wine"
work=$WINE_WORK
start_program "$launcher" "$title" || exit 1

screenshot "$work/start.png"
check "error at start" "---" "$(text_in "$work/start.png" "${ERROR_LABEL[@]}")"
check "epochs so far at start" "0" "$(text_in "$work/start.png" "${TOTAL_LABEL[@]}")"
untrained_error=$(region "$work/start.png" "${ERROR_LABEL[@]}")
untrained_total=$(region "$work/start.png" "${TOTAL_LABEL[@]}")

# The focus starts on segment a.
keys_light_and_dim_segment_b "$work"

press Tab 7
press Return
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
