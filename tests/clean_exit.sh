#!/usr/bin/env bash
# A learner's session that ends the way a desktop ends it: epochs typed, "Train
# some more" and "Reset" clicked, then the close request. The program must exit
# with status 0 and report nothing on standard error, where AddressSanitizer,
# LeakSanitizer, UBSan and JUCE's leak detector and assertions write (in the
# sanitizer build, a Debug build; elsewhere this checks the clean exit alone).
#
# Usage: clean_exit.sh BINARY TITLE CLOSE_REQUEST
set -u

binary=$1 title=$2 close_request=$3
source "$(dirname "$0")/window_driver.sh"
work=$(mktemp -d)
trap 'kill "$PROGRAM_PID" 2>/dev/null; rm -rf "$work"' EXIT

layout "$title" || exit 2

# The program's standard error, and only its, goes to a file.
start_program "$binary" "$title" 2>"$work/stderr" || { cat "$work/stderr"; exit 1; }

total() # total FILE: the epoch total label's pixels
{
    screenshot "$1"
    region "$1" "${TOTAL_LABEL[@]}"
}

untrained=$(total "$work/start.png")

type_into $EDITOR_X $EDITOR_Y 250
click $TRAIN_X $TRAIN_Y
changes "$work/trained.png" "${TOTAL_LABEL[@]}" "$untrained" || fail "the first click trained nothing"

click $RESET_X $RESET_Y
shows "$work/reset.png" "${TOTAL_LABEL[@]}" "$untrained" || fail "Reset did not bring the total back to 0"

# Texts that train nothing, then 40 epochs: the total must read what 40 epochs
# from 0 give, as it does again after a Reset. (xdotool would take a leading
# minus for an option of its own.)
for text in " -3" abc 0 40; do
    type_into $EDITOR_X $EDITOR_Y "$text"
    click $TRAIN_X $TRAIN_Y
done
changes "$work/forty.png" "${TOTAL_LABEL[@]}" "$untrained" || fail "40 epochs after the texts that train nothing trained nothing"
after_nothing=$(region "$work/forty.png" "${TOTAL_LABEL[@]}")

click $RESET_X $RESET_Y
shows "$work/reset_again.png" "${TOTAL_LABEL[@]}" "$untrained" || fail "the second Reset did not bring the total back to 0"
type_into $EDITOR_X $EDITOR_Y 40
click $TRAIN_X $TRAIN_Y
shows "$work/forty_again.png" "${TOTAL_LABEL[@]}" "$after_nothing" \
    || fail "a count of zero or less changed the total: it differs from that of 40 epochs alone"

close_window "$close_request"
[ "$EXIT_STATUS" == 0 ] || fail "exit status after the close request: $EXIT_STATUS"

if grep -E "Sanitizer|runtime error|Leaked objects|JUCE Assertion" "$work/stderr"; then
    fail "the program reported the above on standard error"
    cat "$work/stderr"
fi

finish
