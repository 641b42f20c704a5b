#!/usr/bin/env bash
# Where the desktop offers no accessibility bus the program starts and works
# exactly as without a screen reader bridge, and says nothing: with no session
# bus at all, and with a session bus that has no accessibility bus to give.
# Runs on the display that with_display.sh gives it.
#
# Usage: without_accessibility_bus.sh BINARY TITLE CLOSE_REQUEST
set -u

binary=$1 title=$2 close_request=$3
source "$(dirname "$0")/window_driver.sh"
work=$(mktemp -d)
bus_pid=
trap 'kill "$PROGRAM_PID" $bus_pid 2>/dev/null; rm -rf "$work"' EXIT

# use WHAT: starts the program, lights segment a with the keys, closes it.
use()
{
    start_program "$binary" "$title" 2>"$work/stderr" || { fail "$1: no window"; return; }
    press Right 200
    check "$1: segment a lit with Right" "255 0 0" "$(settled_pixel "$work/lit.png" 95 43 "255 0 0")"
    close_window "$close_request"
    check "$1: exit status after the close request" 0 "$EXIT_STATUS"
    check "$1: nothing said on standard error" "" "$(cat "$work/stderr")"
}

mkdir -m 700 "$work/runtime"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS NO_AT_BRIDGE
export XDG_RUNTIME_DIR=$work/runtime HOME=$work

use "no session bus"

# A session bus that knows no services, so no accessibility bus launcher.
cat > "$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=3 3>"$work/address" 2>/dev/null &
bus_pid=$!
for _ in $(seq 1 100); do
    [ -s "$work/address" ] && break
    sleep 0.1
done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/address")
export DBUS_SESSION_BUS_ADDRESS

use "a session bus without an accessibility bus"

finish
