# Sourced by the tests of a companion view's window, after window_driver.sh:
# the program's main window and the view's, titled COMPANION, each given the
# keyboard and the driver's coordinates in turn; sizes at the desktop's scale
# (dpi, the desktop's Xft.dpi: 96 for a scale of 1).

# scaled N: N logical pixels at the desktop's scale, rounded.
scaled() { awk -v n="$1" -v dpi="${dpi:-96}" 'BEGIN { printf "%d", n * dpi / 96 + 0.5 }'; }

# remember_main: the window found last is the main window (MAIN and its place).
remember_main()
{
    MAIN=$WINDOW MAIN_X=$WINDOW_X MAIN_Y=$WINDOW_Y MAIN_WIDTH=$WINDOW_WIDTH MAIN_HEIGHT=$WINDOW_HEIGHT
}

companion_windows() { xdotool search --all --onlyvisible --name "^${COMPANION}\$" 2>/dev/null | wc -l; }

# await_companion_windows N WHAT: waits until the program shows N windows
# titled COMPANION, and says that WHAT did it.
await_companion_windows()
{
    local deadline=$((SECONDS + SETTLE_SECONDS))
    until [ "$(companion_windows)" -eq "$1" ]; do
        if [ $SECONDS -ge $deadline ]; then
            fail "$2: $(companion_windows) windows titled $COMPANION, not $1"
            return 1
        fi
        sleep 0.1
    done
    echo "ok: $2"
}

# on_main / on_companion: the keyboard to that window, and the driver's
# coordinates too; on_companion sets COMPANION_WINDOW.
on_main()
{
    WINDOW=$MAIN WINDOW_X=$MAIN_X WINDOW_Y=$MAIN_Y WINDOW_WIDTH=$MAIN_WIDTH WINDOW_HEIGHT=$MAIN_HEIGHT
    xdotool windowfocus --sync "$MAIN"
}

on_companion()
{
    local geometry
    COMPANION_WINDOW=$(xdotool search --all --onlyvisible --name "^${COMPANION}\$" 2>/dev/null | head -n 1)
    geometry=$(xdotool getwindowgeometry --shell "$COMPANION_WINDOW" 2>/dev/null) || return 1
    eval "$geometry"
    WINDOW=$COMPANION_WINDOW WINDOW_X=$X WINDOW_Y=$Y WINDOW_WIDTH=$WIDTH WINDOW_HEIGHT=$HEIGHT
}
