#!/usr/bin/env bash
# Inside the network, in a Windows program under Wine, on the display that
# with_display.sh gives it: the context menu's second item (after a right
# click) opens it, and its weights move while the main window trains for an
# hour; a click and Escape close it. Ctrl+I during the run opens it again,
# with the main window's title and the suffix, at the view's size, the
# weights drawn in the positive blue and the negative orange, and its table
# filled at once (its caption and first neuron read by OCR, as Wine draws with
# fonts of its own); Escape closes it, and the program ends cleanly, in the
# middle of the run.
#
# Usage: wine_inside_network.sh PREFIX_TEMPLATE PROGRAM.exe TITLE CLOSE_REQUEST
set -u

template=$1 program=$2 title=$3 close_request=$4
tests=$(dirname "$0")/..
source "$tests/window_driver.sh"
source "$(dirname "$0")/wine.sh"
use_wine_prefix "$template" || exit 1
trap 'kill "${PROGRAM_PID:-}" 2>/dev/null; end_wine' EXIT

layout "$title" || exit 2
launcher=$(wine_launcher "$title" "$program")
work=$WINE_WORK
INSIDE="$title: inside the network"

start_program "$launcher" "$title" || exit 1
MAIN=$WINDOW MAIN_X=$WINDOW_X MAIN_Y=$WINDOW_Y

# to_window ID: the window that screenshots, clicks and keys go to from now on.
to_window()
{
    WINDOW=$1
    if [ "$1" == "$MAIN" ]; then
        WINDOW_X=$MAIN_X WINDOW_Y=$MAIN_Y
    else
        eval "$(xdotool getwindowgeometry --shell "$1")"
        WINDOW_X=$X WINDOW_Y=$Y
    fi
}

# pixels_of FILE COLOUR: how many pixels of the picture (the view's top left
# 500 x 396) are of COLOUR, give or take 3 %.
pixels_of()
{
    convert "$1" -crop 500x396+0+0 +repage -fuzz 3% -fill black -opaque "$2" \
        -fill white +opaque black -negate -format "%[fx:round(mean * w * h)]" info:
}

# The menu's second item, after "Learning curve", opens it, once painted (the
# picture's white at its bottom left, where nothing is drawn).
open_context_menu
press Down 2
press Return
inside=$(titled_window "$INSIDE")
[ -n "$inside" ] && echo "ok: a right click and the menu's second item opened it" \
    || { fail "a right click and the menu's second item opened no window titled $INSIDE"; finish; exit; }
to_window "$inside"
check "the picture's white" "255 255 255" "$(settled_pixel "$work/inside.png" 4 390 "255 255 255")"
picture=$(region "$work/inside.png" 0 0 500 396)

# It stays open while the main window trains for an hour, and the weights
# move as the run goes on. The view, wider than the screen leaves beside the
# main window, lies over the main window's right part: a click on the main
# window's top left corner gives it the keyboard back, with the focus on
# segment a, where it was; seven Tabs on, the editor's count is selected, and
# a count that would train for an hour is typed.
to_window "$MAIN"
click 5 5
screenshot "$work/before.png"
total=$(region "$work/before.png" "${TOTAL_LABEL[@]}")
press Tab 7
xdotool type --delay 50 999999999
press Return
changes "$work/training.png" "${TOTAL_LABEL[@]}" "$total" || fail "the long training did not start"
to_window "$inside"
changes "$work/inside.png" 0 0 500 396 "$picture" && echo "ok: the weights move during the long training" \
    || fail "the picture did not change during the long training"

# A click on its legend gives it the keyboard, and Escape closes it.
click 650 60
press Escape
closed_window "$INSIDE" Escape

# Ctrl+I during the run opens it again, at its size, with both weights'
# colours, and its table filled at once: its caption and first row's neuron.
to_window "$MAIN"
click 5 5
inside=$(with_ctrl_held i "$INSIDE")
[ -n "$inside" ] || fail "Ctrl+I opened no window titled $INSIDE"

if [ -n "$inside" ]; then
    eval "$(xdotool getwindowgeometry --shell "$inside")"
    check "its size" "800x600" "${WIDTH}x${HEIGHT}"
    to_window "$inside"
    settled_pixel "$work/inside.png" 4 390 "255 255 255" >/dev/null
    blue=$(pixels_of "$work/inside.png" "#0072B2")
    orange=$(pixels_of "$work/inside.png" "#D55E00")
    [ "$blue" -gt 200 ] && echo "ok: positive weights drawn in blue ($blue pixels)" \
        || fail "no positive weights drawn in blue ($blue pixels)"
    [ "$orange" -gt 200 ] && echo "ok: negative weights drawn in orange ($orange pixels)" \
        || fail "no negative weights drawn in orange ($orange pixels)"
    check "the table's caption" "Hidden neurons" "$(text_in "$work/inside.png" 8 398 110 22)"
    check "the table's first neuron" "Hidden neuron 1" "$(text_in "$work/inside.png" 10 442 116 22)"

    press Escape
    closed_window "$INSIDE" Escape
fi

to_window "$MAIN"
close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"

finish
