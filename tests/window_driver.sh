# Drives a real program window under X with xdotool and ImageMagick: sourced by
# the end-to-end tests and the screenshot script. Coordinates are in the
# window's content, as the program lays itself out.

# start_program BINARY TITLE: starts it, sets PROGRAM_PID and WINDOW, and
# WINDOW_X, WINDOW_Y, WINDOW_WIDTH, WINDOW_HEIGHT once the window is mapped.
start_program()
{
    local binary=$1 title=$2
    "$binary" &
    PROGRAM_PID=$!
    WINDOW=$(timeout 15 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n 1)

    if [ -z "$WINDOW" ]; then
        echo "no window titled $title appeared" >&2
        return 1
    fi

    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
    WINDOW_X=$X WINDOW_Y=$Y WINDOW_WIDTH=$WIDTH WINDOW_HEIGHT=$HEIGHT
    sleep 0.3 # the first paint
}

# click X Y
click()
{
    xdotool mousemove --sync $((WINDOW_X + $1)) $((WINDOW_Y + $2)) click 1
    sleep 0.2
}

# drag FROM_X FROM_Y TO_X TO_Y
drag()
{
    xdotool mousemove --sync $((WINDOW_X + $1)) $((WINDOW_Y + $2)) mousedown 1
    sleep 0.1
    xdotool mousemove --sync $((WINDOW_X + ($1 + $3) / 2)) $((WINDOW_Y + ($2 + $4) / 2))
    sleep 0.1
    xdotool mousemove --sync $((WINDOW_X + $3)) $((WINDOW_Y + $4)) mouseup 1
    sleep 0.3
}

# type_into X Y TEXT: clicks a text field, selects all it holds and types TEXT.
type_into()
{
    click "$1" "$2"
    xdotool key --window "$WINDOW" ctrl+a
    xdotool type --delay 20 "$3"
    sleep 0.1
}

# screenshot FILE: the window's content as PNG.
screenshot()
{
    import -window "$WINDOW" "$1"
}

# pixel FILE X Y: prints the pixel as "R G B".
pixel()
{
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 \
        | sed -E 's/.*#([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2}).*/\1 \2 \3/' \
        | { read -r r g b; echo "$((16#$r)) $((16#$g)) $((16#$b))"; }
}

# region FILE X Y W H: prints a checksum of a rectangle of the picture.
region()
{
    convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 rgb:- | md5sum | cut -d ' ' -f 1
}

# close_window CLOSE_REQUEST [SECONDS]: sends the close request and waits up to
# SECONDS (5 by default) for the program to end; sets EXIT_STATUS to its exit
# status, or "hung". (Not in a subshell: only the shell that started the program
# can wait for it.)
close_window()
{
    "$1" "$WINDOW"

    for _ in $(seq 1 $((${2:-5} * 10))); do
        if ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
            wait "$PROGRAM_PID"
            EXIT_STATUS=$?
            return
        fi
        sleep 0.1
    done

    kill "$PROGRAM_PID" 2>/dev/null
    EXIT_STATUS=hung
}
