#!/usr/bin/env bash
# A real program at the scale the desktop asks for, each way a desktop asks:
# the window opens at its designed size times the scale, centred; segment b's
# rectangle, at its scaled place, turns red after a drag of its slider at its
# scaled place; "Reset" is drawn as tall as the font makes it at that scale,
# and "Train some more" stands on one line. Where a desktop sets a scale that
# JUCE follows itself (XSETTINGS with a work area, as GNOME does) together with
# Xft.dpi, the scale is applied once, not twice; where Xft.dpi and GDK_SCALE
# are both set, Xft.dpi counts. And a scale changed while the program runs,
# larger or smaller, as Xft.dpi or through XSETTINGS (also from a settings
# manager started anew), resizes its window, where it stands, and is applied
# once there too.
#
# Usage: desktop_scale.sh BINARY TITLE CLOSE_REQUEST
set -u

here=$(dirname "$0")

# The cases: name, screen, scale expected, and how the desktop says it
# (xrdb:DPI for Xft.dpi in the X resources, env:NAME=VALUE for the program's
# environment, xsettings:N for an XSETTINGS manager publishing
# Gdk/WindowScalingFactor N with the root window's _NET_WORKAREA set;
# live:xrdb:DPI or live:xsettings:N for a new Xft.dpi or XSETTINGS scale once
# the window shows, live:restart:N for the XSETTINGS manager ended and started
# again with scale N, live:stopped-restart:N for the same while the program is
# stopped, as a busy machine can leave it no turn between the two; several
# live changes are made one after the other).
CASES=(
    "plain         1920x1080x24  1     -"
    "xft-96        3840x2160x24  1     xrdb:96"
    "xft-120       3840x2160x24  1.25  xrdb:120"
    "xft-144       3840x2160x24  1.5   xrdb:144"
    "xft-192       3840x2160x24  2     xrdb:192"
    "gdk-scale-2   3840x2160x24  2     env:GDK_SCALE=2"
    "xft-96-gdk-2  3840x2160x24  1     xrdb:96 env:GDK_SCALE=2"
    "gnome-200     3840x2160x24  2     xsettings:2 xrdb:192"
    "xft-live      3840x2160x24  1.25  xrdb:120 live:xrdb:192"
    "xft-shrink    3840x2160x24  2     xrdb:192 live:xrdb:120"
    "xsettings-live 3840x2160x24 1     xsettings:1 live:xsettings:2"
    "gnome-live    3840x2160x24  1     xsettings:1 xrdb:96 live:xrdb:192 live:xsettings:2"
    "gnome-shrink  3840x2160x24  2     xsettings:2 xrdb:192 live:xsettings:1 live:xrdb:96"
    "xsettings-restart 3840x2160x24 1  xsettings:1 live:restart:2"
    "restart-shrink 3840x2160x24 2     xsettings:2 live:restart:1"
    "stopped-restart 3840x2160x24 1    xsettings:1 live:stopped-restart:2"
    "stopped-restart-shrink 3840x2160x24 2 xsettings:2 live:stopped-restart:1"
)

# The cases on one screen share an X server (starting one for a 4K screen is a
# good part of a case's work on a busy machine); each case starts from a desktop
# that says nothing, as a fresh server's does, in a process of its own.
if [ "${1:-}" != --case ]; then
    source "$here/window_driver.sh"
    failed=()
    screens=$(printf '%s\n' "${CASES[@]}" | awk '!seen[$2]++ { print $2 }')
    for screen in $screens; do
        start_xvfb "$screen" || { failed+=("(no X server for $screen)"); continue; }
        export DISPLAY=$XVFB_DISPLAY
        know_window_manager_atoms
        IFS=x read -r width height _ <<<"$screen"

        for row in "${CASES[@]}"; do
            read -r name case_screen _ <<<"$row"
            [ "$case_screen" == "$screen" ] || continue
            echo "--- $name"

            # The last case's settings manager has gone with its selection.
            deadline=$((SECONDS + SETTLE_SECONDS))
            until [ "$("$here/x_screen.py" owner _XSETTINGS_S0)" == 0x0 ] || [ $SECONDS -ge $deadline ]; do
                sleep 0.1
            done
            xprop -root -remove RESOURCE_MANAGER 2>/dev/null
            xprop -root -remove _NET_WORKAREA 2>/dev/null
            xdotool mousemove $((width / 2)) $((height / 2))

            "$0" --case "$row" "$@" || failed+=("$name")
        done

        kill "$XVFB_PID"
        wait "$XVFB_PID"
    done
    echo "cases failed: ${#failed[@]} ${failed[*]}"
    [ ${#failed[@]} -eq 0 ]
    exit
fi

read -r name screen scale mechanisms <<<"$2"
binary=$3 title=$4 close_request=$5
source "$here/window_driver.sh"
work=$(mktemp -d)
# end_started: whatever this case started ends with it, before the next case
# begins (killed outright if it has not ended after SETTLE_SECONDS).
end_started()
{
    local pid
    for pid in ${PROGRAM_PID:-} ${SETTINGS_PID:-}; do
        kill "$pid" 2>/dev/null
        for _ in $(seq $((SETTLE_SECONDS * 10))); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
}
trap 'end_started; rm -rf "$work"' EXIT
layout "$title" || exit 2

IFS=x read -r screen_width screen_height _ <<<"$screen"

# scaled N [SCALE]: N logical pixels at the scale, rounded to the nearest
# whole pixel with ties to even, as JUCE rounds.
scaled() { awk -v n="$1" -v s="${2:-$scale}" 'BEGIN { printf "%.0f\n", n * s }'; }

# settings_conf N: xsettingsd's settings as GNOME sets them for a scale of N:
# the scale, and fonts at 96 dpi times the scale.
settings_conf()
{
    printf 'Gdk/WindowScalingFactor %s\nXft/DPI %s\n' "$1" $((96 * $1 * 1024)) >"$work/xsettingsd.conf"
}

# start_settings_manager N: xsettingsd, publishing scale N, once it owns the
# settings selection, with the work area that GNOME sets.
start_settings_manager()
{
    local deadline=$((SECONDS + SETTLE_SECONDS))
    settings_conf "$1"
    : >"$work/xsettingsd.log"
    xsettingsd -c "$work/xsettingsd.conf" 2>"$work/xsettingsd.log" &
    SETTINGS_PID=$!
    # It says so once it owns the settings selection.
    until grep -q 'Created window' "$work/xsettingsd.log" || [ $SECONDS -ge $deadline ]; do
        sleep 0.1
    done
    grep -q 'Created window' "$work/xsettingsd.log" || { fail "xsettingsd did not start: $(cat "$work/xsettingsd.log")"; finish; exit; }
    xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, $screen_width, $screen_height"
}

live=()
for mechanism in $mechanisms; do
    case "$mechanism" in
        -) ;;
        xrdb:*) echo "Xft.dpi: ${mechanism#xrdb:}" | xrdb -nocpp -merge ;;
        env:*) export "${mechanism#env:}" ;;
        live:*) live+=("${mechanism#live:}") ;;
        xsettings:*) start_settings_manager "${mechanism#xsettings:}" ;;
        *) echo "unknown mechanism $mechanism" >&2; exit 2 ;;
    esac
done

start_program "$binary" "$title" || exit 1

# window_at SCALE: the window's size at SCALE, and centred on the screen
# (JUCE centres in logical pixels, so within a pixel at the scale).
window_at()
{
    local width height
    width=$(scaled "$SCREEN_WIDTH" "$1") height=$(scaled "$SCREEN_HEIGHT" "$1")
    check "$name: window size at scale $1" "${width}x${height}" "${WINDOW_WIDTH}x${WINDOW_HEIGHT}"
    awk -v x="$WINDOW_X" -v y="$WINDOW_Y" -v w="$width" -v h="$height" -v sw="$screen_width" -v sh="$screen_height" -v s="$1" \
        'BEGIN { dx = x - (sw - w) / 2; dy = y - (sh - h) / 2; exit !(dx * dx <= (s + 1) ^ 2 && dy * dy <= (s + 1) ^ 2) }' \
        && echo "ok: $name: centred at $WINDOW_X,$WINDOW_Y" \
        || fail "$name: window at $WINDOW_X,$WINDOW_Y is not centred for ${width}x${height} on ${screen_width}x${screen_height}"
}

window_at "$scale"

# "Reset" and "Train some more" are 15 logical pixels high texts (the button
# font, 0.6 of the 25-pixel button, at most 16). In Liberation Sans the
# ascender and descender span 2288 of a 2048-unit em, and a capital 1409: the
# "R" of "Reset" is 15 * 1409 / 2288 = 9.24 logical pixels tall. A text on
# two lines would span more than the 15 of one.
# text_lines WHAT X Y: the button at (X, Y), 90 x 25, inset by 3 logical pixels
# so its outline is left out; checks the text's height and that it is one line.
text_lines()
{
    local what=$1 file=$2 first last gaps height
    TEXT_HEIGHT=0
    read -r first last gaps <<<"$(dark_rows "$file" "$(scaled $(($3 + 3)))" "$(scaled $(($4 + 3)))" "$(scaled 84)" "$(scaled 19)")"
    if [ "$first" == none ]; then
        fail "$name: no text drawn on \"$what\""
        return
    fi
    height=$((last - first + 1))
    TEXT_HEIGHT=$height
    awk -v h="$height" -v top="$(scaled 15)" 'BEGIN { exit !(h < top) }' \
        && [ "$gaps" -eq 0 ] \
        && echo "ok: $name: \"$what\" on one line, $height px high" \
        || fail "$name: \"$what\" is not one line: its dark rows span $height px with $gaps empty rows"
}

# sharpness FILE X Y W H: how many of the rectangle's pixels are edge grey
# (40 to 200 of 255) for each one darker than mid grey.
sharpness()
{
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -depth 8 txt:- \
        | awk -F '[()]' 'NR > 1 { v = $2 + 0; if (v < 128) dark++; if (v >= 40 && v <= 200) edge++ }
                         END { printf "%.2f\n", dark ? edge / dark : 99 }'
}

# photograph_texts FILE SCALE: "Reset" is 9.24 logical pixels tall, within a
# pixel, and both button texts are one line. From scale 2, "Reset" is drawn at
# the screen's resolution: text drawn sharp has an edge about one device pixel
# wide, so its edge pixels grow with the scale and its inner ones with the
# square of it; at 1x "Reset" has 1.2 edge pixels for each dark one, at 2x
# about 0.6, and a 1x picture enlarged keeps 1.2 or more (blurred, 1.8).
photograph_texts()
{
    text_lines "Train some more" "$1" 380 60
    text_lines "Reset" "$1" 290 $((RESET_Y - 12))
    awk -v h="$TEXT_HEIGHT" -v want="$(awk -v s="$2" 'BEGIN { print 15 * 1409 / 2288 * s }')" \
        'BEGIN { d = h - want; exit !(d * d <= 1.0) }' \
        && echo "ok: $name: \"Reset\" is $TEXT_HEIGHT px high at scale $2" \
        || fail "$name: \"Reset\" is $TEXT_HEIGHT px high, expected $(awk -v s="$2" 'BEGIN { printf "%.2f", 15 * 1409 / 2288 * s }') within a pixel at scale $2"

    if awk -v s="$2" 'BEGIN { exit !(s >= 2) }'; then
        local ratio
        ratio=$(sharpness "$1" "$(scaled 293 "$2")" "$(scaled $((RESET_Y - 9)) "$2")" "$(scaled 84 "$2")" "$(scaled 19 "$2")")
        awk -v r="$ratio" 'BEGIN { exit !(r < 1.0) }' \
            && echo "ok: $name: \"Reset\" drawn sharp at scale $2 ($ratio edge pixels per dark one)" \
            || fail "$name: \"Reset\" is not drawn at the screen's resolution: $ratio edge pixels per dark one at scale $2"
    fi
}

screenshot "$work/start.png"
start_scale=$scale
photograph_texts "$work/start.png" "$scale"

# Segment b's rectangle is 192, 70, 25 x 100; its slider, beside it, is pulled
# from its foot to the top.
check "$name: segment b unlit at start" "230 230 230" "$(pixel "$work/start.png" "$(scaled 204)" "$(scaled 120)")"
drag "$(scaled 207)" "$(scaled 150)" "$(scaled 207)" "$(scaled 40)"
check "$name: segment b lit at its scaled place after the drag" "255 0 0" \
    "$(settled_pixel "$work/dragged.png" "$(scaled 204)" "$(scaled 120)" "255 0 0")"

if [ ${#live[@]} -gt 0 ]; then
    # The desktop changes the scale: the window takes it where it stands. JUCE
    # measures a window anew for a new XSETTINGS scale only once it moves, so
    # there the test moves it, as a person would, and it takes the scale where
    # it has been put.
    # await_scale SCALE [move]: waits for the window's size at SCALE; with
    # "move", it is moved by (40, 30) and, every two seconds until it takes
    # the scale, by a pixel more or less, as a person would move it again:
    # the first move can reach the program before the new settings do. Sets
    # X, Y, WIDTH and HEIGHT, want to the size awaited, and places to where
    # the window has stood meanwhile ("X,Y ..."): a program that resizes its
    # window at once can do so before or after a move reaches the X server,
    # and the window stays where the later of the two put it.
    await_scale()
    {
        local origin_x=$left origin_y=$top tick=0 deadline=$((SECONDS + SETTLE_SECONDS))
        places="$left,$top"
        want="$(scaled "$SCREEN_WIDTH" "$1")x$(scaled "$SCREEN_HEIGHT" "$1")"
        while :; do
            if [ -n "${2:-}" ] && [ $((tick % 10)) -eq 0 ]; then
                left=$((origin_x + 40 + tick / 10 % 2)) top=$((origin_y + 30))
                xdotool windowmove "$WINDOW" "$left" "$top"
                places+=" $left,$top"
            fi
            eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
            [ "${WIDTH}x${HEIGHT}" == "$want" ] || [ $SECONDS -ge $deadline ] && break
            sleep 0.2
            tick=$((tick + 1))
        done
    }

    left=$WINDOW_X top=$WINDOW_Y moved=
    for change in "${live[@]}"; do
        case "$change" in
            xrdb:*)
                new_scale=$(awk -v d="${change#xrdb:}" 'BEGIN { print d / 96 }')
                echo "Xft.dpi: ${change#xrdb:}" | xrdb -nocpp -merge
                # A change that the window takes at once is taken before
                # the next comes: the next then meets the scale it set.
                if [ "$change" != "${live[-1]}" ]; then
                    await_scale "$new_scale"
                    check "$name: window size after $change" "$want" "${WIDTH}x${HEIGHT}"
                fi ;;
            xsettings:*)
                new_scale=${change#xsettings:} moved=yes
                settings_conf "$new_scale"
                kill -HUP "$SETTINGS_PID" ;;
            restart:* | stopped-restart:*)
                new_scale=${change#*:} moved=yes
                [ "${change%%:*}" == stopped-restart ] && kill -STOP "$PROGRAM_PID"
                kill "$SETTINGS_PID"
                wait "$SETTINGS_PID"
                start_settings_manager "$new_scale"
                kill -CONT "$PROGRAM_PID" ;;
        esac
    done
    await_scale "$new_scale" $moved
    check "$name: window size after ${live[*]}" "$want" "${WIDTH}x${HEIGHT}"
    # Within one of the window's own pixels at its new scale (and never less
    # than one of the screen's): JUCE keeps a window's place in those, so at
    # scale 2 it stands on an even pixel, rounded either way.
    awk -v a="$X,$Y" -v places="$places" -v s="$new_scale" 'BEGIN { split(a, p, ","); n = split(places, each, " "); r = s > 1 ? s : 1
                                                   for (i = 1; i <= n; i++) { split(each[i], q, ","); if ((p[1] - q[1]) ^ 2 <= r * r && (p[2] - q[2]) ^ 2 <= r * r) exit 0 }
                                                   exit 1 }' \
        && echo "ok: $name: the window kept its top left corner ($X,$Y)" \
        || fail "$name: the window moved from where it stood ($places) to $X,$Y"
    WINDOW_WIDTH=$WIDTH WINDOW_HEIGHT=$HEIGHT
    scale=$new_scale

    # Repainted whole at the new scale: the lit segment at its new place and
    # the texts at their new size.
    check "$name: segment b lit at its new place" "255 0 0" \
        "$(settled_pixel "$work/live.png" "$(scaled 204)" "$(scaled 120)" "255 0 0")"
    # A window that was moved partly off the screen and back is repainted
    # where it had been hidden: its right-hand corners, plain background far
    # from the segments, show the window's colour again before the texts are
    # read.
    background=$(pixel "$work/start.png" "$(scaled 480 "$start_scale")" "$(scaled 20 "$start_scale")")
    for corner_y in 20 330; do
        check "$name: window background at its right-hand corner ($corner_y) once repainted" "$background" \
            "$(settled_pixel "$work/live.png" "$(scaled 480)" "$(scaled $corner_y)" "$background")"
    done
    photograph_texts "$work/live.png" "$scale"
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
    check "$name: window size once repainted" "$want" "${WIDTH}x${HEIGHT}"
fi

close_window "$close_request"
check "$name: exit status after the close request" 0 "$EXIT_STATUS"

finish
