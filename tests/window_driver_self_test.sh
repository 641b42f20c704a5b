#!/usr/bin/env bash
# The window tests' own machinery, checked the way they rely on it: a wait for
# something the screen never shows must fail at its deadline, not pass, and
# with_display.sh must end with the status of the command it wraps, so that a
# program that fails fails its test, find_window must not take a window that
# never paints for one that shows the program's background, and a script's
# verdicts (check, fail, finish) must fail the script once anything failed.
#
# Usage: window_driver_self_test.sh
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"
work=$(mktemp -d)
trap 'kill "${BARE_PID:-}" "${XVFB_PID:-}" 2>/dev/null; rm -rf "$work"' EXIT

# --- check, fail and finish: a script with a failure fails --------------------

# verdicts EXPECTED_STATUS EXPECTED_COUNT WHAT COMMANDS: a script of its own
# that sources this driver, runs COMMANDS and ends with finish as every window
# test does; its status and the count finish says.
# Each case is also counted in broken, which this script's own status heeds,
# as it cannot rest on the check and finish that it tests.
broken=0
verdicts()
{
    local said status
    said=$(bash -c "source '$here/window_driver.sh'; $4; finish" 2>&1)
    status=$?
    check "a script with $3: status" "$1" "$status"
    check "a script with $3: finish says" "$2 failed" "$(tail -n 1 <<<"$said")"
    [ "$status" == "$1" ] && [ "$(tail -n 1 <<<"$said")" == "$2 failed" ] || broken=$((broken + 1))
}

verdicts 0 0 "no checks" ":"
verdicts 0 0 "checks that pass" "check one 1 1; check two '' ''; check three 'a b' 'a b'"
verdicts 1 1 "a check that fails between two that pass" "check one 1 1; check two 1 2; check three 3 3"
verdicts 1 1 "an empty value where one is expected" "check one 1 ''"
verdicts 1 3 "three checks that fail" "check one 1 2; check two a b; check three 'a b' 'a  b'"
verdicts 1 1 "a fail" "fail 'something went wrong'"
verdicts 1 2 "a fail and a check that fails" "fail 'something went wrong'; check one 1 2"
# The early end that some scripts take, finish then exit.
early=$(bash -c "source '$here/window_driver.sh'; fail early; finish; exit; check never 1 1" >/dev/null 2>&1; echo $?)
check "a script that ends early with finish and exit after a failure: status" 1 "$early"
[ "$early" == 1 ] || broken=$((broken + 1))
check "a failed check says what it expected and got" "FAILED: one: expected '1', got '2'" \
    "$(bash -c "source '$here/window_driver.sh'; check one 1 2" 2>&1)"

# --- with_display.sh passes the wrapped command's status on ------------------

for status in 0 1 3; do
    "$here/with_display.sh" bash -c "exit $status"
    check "with_display.sh around a command that ends with status $status" "$status" "$?"
done

# The command runs on the display with_display.sh started for it.
check "with_display.sh gives the command a display" 0 \
    "$("$here/with_display.sh" bash -c 'xdpyinfo >/dev/null 2>&1; echo $?')"

# --- changes and shows wait for what the screen shows, and no longer ----------

start_xvfb 320x240x24 || exit 1
export DISPLAY=$XVFB_DISPLAY

# The root window of a bare X server, which nothing draws on: it never changes.
WINDOW=root
SETTLE_SECONDS=3
AREA=(10 10 40 30)
screenshot "$work/root.png"
now=$(region "$work/root.png" "${AREA[@]}")

# waits WHAT EXPECTED_STATUS FUNCTION CHECKSUM: the wait's status, and that a
# wait which fails took its full SETTLE_SECONDS.
waits()
{
    local what=$1 expected=$2 start=$SECONDS status
    "$3" "$work/wait.png" "${AREA[@]}" "$4"
    status=$?
    check "$what: status" "$expected" "$status"

    if [ "$expected" -ne 0 ] && [ $((SECONDS - start)) -lt $((SETTLE_SECONDS - 1)) ]; then
        fail "$what: gave up after $((SECONDS - start)) s, before its $SETTLE_SECONDS s"
    fi
}

waits "changes on a rectangle that never changes" 1 changes "$now"
waits "shows of a picture that never comes" 1 shows "not-a-checksum"
waits "shows of what is there" 0 shows "$now"
waits "changes from what was never there" 0 changes "not-a-checksum"

# --- find_window waits for paint, and a window that never paints has none ------

# bare_window TITLE BACKGROUND: a window that draws nothing, at 40,30 and
# 200 x 100, in the X server's BACKGROUND ("R,G,B", or "none": the black screen
# shows through).
bare_window()
{
    kill "${BARE_PID:-}" 2>/dev/null
    "$here/x_screen.py" window "$1" 40 30 200 100 "$2" &
    BARE_PID=$!
}

# finds TITLE EXPECTED_STATUS WHAT: find_window's status for the window.
finds()
{
    local start=$SECONDS status
    WINDOW_X= WINDOW_Y=
    find_window "$1" 2>/dev/null
    status=$?
    check "find_window for $3: status" "$2" "$status"
    if [ "$2" -ne 0 ] && [ $((SECONDS - start)) -lt $((SETTLE_SECONDS - 1)) ]; then
        fail "find_window for $3: gave up after $((SECONDS - start)) s, before its $SETTLE_SECONDS s"
    fi
}

bare_window "Never paints" none
finds "Never paints" 1 "a window that never paints"
bare_window "Shows grey" 240,240,240
finds "Shows grey" 0 "a window that shows the background's grey"
check "find_window gives the window's place" "40,30" "$WINDOW_X,$WINDOW_Y"
# The corner shows what painted reads, a pixel of the screen as it is.
check "a pixel of the screen, read alone" "240 240 240" "$("$here/x_screen.py" pixel 41 31)"
check "a pixel of the screen outside the window" "0 0 0" "$("$here/x_screen.py" pixel 20 20)"
bare_window "Shows another grey" 239,240,240
finds "Shows another grey" 1 "a window in a grey one step away"

finish
status=$?
if [ "$broken" -ne 0 ]; then
    echo "the verdicts failed $broken of their cases"
    exit 1
fi
exit "$status"
