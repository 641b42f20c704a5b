# Drives a real program window under X with xdotool and ImageMagick: sourced by
# the end-to-end tests and the screenshot script. Coordinates are in the
# window's content, as the program lays itself out.

# Where this file and the tools beside it are.
WINDOW_DRIVER_HOME=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# How long a check waits for the screen to show what it expects: a sanitizer
# build on a loaded machine can take many seconds to work through a hundred key
# presses. A check that passes returns at once.
SETTLE_SECONDS=30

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

# start_xvfb SCREEN [XVFB_OPTION...]: starts an X server of its own with a
# screen such as 1280x1024x24, on a display number that it picks itself (so
# that parallel tests never race for one), kept from resetting between clients;
# sets XVFB_PID and XVFB_DISPLAY (":N"), or says why not and fails. Xvfb that
# finds a number's socket taken (by a server whose lock file it cannot see, or
# one started at the same moment) ends, "server already running", instead of
# trying the next number (seen with two tests started at once): it then tries
# numbers of the test's own choosing, at random.
start_xvfb()
{
    local try display=()
    for try in 1 2 3 4 5 6; do
        start_xvfb_once "${display[@]}" "$@" && return 0
        [[ "$XVFB_SAID" == *"already running"* || "$XVFB_SAID" == *"already active"* ]] || break
        display=(":$((200 + RANDOM % 800))")
    done
    echo "Xvfb gave no display number; it said: $(tail -n 3 <<<"$XVFB_SAID")" >&2
    return 1
}

# start_xvfb_once [:N] SCREEN [XVFB_OPTION...]
start_xvfb_once()
{
    local display=() number_file log deadline=$((SECONDS + SETTLE_SECONDS))
    [[ "$1" == :* ]] && { display=("$1"); shift; }
    number_file=$(mktemp) log=$(mktemp)
    Xvfb "${display[@]}" -displayfd 3 -screen 0 "$1" "${@:2}" -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>"$log" &
    XVFB_PID=$!

    # A busy machine can take seconds to start a server with a large screen.
    while [ ! -s "$number_file" ] && [ $SECONDS -lt $deadline ]; do
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done

    XVFB_DISPLAY=":$(head -n 1 "$number_file")"
    rm -f "$number_file"

    if [ "$XVFB_DISPLAY" == ":" ]; then
        XVFB_SAID=$(cat "$log")
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}

# know_window_manager_atoms: a bare X server knows none of a window manager's
# atoms, and JUCE only uses atoms that exist: without these its windows on
# $DISPLAY would take no close request.
know_window_manager_atoms()
{
    local atom
    for atom in WM_PROTOCOLS WM_DELETE_WINDOW WM_TAKE_FOCUS _NET_WM_PING WM_CHANGE_STATE WM_STATE _NET_WM_PID _NET_WM_NAME; do
        xprop -root -f _GLIMT_KNOWN_ATOM 32a -set _GLIMT_KNOWN_ATOM "$atom"
    done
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

# german_locale FOLDER: makes de_DE.UTF-8 in FOLDER, for LOCPATH to name, so
# that a test has a German session whatever locales the machine has; says
# why on standard error and returns 1 where it cannot.
german_locale()
{
    local said
    mkdir -p "$1"
    localedef -i de_DE -f UTF-8 "$1/de_DE.UTF-8" >/dev/null 2>&1
    said=$(LOCPATH=$1 LC_ALL=de_DE.UTF-8 locale -k decimal_point 2>&1)
    if [ "$said" != 'decimal_point=","' ]; then
        echo "the German locale could not be made (localedef, with Debian's locales package): $said" >&2
        return 1
    fi
}

# po_translation PO MESSAGE: MESSAGE as the .po file PO translates it
# (neither fuzzy nor obsolete), or nothing.
po_translation()
{
    msgattrib --translated --no-fuzzy --no-obsolete --no-wrap "$1" \
        | awk -v message="msgid \"$2\"" '$0 == message { found = 1; next }
                                         found { sub (/^msgstr "/, ""); sub (/"$/, ""); gsub (/\\"/, "\""); print; exit }'
}

# start_program BINARY TITLE: starts it, sets PROGRAM_PID and, once its window
# is mapped, WINDOW, WINDOW_X, WINDOW_Y, WINDOW_WIDTH and WINDOW_HEIGHT.
start_program()
{
    "$1" &
    PROGRAM_PID=$!
    find_window "$2" --pid "$PROGRAM_PID"
}

# find_window TITLE [SEARCH_OPTION...]: the visible window titled TITLE, with
# its geometry, as start_program sets them, once it shows its first paint. A
# window found as it is mapped can still be replaced while a slow (sanitizer)
# build starts up, so it looks again until the window it found answers.
find_window()
{
    local title=$1 geometry
    shift

    for _ in $(seq 1 10); do
        WINDOW=$(timeout 15 xdotool search --all --sync --onlyvisible "$@" --name "^${title}\$" 2>/dev/null | head -n 1)

        if [ -n "$WINDOW" ] && geometry=$(xdotool getwindowgeometry --shell "$WINDOW" 2>/dev/null); then
            eval "$geometry"
            WINDOW_X=$X WINDOW_Y=$Y WINDOW_WIDTH=$WIDTH WINDOW_HEIGHT=$HEIGHT
            painted && return 0
            echo "the window titled $title showed no paint" >&2
            return 1
        fi

        sleep 0.5
    done

    echo "no window titled $title appeared" >&2
    return 1
}

# painted: whether the window shows the screen's background (240, 240, 240) in
# its top left corner, where no control sits, within SETTLE_SECONDS. Read as
# one pixel of the whole screen: ImageMagick's shot of one window of several can
# wait forever for an expose event that never comes, and a shot of a whole 4K
# screen has taken over 10 s on a busy machine.
painted()
{
    local deadline=$((SECONDS + SETTLE_SECONDS))

    while :; do
        [ "$(timeout 10 "$WINDOW_DRIVER_HOME/x_screen.py" pixel $((WINDOW_X + 2)) $((WINDOW_Y + 2)) 2>/dev/null)" == "240 240 240" ] \
            && return 0
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.1
    done
}

# The program takes the keys and the mouse in the order they are sent, so these
# send and return: the caller then waits for what the program shows in the end.

# press KEY [COUNT]: a key to the focused window, COUNT times.
press()
{
    xdotool key --delay 10 --repeat "${2:-1}" "$1"
}

# click X Y
click()
{
    xdotool mousemove --sync $((WINDOW_X + $1)) $((WINDOW_Y + $2)) click 1
}

# drag FROM_X FROM_Y TO_X TO_Y: presses at FROM, passes halfway and lets go at TO.
drag()
{
    xdotool mousemove --sync $((WINDOW_X + $1)) $((WINDOW_Y + $2)) mousedown 1 \
            mousemove --sync $((WINDOW_X + ($1 + $3) / 2)) $((WINDOW_Y + ($2 + $4) / 2)) \
            mousemove --sync $((WINDOW_X + $3)) $((WINDOW_Y + $4)) mouseup 1
}

# type_into X Y TEXT: clicks a text field, selects all it holds and types TEXT.
type_into()
{
    click "$1" "$2"
    xdotool key --window "$WINDOW" ctrl+a
    xdotool type --delay 20 "$3"
}

# keys_light_and_dim_segment_b WORK: with the focus on segment a, Tab takes it
# to segment b, whose Up key lights it and Down dims it again, segment a left
# alone. A hundred presses take a slider across its whole range; more are
# safe, as it stops at either end, where the colours are exact. Twice that
# many, because a sanitizer build on a loaded machine has been seen to miss some.
keys_light_and_dim_segment_b()
{
    press Tab
    press Up 200
    check "segment b lit with Up" "255 0 0" "$(settled_pixel "$1/b_up.png" 195 130 "255 0 0")"
    check "segment a left alone" "230 230 230" "$(pixel "$1/b_up.png" 95 43)"
    press Down 200
    check "segment b dimmed with Down" "230 230 230" "$(settled_pixel "$1/b_down.png" 195 130 "230 230 230")"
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

# dark_rows FILE X Y W H: the first and last row (from the rectangle's top)
# holding pixels darker than mid grey, and how many rows between hold none.
dark_rows()
{
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold 50% -depth 8 txt:- \
        | awk -F '[,:]' '/black|#000000/ { dark[$2] = 1 }
                        END {
                            first = -1
                            for (y in dark) { y += 0; if (first < 0 || y < first) first = y; if (y > last) last = y }
                            if (first < 0) { print "none"; exit }
                            gaps = 0
                            for (y = first; y <= last; y++) if (!(y in dark)) gaps++
                            print first, last, gaps
                        }'
}

# settled_pixel FILE X Y EXPECTED: takes screenshots until the pixel is
# EXPECTED ("R G B"), for up to SETTLE_SECONDS, and prints the last value seen;
# settled_away FILE X Y VALUE: the same, until the pixel is no longer VALUE.
settled_pixel() { await_pixel "$@" match; }
settled_away()  { await_pixel "$@" differ; }

await_pixel()
{
    local now deadline=$((SECONDS + SETTLE_SECONDS))
    while :; do
        screenshot "$1"
        now=$(pixel "$1" "$2" "$3")
        if [ "$5" == match ]; then
            [ "$now" == "$4" ] && break
        else
            [ "$now" != "$4" ] && break
        fi
        [ $SECONDS -ge $deadline ] && break
        sleep 0.2
    done
    echo "$now"
}

# changes FILE X Y W H BEFORE: whether that rectangle of the window stops
# matching the checksum BEFORE within SETTLE_SECONDS; shows FILE X Y W H
# EXPECTED: whether it comes to match EXPECTED. FILE holds the last screenshot.
changes()   { await_region "$@" differ; }
shows()     { await_region "$@" match; }

await_region()
{
    local file=$1 checksum=$6 want=$7 now deadline=$((SECONDS + SETTLE_SECONDS))
    while [ $SECONDS -lt $deadline ]; do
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
# SECONDS (CLOSE_SECONDS, or 20: a sanitizer build's exit checks take a while on
# a busy machine) for the program to end; sets EXIT_STATUS to its exit status, or
# "hung". The request goes again every two seconds, to whichever window the
# program shows then, as a person would press the close button again: a request
# sent while a slow build was still replacing its window would be lost. (Not in
# a subshell: only the shell that started the program can wait for it.)
close_window()
{
    local tick=0 window=$WINDOW

    while [ $tick -lt $((${2:-${CLOSE_SECONDS:-20}} * 10)) ]; do
        if [ $((tick % 20)) -eq 0 ]; then
            window=$(xdotool search --all --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null | head -n 1)
            "$1" "${window:-$WINDOW}" 2>/dev/null
        fi

        if ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
            wait "$PROGRAM_PID"
            EXIT_STATUS=$?
            return
        fi

        sleep 0.1
        tick=$((tick + 1))
    done

    kill "$PROGRAM_PID" 2>/dev/null
    EXIT_STATUS=hung
}

# text_in FILE X Y W H: the one line of text that OCR (tesseract) reads in that
# rectangle of the picture, enlarged four times first. For texts whose glyphs
# differ between systems (Wine draws with fonts of its own).
text_in()
{
    convert "$1" -crop "$4x$5+$2+$3" +repage -resize 400% -colorspace gray "$1.text.png"
    tesseract "$1.text.png" - --psm 7 2>/dev/null | tr -d '\n\f' | sed 's/[[:space:]]*$//'
}

# settled_text FILE X Y W H PATTERN: takes screenshots until the text read in
# that rectangle matches the extended regular expression PATTERN, for up to
# SETTLE_SECONDS, and prints the last text read.
settled_text()
{
    local now deadline=$((SECONDS + SETTLE_SECONDS))
    while :; do
        screenshot "$1"
        now=$(text_in "$1" "$2" "$3" "$4" "$5")
        [[ "$now" =~ $6 ]] && break
        [ $SECONDS -ge $deadline ] && break
        sleep 0.2
    done
    echo "$now"
}
