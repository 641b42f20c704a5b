# Drives a real program window under X with xdotool and ImageMagick: sourced by
# the end-to-end tests and the screenshot script. Coordinates are in the
# window's content, as the program lays itself out.

# Where the controls that every program shares sit.
EDITOR_X=425 EDITOR_Y=42 TRAIN_X=425 TRAIN_Y=72
ERROR_LABEL=(380 90 90 25) TOTAL_LABEL=(380 120 90 25)

# layout TITLE: sets SCREEN_WIDTH, SCREEN_HEIGHT and the centre of "Reset",
# RESET_X and RESET_Y, from the program's profile.
layout()
{
    RESET_X=335
    case "$1" in
        Glimt_7to10) SCREEN_WIDTH=500 SCREEN_HEIGHT=430 RESET_Y=402 ;;
        Glimt_7to7)  SCREEN_WIDTH=750 SCREEN_HEIGHT=350 RESET_Y=162 ;;
        Glimt_7to1)  SCREEN_WIDTH=500 SCREEN_HEIGHT=350 RESET_Y=222 ;;
        *) echo "unknown program $1" >&2; return 2 ;;
    esac
}

# A test script's verdicts: check and fail count what went wrong, finish says
# how much and gives the script's exit status.
failures=0

check() # check WHAT EXPECTED ACTUAL
{
    if [ "$2" == "$3" ]; then
        echo "ok: $1"
    else
        fail "$1: expected '$2', got '$3'"
    fi
}

fail() # fail WHAT
{
    echo "FAILED: $1"
    failures=$((failures + 1))
}

finish()
{
    echo "$failures failed"
    [ "$failures" -eq 0 ]
}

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

# settled_pixel FILE X Y EXPECTED: takes screenshots until the pixel is
# EXPECTED ("R G B"), for up to 5 s, and prints the last value seen.
settled_pixel()
{
    local now
    for _ in $(seq 1 25); do
        screenshot "$1"
        now=$(pixel "$1" "$2" "$3")
        [ "$now" == "$4" ] && break
        sleep 0.2
    done
    echo "$now"
}

# changes FILE X Y W H BEFORE: whether that rectangle of the window stops
# matching the checksum BEFORE within 5 s; shows FILE X Y W H EXPECTED: whether
# it comes to match EXPECTED within 5 s. A slow build may take a while to train
# and repaint. FILE holds the last screenshot.
changes()   { await_region "$@" differ; }
shows()     { await_region "$@" match; }

await_region()
{
    local file=$1 checksum=$6 want=$7 now
    for _ in $(seq 1 25); do
        screenshot "$file"
        now=$(region "$file" "$2" "$3" "$4" "$5")
        if [ "$want" == match ]; then
            [ "$now" == "$checksum" ] && return 0
        else
            [ "$now" != "$checksum" ] && return 0
        fi
        sleep 0.2
    done
    return 1
}

# close_window CLOSE_REQUEST [SECONDS]: sends the close request and waits up to
# SECONDS (20 by default: a sanitizer build's exit checks take a while on a busy
# machine) for the program to end; sets EXIT_STATUS to its exit
# status, or "hung". (Not in a subshell: only the shell that started the program
# can wait for it.)
close_window()
{
    "$1" "$WINDOW"

    for _ in $(seq 1 $((${2:-20} * 10))); do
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
