#!/usr/bin/env bash
# The learning curve with Orca and the keys alone, in the desktop session that
# a11y_session.sh gives it: a blind learner trains, opens the curve with
# Ctrl+L and hears its window, the curve as an image and the trend in words
# with the numbers that the curve's description holds; Tab takes the focus
# into the table of checkpoints, and the arrow keys go from cell to cell,
# each heard with what the table shows there. After another training, the
# curve brought back through the context menu (Shift+F10, its item heard)
# says the new trend.
#
# Usage: learning_curve_orca.sh BINARY TITLE CLOSE_REQUEST
set -u

binary=$1 title=$2 close_request=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"
work=$(mktemp -d)
source "$here/orca_session.sh"
trap 'kill "$PROGRAM_PID" $monitor_pid 2>/dev/null; stop_orca; rm -rf "$work"' EXIT

if ! unshare --pid --fork --mount-proc true 2>/dev/null; then
    echo "learning_curve_orca.sh: Orca needs a process namespace of its own, which takes root; skipped"
    exit 77
fi

start_program "$binary" "$title" 2>"$work/stderr" || exit 1
MAIN=$WINDOW
start_orca
spoken "$title frame" || fail "Orca did not present the window"
spoken "Segment A, top horizontal slider"

# train COUNT TOTAL: COUNT typed into the epochs editor and Return pressed;
# once "Epochs so far" shows TOTAL. The editor is seven Tabs from segment a.
train()
{
    mark
    press Tab 7
    spoken "Epochs to train entry" || fail "Orca did not say the editor after Tab"
    xdotool type --delay 20 "$1"
    press Return
    await_total training "$2"
}

# trend: the numbers of the curve's description, as Orca must say them.
trend()
{
    read_screen
    grep -oE '[0-9][0-9,.]*[0-9]|[0-9]' <<<"${shown[Learning curve]}"
}

train 2000 2000

mark
press ctrl+l
spoken "$title: learning curve frame" || fail "Orca did not present the learning curve's window"
mapfile -t numbers < <(trend)
check "numbers in the curve's description (errors at epoch 1 and 2,000, and 2,000)" 4 "${#numbers[@]}"
spoken "Learning curve image" || fail "Orca did not say the curve as an image"
heard "${numbers[@]}" || fail "Orca did not say the curve's trend (${shown[Learning curve]})"
carry_on

# The table: Tab to its first cell, then a cell at a time.
read_screen
mark
press Tab
heard "${shown[Checkpoints row 1 column 1]}" || fail "Orca did not say the first cell (${shown[Checkpoints row 1 column 1]}) after Tab"
for step in "Down 2 1" "Down 3 1" "Right 3 2" "Up 2 2" "End 5 2" "Home 1 2"; do
    read -r key row column <<<"$step"
    mark
    press "$key"
    cell=${shown[Checkpoints row $row column $column]}
    heard "$cell" || fail "Orca did not say the cell in row $row, column $column ($cell) after $key"
done

# Where am I (the keypad's Enter) says the cell's column and row.
mark
press KP_Enter
heard "${shown[Checkpoints row 1 column 2]}" || fail "Orca's where am I did not say the cell"
spoken "column 2" || fail "Orca's where am I did not say the cell's column"
spoken "row 1" || fail "Orca's where am I did not say the cell's row"
carry_on

# Another training, on the main window (clicked, as the session has no
# window manager for Alt+Tab), and the curve brought back: its new trend is
# heard.
type_into "$EDITOR_X" "$EDITOR_Y" 3000
press Return
await_total "training again" 5000

# This time through the context menu: Shift+F10, Orca says the menu and its
# item as Down reaches it, and Return brings the curve back.
mark
press shift+F10
spoken "popup menu" || fail "Orca did not say the context menu after Shift+F10"
press Down
spoken "Learning curve" || fail "Orca did not say the context menu's item"
mark
press Return
mapfile -t numbers < <(trend)
heard "${numbers[@]}" || fail "Orca did not say the new trend (${shown[Learning curve]})"

said_in_all
close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"
check "nothing said on standard error" "" "$(cat "$work/stderr")"

[ "$failures" -eq 0 ] || show_orca_logs
finish
