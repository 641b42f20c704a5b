#!/usr/bin/env bash
# Inside the network's window, opened from a real program as a learner opens
# it: Ctrl+L's neighbour Ctrl+I, and the context menu's second item. One at
# most, with the main window's title and a suffix, to the right of the main
# window at the view's size; closed by Escape and with the program. It follows
# a segment lit on the main window, picks the neuron pointed at, paints
# nothing while nothing changes, and the main window shows exactly what it
# showed before.
#
# With DPI (the desktop's Xft.dpi, 96 for a scale of 1), only the window's
# size, place and drawing at that scale.
#
# Usage: inside_network_window.sh BINARY TITLE CLOSE_REQUEST [DPI]
set -u

binary=$1 title=$2 close_request=$3 dpi=${4:-96}
source "$(dirname "$0")/window_driver.sh"
source "$(dirname "$0")/companion_window.sh"
work=$(mktemp -d)
trap 'kill "$PROGRAM_PID" 2>/dev/null; rm -rf "$work"' EXIT

COMPANION="$title: inside the network"
VIEW_WIDTH=800 VIEW_HEIGHT=600

# Input a's neuron, left of its letter: centred at (80, 96) in the view,
# radius 10, in the shade of segment a's value.
INPUT_A=(73 96)

[ "$dpi" != 96 ] && echo "Xft.dpi: $dpi" | xrdb -merge

layout "$title" || exit 2
start_program "$binary" "$title" || exit 1
remember_main

# The focus and its outline on segment a, and the main window as it looks.
press Tab
press shift+Tab
settled_pixel "$work/main_before.png" 91 43 "0 0 128" >/dev/null
main_before=$(region "$work/main_before.png" 0 0 "$SCREEN_WIDTH" "$SCREEN_HEIGHT")

press ctrl+i
await_companion_windows 1 "Ctrl+I opened inside the network" || exit 1
on_companion || exit 1
check "its title" "$COMPANION" "$(xdotool getwindowname "$COMPANION_WINDOW")"
check "its size" "$(scaled $VIEW_WIDTH)x$(scaled $VIEW_HEIGHT)" "${WINDOW_WIDTH}x${WINDOW_HEIGHT}"
check "beside the main window, at its top" "$((MAIN_X + MAIN_WIDTH)),$MAIN_Y" "$WINDOW_X,$WINDOW_Y"
check "input a, unlit" "230 230 230" \
    "$(settled_pixel "$work/inside.png" "$(scaled "${INPUT_A[0]}")" "$(scaled "${INPUT_A[1]}")" "230 230 230")"
check "the view's background" "240 240 240" "$(pixel "$work/inside.png" "$(scaled 504)" "$(scaled 200)")"

if [ "$dpi" != 96 ]; then
    # Its weights drawn at that scale: the picture's white, and both colours.
    for colour in "#0072B2" "#D55E00"; do
        count=$(convert "$work/inside.png" -crop "$(scaled 500)x$(scaled 396)+0+0" +repage -fuzz 3% -fill black \
                        -opaque "$colour" -fill white +opaque black -negate -format "%[fx:round(mean * w * h)]" info:)
        [ "$count" -gt 200 ] && echo "ok: weights drawn in $colour ($count pixels)" \
            || fail "no weights drawn in $colour ($count pixels)"
    done
    on_main
    close_window "$close_request"
    check "exit status after the close request" 0 "$EXIT_STATUS"
    finish
    exit
fi

# At most one: Ctrl+I on the main window brings the open one back.
on_main
press ctrl+i
deadline=$((SECONDS + SETTLE_SECONDS))
until [ "$(xdotool getwindowfocus)" == "$COMPANION_WINDOW" ] || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
check "Ctrl+I again gave the open one the keyboard" "$COMPANION_WINDOW" "$(xdotool getwindowfocus)"
check "inside the network windows after Ctrl+I again" 1 "$(companion_windows)"
press Escape
await_companion_windows 0 "Escape closed it"

on_main
shows "$work/main_after.png" 0 0 "$SCREEN_WIDTH" "$SCREEN_HEIGHT" "$main_before" \
    || fail "the main window differs after inside the network opened and closed"

# The context menu's second item, after "Learning curve".
press shift+F10
press Down
press Down
press Return
await_companion_windows 1 "Shift+F10 and its second item opened it"
check "learning curve windows then" 0 "$(xdotool search --all --onlyvisible --name "^$title: learning curve\$" 2>/dev/null | wc -l)"

# Segment a lit on the main window (End, its focus still there, once the
# window has the keyboard back: the outline round segment a shows it): input
# a's neuron turns the red of a lit segment.
on_main
check "segment a's outline back on the main window" "0 0 128" "$(settled_pixel "$work/main_focus.png" 91 43 "0 0 128")"
press End
on_companion
check "input a after End lit segment a" "255 0 0" "$(settled_pixel "$work/lit.png" "${INPUT_A[@]}" "255 0 0")"

# Pointing at hidden neuron 3, at (250, 156), picks it: the dark blue square
# round it, 19 px from its centre, and its numbers beside the picture.
xdotool mousemove --sync $((WINDOW_X + 240)) $((WINDOW_Y + 150)) mousemove --sync $((WINDOW_X + 250)) $((WINDOW_Y + 156))
check "hidden neuron 3 picked by pointing at it" "0 0 128" "$(settled_pixel "$work/pointed.png" 250 138 "0 0 128")"
xdotool mousemove --sync $((WINDOW_X + 504)) $((WINDOW_Y + 200))

# Nothing is painted while nothing changes (the main window's editor has a
# blinking caret; this window has nothing that moves): one of three spans of
# 3 s without a paint will do, where anything that paints by itself paints in all.
for span in 1 2 3; do
    paints=$("$WINDOW_DRIVER_HOME/x_screen.py" paints "$COMPANION_WINDOW" 3)
    [ "$paints" -eq 0 ] && break
done
check "paints of the window in 3 s of nothing" 0 "$paints"

# It closes with the program.
on_main
close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"
check "inside the network windows once the program ended" 0 "$(companion_windows)"

finish
