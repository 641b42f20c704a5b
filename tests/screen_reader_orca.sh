#!/usr/bin/env bash
# A program with Orca, in the desktop session that a11y_session.sh gives it.
# Orca's debug log records what it speaks, speech synthesizer or not: after
# Tab the focused control's name and role, after an arrow key on a segment
# slider its new value, and after "Train some more" the new epoch total, read
# with Orca's flat review (the keypad's Up reads the line, Page Up the next).
#
# Orca refuses to start while another Orca of the same user runs anywhere on the
# machine, so it gets a process namespace of its own (which takes root).
#
# Usage: screen_reader_orca.sh BINARY TITLE CLOSE_REQUEST
set -u

binary=$1 title=$2 close_request=$3
source "$(dirname "$0")/window_driver.sh"
work=$(mktemp -d)
orca_pid=
trap 'kill "$PROGRAM_PID" $orca_pid 2>/dev/null; wait $orca_pid 2>/dev/null; rm -rf "$work"' EXIT

if ! unshare --pid --fork --mount-proc true 2>/dev/null; then
    echo "screen_reader_orca.sh: Orca needs a process namespace of its own, which takes root; skipped"
    exit 77
fi

log=$work/orca.log
touch "$log"

# spoken TEXT: whether Orca speaks a line holding TEXT within SETTLE_SECONDS
# (twice that: Orca itself is slow on a busy machine), counting only what it
# said since the last mark.
mark=0
spoken()
{
    local deadline=$((SECONDS + 2 * SETTLE_SECONDS))
    while [ $SECONDS -lt $deadline ]; do
        tail -n +"$((mark + 1))" "$log" | grep "SPEECH OUTPUT: '" | grep -qF "$1" && return 0
        sleep 0.2
    done
    return 1
}
mark() { mark=$(wc -l < "$log"); }

start_program "$binary" "$title" 2>"$work/stderr" || exit 1

# A session of its own: Orca signals its whole process group as it ends.
GLIMT_ORCA_LOG=$log PYTHONPATH=$(dirname "$0")/orca_log \
    setsid unshare --pid --fork --mount-proc orca --disable braille --debug-file "$log" >/dev/null 2>&1 &
orca_pid=$!
spoken "$title frame" || fail "Orca did not present the window"
# Orca is ready once it has presented the focused control; on a busy machine it
# may still be setting up and miss the first change of focus, so once more,
# as a user would, before that counts as a failure.
spoken "Segment a (top) horizontal slider"

mark
press Tab
if ! spoken "Segment b (upper right) vertical slider"; then
    press shift+Tab
    mark
    press Tab
    spoken "Segment b (upper right) vertical slider" || fail "Orca did not say segment b and its role after Tab"
fi

mark
press Up
spoken "0.01" || fail "Orca did not say segment b's new value after Up"

press Tab 7
press Return

# Down the flat review's lines, one at a time (each once Orca has said the
# last), until the epoch total's.
read_total=no
mark
reading_from=$mark
said() { tail -n +"$((reading_from + 1))" "$log" | grep -c "SPEECH OUTPUT: '"; }
press KP_Up
for _ in $(seq 1 12); do
    lines=$(said)
    for _ in $(seq 1 $((10 * SETTLE_SECONDS))); do
        [ "$(said)" -gt "$lines" ] && break
        sleep 0.1
    done
    if tail -n +"$((reading_from + 1))" "$log" | grep "SPEECH OUTPUT: '" | grep -q "Epochs so far: 10"; then
        read_total=yes
        break
    fi
    press KP_Prior
done
check "Orca reads the epoch total after \"Train some more\"" yes "$read_total"
grep -q "SPEECH OUTPUT: 'Train some more push button" "$log" || fail "Orca did not say \"Train some more\" and its role"

echo "What Orca said:"
grep -o "SPEECH OUTPUT: '[^']*'" "$log" | sed 's/^/    /'

close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"
check "nothing said on standard error" "" "$(cat "$work/stderr")"

finish
