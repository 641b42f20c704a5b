#!/usr/bin/env bash
# The screen-reader tests' session, checked the way they rely on it:
# a11y_session.sh ends with the status of the command it wraps, so that a
# test that fails fails, and so does a Python test whose checks (atspi_client.py)
# failed; the command finds its display and both buses
# answering; a screen reader's speech comes back at once, whatever voices and
# sound devices the machine has; and nothing the session started outlives it.
#
# Usage: a11y_session_self_test.sh
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- the wrapped command's status is the session's ------------------------------

for status in 0 1 3; do
    "$here/a11y_session.sh" bash -c "exit $status"
    check "a11y_session.sh around a command that ends with status $status" "$status" "$?"
done
"$here/a11y_session.sh" false
check "a11y_session.sh false fails" 1 "$?"

# --- atspi_client.py's verdicts: a screen-reader test with a failure fails -------

# client_verdicts EXPECTED_STATUS EXPECTED_COUNT WHAT STATEMENTS: a Python
# test of its own that imports atspi_client, runs STATEMENTS and ends with
# finish(), as every screen-reader test does; its status (which the session
# passes on, as above) and the count finish() says. The checks need no session.
client_verdicts()
{
    local said status
    said=$(PYTHONPATH=$here /usr/bin/python3 -c "from atspi_client import *
$4
finish()" 2>&1)
    status=$?
    check "atspi_client.py, a test with $3: status" "$1" "$status"
    check "atspi_client.py, a test with $3: finish() says" "$2 failed" "$(tail -n 1 <<<"$said")"
}

client_verdicts 0 0 "checks that pass" "check ('one', 1, 1); check ('two', [None], [None])"
client_verdicts 1 1 "a check that fails between two that pass" \
    "check ('one', 1, 1); check ('two', 'Segment a', 'Segment b'); check ('three', (), ())"
client_verdicts 1 2 "two checks that fail" "check ('one', 1, 1.5); check ('two', [], None)"
client_verdicts 1 1 "a check that fails inside try and finally" \
    "try:
    check ('one', 1, 2)
finally:
    check ('two', 2, 2)"

# --- the session's services answer the command, and end with it ----------------

# in_session: run inside the session; prints what it found, one line each.
in_session()
{
    xdpyinfo >/dev/null 2>&1 && echo "display answers"
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetId >/dev/null 2>&1 && echo "session bus answers"
    dbus-send --bus="$A11Y_BUS_ADDRESS" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.atspi.Registry 2>/dev/null | grep -q true \
        && echo "registry on the accessibility bus"

    # spd-say -w returns once speech-dispatcher has spoken the line: a
    # server that stops answering at the first word keeps it for ever.
    local start=$SECONDS
    if timeout 60 spd-say --wait "Segment A, top horizontal slider 0.00." >/dev/null 2>&1; then
        echo "speech came back in $((SECONDS - start)) s"
    else
        echo "speech did not come back within 60 s ($((SECONDS - start)) s); the speech server's log:"
        tail -n 30 "$XDG_RUNTIME_DIR"/speech-dispatcher/log/*.log 2>&1 | cut -c 1-300
    fi

    # The speech server, started by the first word, is a daemon of its own:
    # ended here, once it has said which sound output it played to.
    local log=$XDG_RUNTIME_DIR/speech-dispatcher/log/speech-dispatcher.log
    local server
    server=$(cat "$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid" 2>/dev/null)
    if [ -n "$server" ]; then
        kill "$server"
        for _ in $(seq 1 100); do
            kill -0 "$server" 2>/dev/null || break
            sleep 0.1
        done
    fi
    # A voice plays through the sound output that the log names; the silent
    # dummy uses none.
    echo "sound outputs: $(grep -o "Using [a-z]* audio output method" "$log" 2>/dev/null | cut -d ' ' -f 2 | sort -u | tr '\n' ' ')"

    echo "daemons $A11Y_BUS_PID $A11Y_REGISTRY_PID"
}
export -f in_session
"$here/a11y_session.sh" bash -c in_session >"$work/found" 2>"$work/stderr"
check "the session's status" 0 "$?"
sed 's/^/    /' "$work/found"

for found in "display answers" "session bus answers" "registry on the accessibility bus"; do
    check "$found" yes "$(grep -qxF "$found" "$work/found" && echo yes || echo no)"
done
check "speech came back" yes "$(grep -qx "speech came back in [0-9]* s" "$work/found" && echo yes || echo no)"
check "speech plays through ALSA or not at all" yes \
    "$(grep -qxE "sound outputs: (alsa )?" "$work/found" && echo yes || echo no)"

read -r _ daemons < <(grep '^daemons ' "$work/found")
for pid in $daemons; do
    # A zombie has ended, though its parent may not have seen it yet.
    check "daemon $pid ended with the session" no "$(ps -o stat= -p "$pid" | grep -qv '^Z' && echo yes || echo no)"
done
check "nothing said on standard error" "" "$(cat "$work/stderr")"

finish
