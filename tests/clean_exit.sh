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

# The centre of "Reset", from the program's profile.
case "$title" in
    Glimt_7to10) reset_y=402 ;;
    Glimt_7to7)  reset_y=162 ;;
    Glimt_7to1)  reset_y=222 ;;
    *) echo "unknown program $title"; exit 2 ;;
esac
reset_x=335 train_x=425 train_y=72 editor_x=425 editor_y=42

failures=0
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }

# The program's standard error, and only its, goes to a file.
start_program "$binary" "$title" 2>"$work/stderr" || { cat "$work/stderr"; exit 1; }

total() # total FILE: the epoch total label's pixels
{
    screenshot "$1"
    region "$1" 380 120 90 25
}

untrained=$(total "$work/start.png")

type_into $editor_x $editor_y 250
click $train_x $train_y
sleep 0.3
[ "$(total "$work/trained.png")" != "$untrained" ] || fail "the first click trained nothing"

click $reset_x $reset_y
[ "$(total "$work/reset.png")" == "$untrained" ] || fail "Reset did not bring the total back to 0"

# Texts that train nothing, then a last run, so the network is trained at exit.
# (xdotool would take a leading minus for an option of its own.)
for text in " -3" abc 0; do
    type_into $editor_x $editor_y "$text"
    click $train_x $train_y
done
[ "$(total "$work/nothing.png")" == "$untrained" ] || fail "a count of zero or less changed the total"

type_into $editor_x $editor_y 40
click $train_x $train_y
sleep 0.3

close_window "$close_request" 20 # the sanitizers' exit checks take a while on a busy machine
[ "$EXIT_STATUS" == 0 ] || fail "exit status after the close request: $EXIT_STATUS"

if grep -E "Sanitizer|runtime error|Leaked objects|JUCE Assertion" "$work/stderr"; then
    fail "the program reported the above on standard error"
    cat "$work/stderr"
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
