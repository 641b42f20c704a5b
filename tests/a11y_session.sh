#!/usr/bin/env bash
# Runs a command in a desktop session of its own, as a screen reader meets the
# programs: a private Xvfb (start_xvfb, 1280 x 1024 or GLIMT_SCREEN), a private
# D-Bus session bus, Debian's at-spi-bus-launcher with its accessibility bus,
# and the AT-SPI registry. Home
# and runtime folders are fresh and temporary, so nothing of the machine's own
# session takes part. Everything started here is stopped afterwards; the
# command's exit status is kept.
#
# The command finds A11Y_BUS_ADDRESS (the accessibility bus), A11Y_BUS_PID
# (its daemon) and A11Y_REGISTRY_PID in its environment besides DISPLAY and
# DBUS_SESSION_BUS_ADDRESS, and A11Y_SESSION_LOG, the daemons' log. When the
# command fails, the end of each of the session's logs (the daemons' and the
# speech server's) is shown: what explains the failure goes with the session.
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"

session=$(mktemp -d)
started=()

# stop_tree PID: the process and whatever it started, children first; each
# is added to stopping.
stopping=()
stop_tree()
{
    local child
    for child in $(pgrep -P "$1" 2>/dev/null); do
        stop_tree "$child"
    done
    kill "$1" 2>/dev/null
    stopping+=("$1")
}

# running PID...: whether any of them still runs (a zombie has ended).
running()
{
    ps -o stat= -p "$(IFS=,; echo "$*")" 2>/dev/null | grep -qv '^Z'
}

# Stops the daemons in the opposite order to their start, each before what
# it uses, and ends once all of it has: never for ever, as what has not ended
# after ten seconds is killed.
finish_session()
{
    local i
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        stop_tree "${started[i]}"
    done
    for _ in $(seq 1 100); do
        running "${stopping[@]}" || break
        sleep 0.1
    done
    local pid
    for pid in "${stopping[@]}"; do
        running "$pid" && kill -KILL "$pid" 2>/dev/null
    done
    for pid in "${started[@]}"; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$session"
}
trap finish_session EXIT

give_up() { echo "a11y_session.sh: $1" >&2; exit 1; }

# Within ten seconds, or give up: a busy machine starts daemons slowly.
wait_for() # wait_for WHAT COMMAND...
{
    local what=$1
    shift
    for _ in $(seq 1 100); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    give_up "$what did not come up"
}

start_xvfb "${GLIMT_SCREEN:-1280x1024x24}" || give_up "Xvfb did not start"
started+=("$XVFB_PID")
export DISPLAY=$XVFB_DISPLAY

# JUCE only uses atoms that exist, as with_display.sh explains.
for atom in WM_PROTOCOLS WM_DELETE_WINDOW WM_TAKE_FOCUS _NET_WM_PING WM_CHANGE_STATE WM_STATE _NET_WM_PID _NET_WM_NAME; do
    xprop -root -f _GLIMT_KNOWN_ATOM 32a -set _GLIMT_KNOWN_ATOM "$atom"
done

mkdir -p "$session/home" "$session/runtime"
chmod 700 "$session/runtime"
export HOME=$session/home XDG_RUNTIME_DIR=$session/runtime XDG_CONFIG_HOME=$session/home/.config
export XDG_DATA_HOME=$session/home/.local/share XDG_CACHE_HOME=$session/home/.cache
export GSETTINGS_BACKEND=memory
# The programs, and Orca, speak the session's language; the tests hear their
# English whatever language this machine's session has. A test of another
# language sets its own.
export LANGUAGE=en
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER NO_AT_BRIDGE
# A screen reader's speech server is the session's own too, started by it
# here, never one that these name.
unset SPEECHD_ADDRESS SPEECHD_HOST SPEECHD_PORT SPEECHD_SOCKET SPEECHD_CMD

# Speech that can never stop the screen reader, whatever voices and sound
# devices the machine has. speech-dispatcher plays a voice's sound itself; when
# it can open none of its sound outputs (PulseAudio, its default, has no server
# in this session), it stops answering at the first word, and Orca waits for it
# for ever. ALSA's null device always opens and takes any sound at once. The
# voice is espeak-ng where it is installed, else the silent dummy: no other
# speech module of the machine takes part. Its log, in the runtime folder,
# says which sound output it used.
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'END'
LogLevel 4
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
AddModule "dummy" "sd_dummy" ""
DefaultModule espeak-ng
END

A11Y_SESSION_LOG=$session/daemons.log
export A11Y_SESSION_LOG
dbus-daemon --session --nofork --print-address=3 3>"$session/address" 2>>"$A11Y_SESSION_LOG" &
started+=("$!")
wait_for "the session bus" test -s "$session/address"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$session/address")
export DBUS_SESSION_BUS_ADDRESS

/usr/libexec/at-spi-bus-launcher --launch-immediately 2>>"$A11Y_SESSION_LOG" &
started+=("$!")
# Asked before it owns its name, the session bus would start a second launcher.
has_owner() { # has_owner BUS NAME
    dbus-send --bus="$1" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$2" | grep -q true
}
wait_for "the accessibility bus launcher" has_owner "$DBUS_SESSION_BUS_ADDRESS" org.a11y.Bus
A11Y_BUS_ADDRESS=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' ')
[ -n "$A11Y_BUS_ADDRESS" ] || give_up "the launcher gave no accessibility bus"
# The launcher's bus daemon, which a test may stop to see the bus go away.
A11Y_BUS_PID=$(pgrep -P "${started[-1]}" dbus-daemon | head -n 1)
[ -n "$A11Y_BUS_PID" ] || give_up "no accessibility bus daemon under the launcher"
export A11Y_BUS_ADDRESS A11Y_BUS_PID

AT_SPI_BUS_ADDRESS=$A11Y_BUS_ADDRESS /usr/libexec/at-spi2-registryd >>"$A11Y_SESSION_LOG" 2>&1 &
started+=("$!")
# The registry, which a test may stop to see it answer no more.
A11Y_REGISTRY_PID=$!
export A11Y_REGISTRY_PID
wait_for "the registry" has_owner "$A11Y_BUS_ADDRESS" org.a11y.atspi.Registry

# show_session_logs: the last lines of each log of the session's daemons and
# speech server (which a screen reader starts), on the command's standard output.
show_session_logs()
{
    local file
    for file in "$A11Y_SESSION_LOG" "$XDG_RUNTIME_DIR"/speech-dispatcher/log/*.log; do
        [ -f "$file" ] || continue
        echo "--- the end of ${file#"$session"/} ($(wc -l <"$file") lines):"
        tail -n 40 "$file" | cut -c 1-300
    done
    echo "--- the session's processes:"
    pstree -p -a -l -T $$ 2>/dev/null | cut -c 1-200
}

# The command's status is the session's, whatever stopping the session does.
"$@"
status=$?
# (77: the test was skipped, ctest's SKIP_RETURN_CODE.)
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || show_session_logs
exit "$status"
