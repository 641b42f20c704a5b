#!/usr/bin/env bash
# Inside the network with Orca and the keys alone, in the desktop session that
# a11y_session.sh gives it: a blind learner lights segment a, opens the view
# with Ctrl+I and hears its window, the picture as an image and its words with
# the numbers that its description holds; Tab reaches the numbers of the
# neuron picked, then the table of hidden neurons, whose cells the arrow keys
# go through, each heard with what the table shows there; back on the
# numbers, they are the focused row's neuron's.
#
# Usage: inside_network_orca.sh BINARY TITLE CLOSE_REQUEST
set -u

binary=$1 title=$2 close_request=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"
work=$(mktemp -d)
source "$here/orca_session.sh"
trap 'kill "$PROGRAM_PID" $monitor_pid 2>/dev/null; stop_orca; rm -rf "$work"' EXIT

if ! unshare --pid --fork --mount-proc true 2>/dev/null; then
    echo "inside_network_orca.sh: Orca needs a process namespace of its own, which takes root; skipped"
    exit 77
fi

start_program "$binary" "$title" 2>"$work/stderr" || exit 1
start_orca
spoken "$title frame" || fail "Orca did not present the window"
spoken "Segment A, top horizontal slider"

# began_saying TEXT: whether Orca starts an utterance with TEXT since the last
# mark, within the time spoken waits; the numbers are several lines, said as
# one, which the log holds as lines of their own.
began_saying()
{
    local deadline=$((SECONDS + 2 * SETTLE_SECONDS))
    while [ $SECONDS -lt $deadline ]; do
        tail -n +"$((mark + 1))" "$log" | grep -qF "SPEECH OUTPUT: '$1" && return 0
        give_up_if_silent
        sleep 0.2
    done
    give_up_if_silent "$*"
    return 1
}

# Segment a lit, from the focus it starts with.
mark
press End
deadline=$((SECONDS + 2 * SETTLE_SECONDS))
while read_screen && [ "${shown[Segment A, top]}" != 1.0 ] && [ $SECONDS -lt $deadline ]; do
    sleep 0.2
done
check "segment a's value after End" 1.0 "${shown[Segment A, top]}"

mark
press ctrl+i
spoken "$title: inside the network frame" || fail "Orca did not present the window"
read_screen
mapfile -t numbers < <(grep -oE '[0-9][0-9,.]*[0-9]|[0-9]' <<<"${shown[Network]}")
[ "${#numbers[@]}" -ge 3 ] && echo "ok: numbers in the picture's description: ${numbers[*]}" \
    || fail "the picture's description holds too few numbers (${shown[Network]})"
spoken "Network image" || fail "Orca did not say the picture as an image"
heard "${numbers[@]}" || fail "Orca did not say the picture's words (${shown[Network]})"
carry_on

# Tab: the numbers of the neuron the picture picked as it took the focus,
# said from their first line.
mark
press Tab
began_saying "Hidden neuron 1" || fail "Orca did not say the numbers of hidden neuron 1 after Tab"

# Tab: the table's first cell, then a cell at a time.
mark
press Tab
heard "${shown[Hidden neurons row 1 column 1]}" || fail "Orca did not say the first cell (${shown[Hidden neurons row 1 column 1]}) after Tab"
for step in "Down 2 1" "Down 3 1" "Right 3 2" "Up 2 2"; do
    read -r key row column <<<"$step"
    mark
    press "$key"
    cell=${shown[Hidden neurons row $row column $column]}
    heard "$cell" || fail "Orca did not say the cell in row $row, column $column ($cell) after $key"
done
carry_on

# Back on the numbers: the focused row's neuron's.
mark
press shift+Tab
began_saying "Hidden neuron 2" || fail "Orca did not say the numbers of the focused row's neuron"
read_screen
check "the numbers' first line" "Hidden neuron 2" "$(head -n 1 <<<"${shown[Numbers of hidden neuron 2]}")"

said_in_all
close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"
check "nothing said on standard error" "" "$(cat "$work/stderr")"

[ "$failures" -eq 0 ] || show_orca_logs
finish
