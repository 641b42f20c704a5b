#!/usr/bin/env bash
# The learning curve's window, opened from a real program as a learner opens
# it: Ctrl+L; Shift+F10, the menu key or a right click on the screen's
# background, then the menu's item. One at most, with the main window's title
# and a suffix, to the right of the main window at the view's size; closed by
# Escape, by its close button, and with the program. It grows while a long run
# trains, keeps the run before "Reset" fainter, paints nothing while nothing
# changes, and the main window shows exactly what it showed before.
#
# With DPI (the desktop's Xft.dpi, 96 for a scale of 1), only the window's
# size, place and drawing at that scale.
#
# Usage: learning_curve_window.sh BINARY TITLE CLOSE_REQUEST [DPI]
set -u

binary=$1 title=$2 close_request=$3 dpi=${4:-96}
source "$(dirname "$0")/window_driver.sh"
source "$(dirname "$0")/companion_window.sh"
work=$(mktemp -d)
trap 'kill "$PROGRAM_PID" 2>/dev/null; rm -rf "$work"' EXIT

COMPANION="$title: learning curve"
VIEW_WIDTH=636 VIEW_HEIGHT=420

# The plot's area inside its axes, in the view: 62 to 404 across, 34 to 374
# down; and the same without the axes' own lines.
PLOT=(62 34 342 340) INSIDE=(64 34 338 338)

# The curve's red, (200, 0, 0), and the run before "Reset": that red at 35 %
# over white.
RED="#C80000" FAINTER="#ECA6A6"

[ "$dpi" != 96 ] && echo "Xft.dpi: $dpi" | xrdb -merge

layout "$title" || exit 2
start_program "$binary" "$title" || exit 1
remember_main

# pixels_of FILE COLOUR: how many pixels inside the plot's axes show COLOUR.
pixels_of()
{
    convert "$1" -crop "$(scaled "${INSIDE[2]}")x$(scaled "${INSIDE[3]}")+$(scaled "${INSIDE[0]}")+$(scaled "${INSIDE[1]}")" +repage \
            -fuzz 3% -fill black -opaque "$2" -fill white +opaque black -negate -format "%[fx:round(mean * w * h)]" info:
}

press ctrl+l
await_companion_windows 1 "Ctrl+L opened the learning curve" || exit 1
on_companion || exit 1
check "its title" "$COMPANION" "$(xdotool getwindowname "$COMPANION_WINDOW")"
check "its size" "$(scaled $VIEW_WIDTH)x$(scaled $VIEW_HEIGHT)" "${WINDOW_WIDTH}x${WINDOW_HEIGHT}"
check "beside the main window, at its top" "$((MAIN_X + MAIN_WIDTH)),$MAIN_Y" "$WINDOW_X,$WINDOW_Y"
check "the plot's white inside its axes" "255 255 255" "$(settled_pixel "$work/curve.png" "$(scaled 80)" "$(scaled 60)" "255 255 255")"
check "the view's background" "240 240 240" "$(pixel "$work/curve.png" "$(scaled 4)" "$(scaled 30)")"

if [ "$dpi" != 96 ]; then
    close_window "$close_request"
    check "exit status after the close request" 0 "$EXIT_STATUS"
    finish
    exit
fi

# Escape closes it; the main window then looks as before it opened, the
# focus and its outline back on segment a.
press Escape
await_companion_windows 0 "Escape closed it"

on_main
press Tab
press shift+Tab
settled_pixel "$work/main_before.png" 91 43 "0 0 128" >/dev/null
main_before=$(region "$work/main_before.png" 0 0 "$SCREEN_WIDTH" "$SCREEN_HEIGHT")

# The keyboard's menu key, then the menu's first item.
press Menu
press Down
press Return
await_companion_windows 1 "the menu key and its item opened it"
on_companion
"$close_request" "$COMPANION_WINDOW"
await_companion_windows 0 "its close button closed it"
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended with the learning curve's window"

on_main
shows "$work/main_after.png" 0 0 "$SCREEN_WIDTH" "$SCREEN_HEIGHT" "$main_before" \
    || fail "the main window differs after the learning curve opened and closed"

press shift+F10
press Down
press Return
await_companion_windows 1 "Shift+F10 and its item opened it"
on_companion

# At most one: Ctrl+L on the main window brings the open one back.
on_main
press ctrl+l
deadline=$((SECONDS + SETTLE_SECONDS))
until [ "$(xdotool getwindowfocus)" == "$COMPANION_WINDOW" ] || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
check "Ctrl+L again gave the open one the keyboard" "$COMPANION_WINDOW" "$(xdotool getwindowfocus)"
check "learning curve windows after Ctrl+L again" 1 "$(companion_windows)"
press Escape
await_companion_windows 0 "Escape closed it again"

# A right click on the screen's background, then the item.
on_main
xdotool mousemove --sync $((MAIN_X + 5)) $((MAIN_Y + 5)) click 3
press Down
press Return
await_companion_windows 1 "a right click on the background and its item opened it"
on_companion

# A long training: the curve grows while it runs, the main window answering.
on_main
type_into "$EDITOR_X" "$EDITOR_Y" 999999999
press Return
on_companion
screenshot "$work/growing.png"
plot=$(region "$work/growing.png" "${PLOT[@]}")
changes "$work/growing.png" "${PLOT[@]}" "$plot" || fail "the curve did not grow during a long training"
plot=$(region "$work/growing.png" "${PLOT[@]}")
changes "$work/growing.png" "${PLOT[@]}" "$plot" || fail "the curve did not go on growing"
on_main
press Escape

# Nothing is painted while nothing changes (the main window's editor has a
# blinking caret; the curve's window has nothing that moves). The last paint
# of the run may come late on a busy machine: one of three spans of 3 s
# without a paint will do, where anything that paints by itself paints in all.
on_companion
for span in 1 2 3; do
    paints=$("$WINDOW_DRIVER_HOME/x_screen.py" paints "$COMPANION_WINDOW" 3)
    [ "$paints" -eq 0 ] && break
done
check "paints of the curve's window in 3 s of nothing" 0 "$paints"

# "Reset": the new network has no curve yet, and the run before shows
# fainter, and dashed, in its place (a curve's edges, between its red and
# white, come near the fainter colour in a few dozen pixels).
screenshot "$work/stopped.png"
red=$(pixels_of "$work/stopped.png" "$RED")
[ "$red" -gt 200 ] && echo "ok: the curve drawn in red ($red pixels)" || fail "the curve is not drawn in red ($red pixels)"
on_main
click "$RESET_X" "$RESET_Y"
on_companion
deadline=$((SECONDS + SETTLE_SECONDS))
until screenshot "$work/reset.png"; [ "$(pixels_of "$work/reset.png" "$RED")" -eq 0 ] || [ $SECONDS -ge $deadline ]; do sleep 0.2; done
check "red pixels once Reset made a new network" 0 "$(pixels_of "$work/reset.png" "$RED")"
faint=$(pixels_of "$work/reset.png" "$FAINTER")
[ "$faint" -gt 60 ] && echo "ok: the run before Reset drawn fainter ($faint pixels)" \
    || fail "the run before Reset is not drawn fainter after Reset ($faint pixels)"

# It closes with the program.
on_main
close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"
check "learning curve windows once the program ended" 0 "$(companion_windows)"

finish
