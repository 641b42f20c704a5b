# Orca in the desktop session that a11y_session.sh gives a test, as the
# screen-reader tests meet it: sourced by them after window_driver.sh, with
# $work a folder of the test's own and $here the tests' folder. Orca's debug
# log records what it speaks, speech synthesizer or not; what explains a
# failure is kept and shown with it (the end of Orca's debug log and of its
# own output, the last events on the bus); Orca that has said nothing at all
# for a minute (or has ended) ends the test at once, as every check after
# would wait out its time.
#
# Orca refuses to start while another Orca of the same user runs anywhere on
# the machine, so it gets a process namespace of its own (which takes root):
# a test without one is skipped (status 77).

orca_pid=
monitor_pid=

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

log=$work/orca.log
touch "$log"
orca_output=$work/orca.out

# What Orca said since the last mark, a line per utterance.
mark=0
mark() { mark=$(wc -l < "$log"); }
said() { tail -n +"$((mark + 1))" "$log" | grep -o "SPEECH OUTPUT: '.*'"; }

said_in_all()
{
    echo "What Orca said:"
    grep -o "SPEECH OUTPUT: '[^']*'" "$log" | sed 's/^/    /'
}

# show_orca_logs: the end of Orca's debug log and of what Orca itself wrote,
# and whether it still runs.
show_orca_logs()
{
    if [ -n "$orca_pid" ] && ! kill -0 "$orca_pid" 2>/dev/null; then
        wait "$orca_pid"
        echo "--- Orca has ended, with status $?"
    fi
    echo "--- the end of Orca's debug log ($(wc -l <"$log") lines, $(grep -c "SPEECH OUTPUT:" "$log") of speech):"
    tail -n 80 "$log" | cut -c 1-300
    echo "--- the end of Orca's own output ($(wc -l <"$orca_output") lines):"
    tail -n 30 "$orca_output" | cut -c 1-300
    # One line per event: when (as Orca's "time=" of a key), what, the
    # object's path and the event's first details.
    echo "--- the last events on the accessibility bus:"
    awk '/^signal / { if (line) print line; match ($0, /time=[0-9.]*/); line = substr ($0, RSTART + 5, RLENGTH - 5)
                      match ($0, /path=[^;]*/); path = substr ($0, RSTART + 5, RLENGTH - 5)
                      match ($0, /member=[A-Za-z]*/); line = line " " substr ($0, RSTART + 7, RLENGTH - 7) " " path; n = 0; next }
         /^   (string|int32) / && n < 3 { sub (/^ +/, ""); line = line " " $0; n++ }
         END { if (line) print line }' "$bus_log" | tail -n 30 | cut -c 1-200
}

# Orca's speech so far, in lines, and when it last grew (from Orca's start).
speech_lines=0
last_speech=$SECONDS

# note_speech: follows speech_lines and last_speech.
note_speech()
{
    local lines
    lines=$(grep -c "SPEECH OUTPUT:" "$log")
    if [ "$lines" != "$speech_lines" ]; then
        speech_lines=$lines
        last_speech=$SECONDS
    fi
}

# give_up_if_silent [AWAITED]: ends the test, with the logs, once Orca has
# ended, or has said nothing at all for a minute since it started; with what a
# wait AWAITED in vain, also once Orca has said nothing new for a minute.
give_up_if_silent()
{
    note_speech
    local silence=$((SECONDS - last_speech))
    if [ -n "$orca_pid" ] && ! kill -0 "$orca_pid" 2>/dev/null; then
        fail "Orca ended during the lesson"
    elif [ "$silence" -ge 60 ] && [ "$speech_lines" -eq 0 ]; then
        fail "Orca said nothing at all in the $silence s since it started"
    elif [ "$silence" -ge 60 ] && [ -n "${1:-}" ]; then
        fail "Orca has said nothing for $silence s (waiting for: $1)"
    else
        return 0
    fi
    orca_stack
    show_orca_logs
    said_in_all
    finish
    exit
}

# orca_stack: where Orca is, when it still runs but says nothing: its Python
# stacks, which Orca's fault handler writes into its debug log on SIGABRT (the
# one signal of the namespace's first process that it takes from outside).
orca_stack()
{
    local orca
    orca=$(pgrep -P "$orca_pid" 2>/dev/null | head -n 1)
    [ -n "$orca" ] || return 0
    echo "--- Orca still runs but says nothing: its stacks go to its debug log"
    kill -ABRT "$orca" 2>/dev/null
    for _ in $(seq 1 50); do
        grep -q "most recent call first" "$log" && break
        sleep 0.1
    done
    sleep 0.5
}

# spoken TEXT: whether Orca speaks a line holding TEXT since the last mark,
# within SETTLE_SECONDS (twice that: Orca itself is slow on a busy machine).
spoken()
{
    local deadline=$((SECONDS + 2 * SETTLE_SECONDS))
    while [ $SECONDS -lt $deadline ]; do
        said | grep -qF "$1" && return 0
        give_up_if_silent
        sleep 0.2
    done
    give_up_if_silent "$*"
    return 1
}

# heard TOKEN...: whether Orca says, since the last mark and within the same
# time, one line that holds every token as a word or number of its own (the
# digit 4 not as part of 0.4 or 40, a segment's letter not inside a word).
heard()
{
    local deadline=$((SECONDS + 2 * SETTLE_SECONDS)) line token all
    while [ $SECONDS -lt $deadline ]; do
        while IFS= read -r line; do
            all=yes
            for token in "$@"; do
                grep -qP "(?<![\\w.])\\Q$token\\E(?!\\w|\\.\\w)" <<<"$line" || { all=no; break; }
            done
            [ $all == yes ] && return 0
        done < <(said)
        give_up_if_silent
        sleep 0.2
    done
    give_up_if_silent "$*"
    return 1
}

# read_screen: what each control of the window shows now, in shown[NAME], as
# the program itself answers (the registry may be stopped); asked again while
# the program is too slow to answer, as on a busy machine.
declare -A shown
bus_name=
read_screen()
{
    local name text which=("$title") deadline=$((SECONDS + 2 * SETTLE_SECONDS)) lines
    while :; do
        [ -n "$bus_name" ] && which=(--bus-name "$bus_name")
        lines=$("$here/screen_shows.py" "${which[@]}") && break
        [ $SECONDS -lt $deadline ] || { fail "the window could not be read from the accessibility bus"; break; }
        sleep 0.2
    done
    shown=()
    while IFS=$'\t' read -r name text; do
        shown[$name]=$text
    done <<<"$lines"
    bus_name=${shown[bus]:-}
    return 0
}

# await_total WHAT TOTAL: waits for "Epochs so far" to show TOTAL after WHAT
# (a training or "Reset"), and checks that it does.
await_total()
{
    local deadline=$((SECONDS + 2 * SETTLE_SECONDS))
    while read_screen && [ "${shown[Epochs so far]}" != "$2" ] && [ $SECONDS -lt $deadline ]; do
        sleep 0.2
    done
    check "epochs so far after $1" "$2" "${shown[Epochs so far]}"
}

# carry_on: ends the test, saying what Orca said, once three checks have
# failed: the keyboard or Orca has gone, and every check after would wait
# out its time.
carry_on()
{
    [ "$failures" -lt 3 ] && return 0
    show_orca_logs
    said_in_all
    finish
    exit
}

# start_orca: the bus's events recorded, and Orca started; the test then
# waits for what Orca says first.
start_orca()
{
    # The events that reach the bus, kept to tell an event that was never
    # sent from one that Orca missed.
    bus_log=$work/a11y-bus.log
    dbus-monitor --address "$A11Y_BUS_ADDRESS" "type='signal',interface='org.a11y.atspi.Event.Object'" \
        "type='signal',interface='org.a11y.atspi.Event.Window'" >"$bus_log" 2>&1 &
    monitor_pid=$!

    # A process group of its own, so that stop_orca can end all of it; not a
    # session of its own: a new session is a new scheduling group, which a busy
    # machine can leave without a turn on the CPU for minutes.
    GLIMT_ORCA_LOG=$log PYTHONPATH=$here/orca_log \
        perl -e 'setpgrp (0, 0); exec @ARGV or die "$ARGV[0]: $!\n"' -- unshare --pid --fork --kill-child --mount-proc orca --disable braille --debug-file "$log" >"$orca_output" 2>&1 &
    orca_pid=$!
    last_speech=$SECONDS
}
