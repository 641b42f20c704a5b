#!/usr/bin/env bash
# A short lesson with Orca and the keys alone, never the keypad, as a blind
# learner takes it, in the desktop session that a11y_session.sh gives it.
# Orca's debug log records what it speaks, speech synthesizer or not. What the
# window shows is read beside it from the accessibility bus (screen_shows.py),
# and Orca must say those numbers and that digit, however it words them:
#  - each control's name and role after Tab, segments as horizontal or
#    vertical sliders as they are drawn, and the network's answer after a
#    segment's name;
#  - after every move of a segment by End, Home, Page Up or Page Down, the
#    answer shown, changed or not, even where the segment did not move;
#  - Tab into the epochs editor selects its count ("selected"), so that the
#    count typed replaces it; Return there trains, as "Train some more" does;
#  - after "Train some more", the training error and the epoch total shown;
#    after "Reset", the total 0 and the new network's answer;
#  - in Glimt_7to7, "where am I" on an output segment says what the outputs
#    draw;
#  - no bracket in any control's name that Orca says.
# Orca's own keys stay Orca's: the keypad's 8 reads a line and leaves the
# slider where it is, its Enter tells where the focus is and presses no button.
# And keys typed while the registry answers nothing reach the program after
# its two-second limit, in the order they were typed.
#
# Orca refuses to start while another Orca of the same user runs anywhere on the
# machine, so it gets a process namespace of its own (which takes root).
#
# What explains a failure is kept and shown with it: the end of Orca's debug log
# and of its own output here, the speech server's and the session daemons'
# logs by a11y_session.sh. Orca that has said nothing at all for a minute (or
# has ended) ends the test at once, as every check after would wait out its time.
#
# Usage: screen_reader_orca.sh BINARY TITLE CLOSE_REQUEST
set -u

binary=$1 title=$2 close_request=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_driver.sh"
work=$(mktemp -d)
source "$here/orca_session.sh"
registry_stopped=

trap '[ -n "$registry_stopped" ] && kill -CONT "$A11Y_REGISTRY_PID"; kill "$PROGRAM_PID" $monitor_pid 2>/dev/null; stop_orca; rm -rf "$work"' EXIT

if ! unshare --pid --fork --mount-proc true 2>/dev/null; then
    echo "screen_reader_orca.sh: Orca needs a process namespace of its own, which takes root; skipped"
    exit 77
fi

# The digits' segments a to g, as the network is trained on them.
digit_segments=(1111110 0110000 1101101 1111001 0110011 1011011 1011111 1110000 1111111 1111011)

# read_answer: reads the screen and sets answer to what the output panel shows,
# as the numbers and the digit that Orca must say: Glimt_7to10 its digit and
# that digit's score to tenths, Glimt_7to1 its digit and the raw output to
# hundredths (as far as the screen writes them, never rounded up), Glimt_7to7
# the digit its lit outputs (above one half) draw, or their letters.
answer=()
read_answer()
{
    read_screen
    case $title in
        Glimt_7to10)
            local digit=${shown[Number output]}
            answer=("$digit" "${shown[Output $digit]:0:3}") ;;
        Glimt_7to1)
            answer=("${shown[Number output]}" "${shown[Raw output]:0:4}") ;;
        Glimt_7to7)
            local lit="" letters=() name digit
            for name in "A, top" "B, upper right" "C, lower right" "D, bottom" "E, lower left" "F, upper left" "G, middle"; do
                if awk -v v="${shown[Output $name]}" 'BEGIN { exit ! (v > 0.5) }'; then
                    lit+=1
                    letters+=("$(tr A-G a-g <<<"${name%%,*}")")
                else
                    lit+=0
                fi
            done
            answer=("${letters[@]}")
            for digit in "${!digit_segments[@]}"; do
                [ "${digit_segments[digit]}" == "$lit" ] && answer=("$digit")
            done ;;
    esac
    return 0
}

start_program "$binary" "$title" 2>"$work/stderr" || exit 1

start_orca
spoken "$title frame" || fail "Orca did not present the window"
# Orca is ready once it has presented the focused control; on a busy machine it
# may still be setting up and miss the first change of focus, so once more,
# as a user would, before that counts as a failure.
spoken "Segment A, top horizontal slider"
read_answer
heard "${answer[@]}" || fail "Orca did not say the answer (${answer[*]}) after segment a's name"

# focus KEY CONTROL: KEY moves the focus to CONTROL, which Orca names with its
# role (and, for a segment, the answer after it).
focus()
{
    mark
    press "$1"
    if ! spoken "$2"; then
        fail "Orca did not say \"$2\" after $1"
        return 1
    fi
    if [[ $2 == Segment* ]]; then
        read_answer
        heard "${answer[@]}" || fail "Orca did not say the answer (${answer[*]}) after \"$2\""
    fi
    return 0
}

if ! focus Tab "Segment B, upper right vertical slider"; then
    press shift+Tab
    focus Tab "Segment B, upper right vertical slider"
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
carry_on

# Tab by Tab to the epochs editor, each once Orca has said the last: Orca
# drops a focus change that a later one overtakes, as a fast typist hears.
for control in "Segment C, lower right vertical slider" "Segment D, bottom horizontal slider" \
               "Segment E, lower left vertical slider" "Segment F, upper left vertical slider" \
               "Segment G, middle horizontal slider" "Epochs to train entry"; do
    focus Tab "$control" || break
done
carry_on

# Tab into the editor selects its count, as in GTK, and Orca says so.
spoken "selected" || fail "Orca did not say the count selected after Tab into the editor"

# A count typed while the registry answers nothing: the program asks about
# each key and holds it meanwhile, at most two seconds, so the keys come
# through while the registry stays stopped, in the order they were typed,
# and the first replaces the selected count.
read_screen
kill -STOP "$A11Y_REGISTRY_PID" && registry_stopped=yes
xdotool type --delay 20 1234
deadline=$((SECONDS + 2 * SETTLE_SECONDS))
while read_screen && [ "${shown[Epochs to train]}" != 1234 ] && [ $SECONDS -lt $deadline ]; do
    sleep 0.2
done
check "the count typed while the registry answered nothing" 1234 "${shown[Epochs to train]}"
kill -CONT "$A11Y_REGISTRY_PID" && registry_stopped=
carry_on

# trained WHAT TOTAL: once "Epochs so far" shows TOTAL, Orca says it with the
# training error shown.
trained()
{
    await_total "$1" "$2"
    # Read anew: the error may have been read before the run's last slice, and
    # the program shows the total after the error.
    read_screen
    error=${shown[Training error]}
    heard "$error" "$2" || fail "Orca did not say the training error ($error) and the total ($2) after $1"
}

# Return in the editor trains, as the form's default button.
mark
press Return
trained "Return in the editor" 1234
carry_on

focus Tab "Train some more push button"
mark
press Return
trained "\"Train some more\"" 2468
carry_on

# The keypad's Enter tells where the focus is, and presses no button: once
# Orca has said it and the focus has moved on (keys reach the program in
# order), the total is still the same.
after_train="Reset push button"
[ "$title" == Glimt_7to7 ] && after_train="Output A, top horizontal slider"
mark
press KP_Enter
spoken "Train some more" || fail "Orca did not say where the focus is with the keypad's Enter"
focus Tab "$after_train"
read_screen
check "epochs so far after the keypad's Enter" 2468 "${shown[Epochs so far]}"
carry_on

# Back to segment a, and the lesson: segments lit one by one with End until
# all seven are (an 8), g dimmed with Home (a 0) and lit a tenth with Page
# Up. Each move that changes the answer shown is heard.
back=("Train some more push button" "Epochs to train entry" "Segment G, middle horizontal slider"
      "Segment F, upper left vertical slider" "Segment E, lower left vertical slider"
      "Segment D, bottom horizontal slider" "Segment C, lower right vertical slider"
      "Segment B, upper right vertical slider" "Segment A, top horizontal slider")
for control in "${back[@]}"; do
    focus shift+Tab "$control" || break
done

# orientation SEGMENT: how a segment's slider lies, as it is drawn.
orientation()
{
    case $1 in
        A*|D*|G*) echo horizontal ;;
        *) echo vertical ;;
    esac
}

# same_value A B: whether two slider values are the same to a billionth.
same_value() { awk -v a="$1" -v b="$2" 'BEGIN { exit ! (a != "" && (a - b) ^ 2 < 1e-18) }'; }

changes=0
# move KEY SEGMENT VALUE: KEY moves the focused SEGMENT to VALUE; once the
# program shows it there, Orca says the answer, changed or not: no move is met
# with silence. (Orca 43 says a slider's new value only where it differs from
# the last value it said, whichever slider that was, and End at the end moves
# nothing.)
move()
{
    local before=("${answer[@]}") deadline=$((SECONDS + 2 * SETTLE_SECONDS))
    mark
    press "$1"
    while read_answer && ! same_value "${shown[$2]}" "$3" && [ $SECONDS -lt $deadline ]; do
        sleep 0.2
    done
    same_value "${shown[$2]}" "$3" || fail "$2 did not come to $3 after $1: ${shown[$2]}"
    [ "${answer[*]}" != "${before[*]}" ] && changes=$((changes + 1))
    heard "${answer[@]}" || fail "Orca did not say the answer (${answer[*]}) after $1 on $2"
}

read_answer
for segment in "A, top" "B, upper right" "C, lower right" "D, bottom" "E, lower left" "F, upper left" "G, middle"; do
    [ "$segment" == "A, top" ] || focus Tab "Segment $segment $(orientation "$segment") slider"
    move End "Segment $segment" 1.0
    carry_on
done
move Home "Segment G, middle" 0.0
move Page_Up "Segment G, middle" 0.1
move End "Segment G, middle" 1.0
move End "Segment G, middle" 1.0
move Page_Up "Segment G, middle" 1.0
move Page_Down "Segment G, middle" 0.9
check "moves that changed the answer shown (at least one)" yes "$([ $changes -gt 0 ] && echo yes || echo no)"

# On to "Reset", in Glimt_7to7 past its output segments, each heard by its
# name; pressed, Orca says the total 0 and the new network's answer.
outputs=()
[ "$title" == Glimt_7to7 ] && outputs=("Output A, top horizontal slider" "Output B, upper right vertical slider"
                                       "Output C, lower right vertical slider" "Output D, bottom horizontal slider"
                                       "Output E, lower left vertical slider" "Output F, upper left vertical slider"
                                       "Output G, middle horizontal slider")
for control in "Epochs to train entry" "Train some more push button" "${outputs[@]}" "Reset push button"; do
    focus Tab "$control" || break
    # "Where am I" (the keypad's Enter) on an output segment says what the outputs draw.
    if [[ $control == "Output A, top"* ]]; then
        mark
        press KP_Enter
        read_answer
        heard "${answer[@]}" || fail "Orca's where am I on $control did not say what the outputs draw (${answer[*]})"
    fi
done
mark
press Return
await_total '"Reset"' 0
read_answer
heard 0 "${answer[@]}" || fail "Orca did not say the total 0 and the new answer (${answer[*]}) after \"Reset\""

# The controls' names as the ear takes them: no bracket for Orca to say.
check "brackets in the names Orca said" "" \
      "$(grep -o "SPEECH OUTPUT: '[^']*'" "$log" | grep -E "Segment|Output [A-G]" | grep -F -e "(" -e ")")"

said_in_all

close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"
check "nothing said on standard error" "" "$(cat "$work/stderr")"

[ "$failures" -eq 0 ] || show_orca_logs
finish
