#!/usr/bin/env bash
# Two copies of a program at once: each has a window of its own, and training
# in one changes neither the error nor the epoch total that the other shows.
#
# Usage: two_copies.sh BINARY TITLE CLOSE_REQUEST
set -u

binary=$1 title=$2 close_request=$3
source "$(dirname "$0")/window_driver.sh"
work=$(mktemp -d)
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
pids=()

# copy N Y: starts copy N, finds the window of that very process and moves it
# to (0, Y), clear of the other one; leaves window_driver's state pointing at it.
copy()
{
    "$binary" &
    pids[$1]=$!
    PROGRAM_PID=${pids[$1]}
    find_window "$title" --pid "${pids[$1]}" || { echo "copy $1 showed no window titled $title"; exit 1; }
    windows[$1]=$WINDOW
    xdotool windowmove --sync "$WINDOW" 0 "$2"
    use "$1"
    painted || { echo "copy $1 showed no paint at its new place"; exit 1; }
}

# use N: points window_driver's click, screenshot and close_window at copy N.
use()
{
    WINDOW=${windows[$1]} PROGRAM_PID=${pids[$1]}
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
    WINDOW_X=$X WINDOW_Y=$Y
}

# labels N: the pixels of copy N's error and epoch total labels. Taken from the
# whole screen: ImageMagick's shot of one window of two can wait forever for an
# expose event that never comes.
labels()
{
    use "$1"
    timeout 10 import -window root "$work/screen.png" || { echo "no screenshot"; return; }
    echo "$(region "$work/screen.png" $((WINDOW_X + ERROR_LABEL[0])) $((WINDOW_Y + ERROR_LABEL[1])) "${ERROR_LABEL[@]:2}")" \
         "$(region "$work/screen.png" $((WINDOW_X + TOTAL_LABEL[0])) $((WINDOW_Y + TOTAL_LABEL[1])) "${TOTAL_LABEL[@]:2}")"
}

# trained N BEFORE: whether both of copy N's labels, the error and the epoch
# total, move away from BEFORE in time; each changes on every training run.
trained()
{
    local deadline=$((SECONDS + SETTLE_SECONDS)) before now
    read -r -a before <<<"$2"
    while [ $SECONDS -lt $deadline ]; do
        read -r -a now <<<"$(labels "$1")"
        [ "${now[0]}" != "${before[0]}" ] && [ "${now[1]}" != "${before[1]}" ] && return 0
        sleep 0.2
    done
    return 1
}

windows=()
copy 1 0
copy 2 520
[ "${windows[1]}" != "${windows[2]}" ] || fail "both copies share one window"

first=$(labels 1) second=$(labels 2)

use 1
click $TRAIN_X $TRAIN_Y
trained 1 "$first" || fail "training copy 1 changed none of its labels"
[ "$(labels 2)" == "$second" ] || fail "training copy 1 changed copy 2's labels"
first=$(labels 1)

use 2
type_into $EDITOR_X $EDITOR_Y 3
click $TRAIN_X $TRAIN_Y
trained 2 "$second" || fail "training copy 2 changed none of its labels"
[ "$(labels 1)" == "$first" ] || fail "training copy 2 changed copy 1's labels"

for n in 1 2; do
    use "$n"
    close_window "$close_request"
    [ "$EXIT_STATUS" == 0 ] || fail "copy $n's exit status after the close request: $EXIT_STATUS"
done

finish
