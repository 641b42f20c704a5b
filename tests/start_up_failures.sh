#!/usr/bin/env bash
# Where a program cannot show its window, it says why on one line of standard
# error and ends with status 1, at once: no crash, no window-less wait, nothing
# else on either stream. Run on the display that with_display.sh gives it, for
# the case that needs a working display (no font).
#
# Usage: start_up_failures.sh BINARY TITLE
set -u

binary=$1 title=$2
source "$(dirname "$0")/window_driver.sh"
work=$(mktemp -d)
trap 'kill "${XVFB_PID:-}" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/no-fonts"

# A display that JUCE cannot draw on: 8-bit colour.
start_xvfb 640x480x8 || exit 1
eight_bit=$XVFB_DISPLAY

# A display number that no server has taken.
free=90
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do
    free=$((free + 1))
done

# refuses WHAT EXPECTED_LINE COMMAND...: the program, started by COMMAND,
# prints just "TITLE: EXPECTED_LINE" and ends with status 1 within ten seconds.
refuses()
{
    local what=$1 line=$2
    shift 2
    timeout 10 "$@" >"$work/stdout" 2>"$work/stderr"
    local status=$?

    check "$what: exit status" 1 "$status"
    check "$what: standard error" "$title: $line" "$(cat "$work/stderr")"
    check "$what: standard output" "" "$(cat "$work/stdout")"
}

refuses "DISPLAY unset" "cannot open a window: no display (DISPLAY is not set)" \
    env -u DISPLAY "$binary"
refuses "DISPLAY empty" "cannot open a window: no display (DISPLAY is empty)" \
    env DISPLAY= "$binary"
refuses "no server at the display" "cannot open a window: no display at \":$free\"" \
    env DISPLAY=":$free" "$binary"
refuses "no server on the host" "cannot open a window: no display at \"localhost:$free\"" \
    env DISPLAY="localhost:$free" "$binary"
refuses "8-bit display" "cannot open a window: the display at \"$eight_bit\" has 8-bit colour, and 16-bit colour or more is needed" \
    env DISPLAY="$eight_bit" "$binary"
refuses "no font" "cannot show any text: no font found (on Debian, install fonts-liberation2 and fontconfig-config)" \
    env JUCE_FONT_PATH="$work/no-fonts" "$binary"

finish
