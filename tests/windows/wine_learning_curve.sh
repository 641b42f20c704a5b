#!/usr/bin/env bash
# The learning curve of a Windows program under Wine, on the display that
# with_display.sh gives it: the context menu (a right click) and its item open
# it, Escape closes it; during a long training, Ctrl+L opens its window with the
# main window's title and the suffix, at the view's size, the plot white
# inside its axes with the curve drawn in red, and the axis titled "Epochs"
# (read by OCR, as Wine draws with fonts of its own), growing while a long
# training runs; Escape closes it, and the program ends cleanly, in the
# middle of the run.
#
# Usage: wine_learning_curve.sh PREFIX_TEMPLATE PROGRAM.exe TITLE CLOSE_REQUEST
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
CURVE="$title: learning curve"

start_program "$launcher" "$title" || exit 1
MAIN=$WINDOW

# A right click on the screen's background opens the context menu; once it
# shows, Down and Return take its item.
open_context_menu
press Down
press Return
if [ -n "$(titled_window "$CURVE")" ]; then
    echo "ok: a right click and the menu's item opened it"
    press Escape
    closed_window "$CURVE" Escape
else
    fail "a right click and the menu's item opened no window titled $CURVE"
fi

# The focus starts on segment a; seven Tabs on, the editor's count is
# selected: a count that would train for an hour, and Return.
press Tab 7
screenshot "$work/before.png"
total=$(region "$work/before.png" "${TOTAL_LABEL[@]}")
xdotool type --delay 50 999999999
press Return
changes "$work/training.png" "${TOTAL_LABEL[@]}" "$total" || fail "the long training did not start"

curve=$(with_ctrl_held l "$CURVE")
[ -n "$curve" ] || fail "Ctrl+L opened no window titled $CURVE"

if [ -n "$curve" ]; then
    eval "$(xdotool getwindowgeometry --shell "$curve")"
    check "its size" "636x420" "${WIDTH}x${HEIGHT}"
    WINDOW=$curve

    # Once it has painted: the plot's white inside the axes, low at the left,
    # where no curve goes (few epochs, and an error below the lowest decade
    # but one) and no decade's line lies at any number of decades.
    settled_pixel "$work/curve.png" 70 366 "255 255 255" >/dev/null
    check "the plot's white inside its axes" "255 255 255" "$(pixel "$work/curve.png" 70 366)"
    red=$(convert "$work/curve.png" -crop 338x338+64+34 +repage -fuzz 3% -fill black -opaque "#C80000" \
                  -fill white +opaque black -negate -format "%[fx:round(mean * w * h)]" info:)
    [ "$red" -gt 200 ] && echo "ok: the curve drawn in red ($red pixels)" || fail "the curve is not drawn in red ($red pixels)"
    check "the epochs' axis title" "Epochs" "$(text_in "$work/curve.png" 200 398 80 20)"

    # It grows while the run goes on.
    plot=$(region "$work/curve.png" 62 34 342 340)
    changes "$work/curve.png" 62 34 342 340 "$plot" || fail "the curve did not grow during the long training"
    plot=$(region "$work/curve.png" 62 34 342 340)
    changes "$work/curve.png" 62 34 342 340 "$plot" && echo "ok: the curve grows during the long training" \
        || fail "the curve did not go on growing"

    press Escape
    closed_window "$CURVE" Escape
fi

WINDOW=$MAIN
close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"

finish
