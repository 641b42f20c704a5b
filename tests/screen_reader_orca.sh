#!/usr/bin/env bash
# A program with Orca, in the desktop session that a11y_session.sh gives it.
# Orca's debug log records what it speaks, speech synthesizer or not: after
# Tab the focused control's name and role, after an arrow key on a segment
# slider its new value, and after "Train some more" and "Reset" the new epoch
# total, read with Orca's flat review (the keypad's 8 reads the line, 9 the
# next, 7 the one before). Orca's own keys must not reach the program.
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

# Orca runs as the first process of its namespace, under an unshare that
# ignores SIGTERM: the whole group is asked to end, then killed, so the test
# can never wait on it for ever. Its speech helpers die with the namespace.
stop_orca()
{
    [ -n "$orca_pid" ] || return 0
    kill -TERM -- -"$orca_pid" 2>/dev/null
    for _ in $(seq 1 50); do
        kill -0 "$orca_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL -- -"$orca_pid" 2>/dev/null
    wait "$orca_pid" 2>/dev/null
    orca_pid=
}
trap 'kill "$PROGRAM_PID" 2>/dev/null; stop_orca; rm -rf "$work"' EXIT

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

# A process group of its own, so that stop_orca can end all of it; not a
# session of its own: a new session is a new scheduling group, which a busy
# machine can leave without a turn on the CPU for minutes.
GLIMT_ORCA_LOG=$log PYTHONPATH=$(dirname "$0")/orca_log \
    perl -e 'setpgrp (0, 0); exec @ARGV or die "$ARGV[0]: $!\n"' -- unshare --pid --fork --kill-child --mount-proc orca --disable braille --debug-file "$log" >/dev/null 2>&1 &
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

# Orca's own keys are Orca's: the keypad's 8 reads the line (with the slider
# at 1 percent) and leaves the slider where it is, so Down brings it to 0.00.
mark
press KP_Up
spoken "1 percent" || fail "Orca did not read the line with the keypad's 8"
mark
press Down
spoken "SPEECH OUTPUT: '0.00'" || fail "the keypad's 8 moved the slider: Down did not bring it back to 0.00"

# Tab by Tab to "Train some more", each once Orca has said the last: Orca
# drops a focus change that a later one overtakes, as a fast typist hears.
for control in "Segment c (lower right) vertical slider" "Segment d (bottom) horizontal slider" \
               "Segment e (lower left) vertical slider" "Segment f (upper left) vertical slider" \
               "Segment g (middle) horizontal slider" "Epochs to train" "Train some more push button"; do
    mark
    press Tab
    if ! spoken "$control"; then
        fail "Orca did not say \"$control\" after Tab"
        break
    fi
done
press Return

# read_review TEXT KEY: reads with Orca's flat review, the current line first
# and then line after line with KEY (the keypad's 9 down, 7 up), each once Orca
# has said something more, until Orca says TEXT; whether it did.
read_review()
{
    local from before
    from=$(wc -l < "$log")
    said_since() { tail -n +"$((from + 1))" "$log" | grep "SPEECH OUTPUT: '"; }
    before=0
    press KP_Up
    for _ in $(seq 1 20); do
        local deadline=$((SECONDS + 2 * SETTLE_SECONDS))
        while [ "$(said_since | wc -l)" -le "$before" ] && [ $SECONDS -lt $deadline ]; do
            sleep 0.1
        done
        said_since | grep -qF "$1" && return 0
        before=$(said_since | wc -l)
        press "$2"
    done
    return 1
}

read_review "Epochs so far: 10" KP_Prior && read_total=yes || read_total=no
check "Orca reads the epoch total after \"Train some more\"" yes "$read_total"

# On to "Reset", in Glimt_7to7 past its output segments, each heard by its
# name; pressed: the total read again is 0.
outputs=()
[ "$title" == Glimt_7to7 ] && outputs=("Output a (top) horizontal slider" "Output b (upper right) vertical slider"
                                       "Output c (lower right) vertical slider" "Output d (bottom) horizontal slider"
                                       "Output e (lower left) vertical slider" "Output f (upper left) vertical slider"
                                       "Output g (middle) horizontal slider")
for control in "${outputs[@]}" "Reset push button"; do
    mark
    press Tab
    if ! spoken "$control"; then
        fail "Orca did not say \"$control\" after Tab"
        break
    fi
done
press Return
read_review "Epochs so far: 0" KP_Home && read_total=yes || read_total=no
check "Orca reads the epoch total after \"Reset\"" yes "$read_total"

echo "What Orca said:"
grep -o "SPEECH OUTPUT: '[^']*'" "$log" | sed 's/^/    /'

close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"
check "nothing said on standard error" "" "$(cat "$work/stderr")"

finish
