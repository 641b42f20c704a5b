#!/usr/bin/env bash
# 16-bit colour is enough: on a display that has nothing deeper, the program
# opens its window at its size, draws its texts, and ends with status 0 on the
# close request, having written nothing on standard error.
#
# Usage: sixteen_bit_display.sh BINARY TITLE CLOSE_REQUEST
set -u

binary=$1 title=$2 close_request=$3
source "$(dirname "$0")/window_driver.sh"
work=$(mktemp -d)
trap 'kill "${PROGRAM_PID:-}" "${XVFB_PID:-}" 2>/dev/null; rm -rf "$work"' EXIT

layout "$title" || exit 2

# Xvfb's Composite extension adds 32-bit visuals to any screen: without it, as
# on a 16-bit graphics card, 16 bits are all there is.
start_xvfb 1280x1024x16 -extension Composite || exit 1
export DISPLAY=$XVFB_DISPLAY
know_window_manager_atoms
deeper=$(xdpyinfo | grep -E '^ +depth: ' | grep -vc ' 16 planes')
check "visuals deeper than 16 bits on the test display" 0 "$deeper"

"$binary" 2>"$work/stderr" &
PROGRAM_PID=$!

# Its window, once mapped and still there to be measured (a window found as it
# is replaced can be gone by the next request); a program that refuses the
# display ends instead. Sixteen bits cannot show the background's grey
# (240, 240, 240) as it is, so the test waits for text instead, below.
deadline=$((SECONDS + SETTLE_SECONDS))
while WINDOW=$(xdotool search --onlyvisible --pid "$PROGRAM_PID" --name "^$title\$" 2>/dev/null | head -n 1)
      ! geometry=$(xdotool getwindowgeometry --shell "${WINDOW:-none}" 2>/dev/null); do
    if [ $SECONDS -ge $deadline ] || [[ "$(ps -o stat= -p "$PROGRAM_PID")" =~ ^(Z|$) ]]; then
        fail "no window on a 16-bit display; standard error: $(cat "$work/stderr")"
        finish
        exit
    fi
    sleep 0.1
done

eval "$geometry"
check "content size" "${SCREEN_WIDTH}x${SCREEN_HEIGHT}" "${WIDTH}x${HEIGHT}"

# dark_pixels FILE X Y W H: how many pixels of the rectangle are darker than
# mid grey; a caption's black text on the screen's grey gives dozens.
dark_pixels()
{
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold 50% -negate \
        -format '%[fx:int(mean * w * h + 0.5)]' info:
}

# "Epochs to Train:", drawn once the window has painted.
deadline=$((SECONDS + SETTLE_SECONDS))
while :; do
    screenshot "$work/screen.png"
    dark=$(dark_pixels "$work/screen.png" 290 30 90 25)
    [ "${dark:-0}" -ge 20 ] || [ $SECONDS -ge $deadline ] && break
    sleep 0.2
done
[ "${dark:-0}" -ge 20 ] && echo "ok: \"Epochs to Train:\" drawn ($dark dark pixels)" \
    || fail "no text drawn for \"Epochs to Train:\" (${dark:-no} dark pixels)"

close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"
check "standard error" "" "$(cat "$work/stderr")"

finish
