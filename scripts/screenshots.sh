#!/usr/bin/env bash
# Makes docs/Glimt_*.png from the real programs: each lights a digit's segments
# with the mouse, trains 2000 epochs and is photographed; Glimt_7to10 once more
# on a desktop that asks for 150 % (Xft.dpi 144), as docs/Glimt_7to10-150.png;
# its learning curve after 2000 epochs, "Reset" and 20000 epochs, as
# docs/learning_curve.png ("curve" photographs that alone); and inside its
# network after 2000 epochs, reading a 3 with hidden neuron 3 pointed at, as
# docs/inside_the_network.png ("inside" photographs that alone); and
# Glimt_7to10 in each language of po/LINGUAS, as docs/languages/<language>.png
# ("languages" photographs those alone).
#   scripts/screenshots.sh [BUILD_DIRECTORY [curve|inside|languages]]      (build-test by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
only=${2:-}

if [ -z "${GLIMT_ON_PRIVATE_DISPLAY:-}" ]; then
    GLIMT_ON_PRIVATE_DISPLAY=1 GLIMT_SCREEN=2560x1440x24 exec tests/with_display.sh "$0" "$build" "$only"
fi

source tests/window_driver.sh

# The package's own font only, whatever else this machine has (another copy of
# Liberation Sans draws slightly differently): the pictures show what a machine
# with the package shows.
export JUCE_FONT_PATH=${JUCE_FONT_PATH:-/usr/share/fonts/truetype/liberation2}

# Where each segment slider's thumb rests at 0, and a point past its far end.
declare -A thumb=( [a]="104 55" [b]="207 157" [c]="207 292" [d]="104 324" [e]="77 292" [f]="77 157" [g]="104 189" )
declare -A past_end=( [a]="240 55" [b]="207 20" [c]="207 150" [d]="240 324" [e]="77 150" [f]="77 20" [g]="240 189" )

# at N: N logical pixels of the window at the scale photographed.
at() { awk -v n="$1" -v s="$scale" 'BEGIN { printf "%.0f\n", n * s }'; }

photograph() # PROGRAM SEGMENTS [FILE]
{
    local program=$1 segments=$2 file=${3:-docs/$1.png}
    start_program "$build/${program}_artefacts/Release/$program" "$program"

    local s x0 y0 x1 y1
    for s in $(echo "$segments" | grep -o .); do
        read -r x0 y0 <<<"${thumb[$s]}"
        read -r x1 y1 <<<"${past_end[$s]}"
        drag "$(at "$x0")" "$(at "$y0")" "$(at "$x1")" "$(at "$y1")"
    done

    screenshot "$file"
    local untrained n total=()
    for n in "${TOTAL_LABEL[@]}"; do
        total+=("$(at "$n")")
    done
    untrained=$(region "$file" "${total[@]}")
    type_into "$(at $EDITOR_X)" "$(at $EDITOR_Y)" 2000
    click "$(at $TRAIN_X)" "$(at $TRAIN_Y)"
    changes "$file" "${total[@]}" "$untrained"
    kill "$PROGRAM_PID"
    wait "$PROGRAM_PID" 2>/dev/null || true
    echo "$file"
}

# The learning curve, opened with Ctrl+L beside the main window.
photograph_curve()
{
    local program=Glimt_7to10 file=docs/learning_curve.png count total
    start_program "$build/${program}_artefacts/Release/$program" "$program"
    local main=$WINDOW main_x=$WINDOW_X main_y=$WINDOW_Y

    for count in 2000 reset 20000; do
        WINDOW=$main WINDOW_X=$main_x WINDOW_Y=$main_y
        screenshot "$work/main.png"
        total=$(region "$work/main.png" "${TOTAL_LABEL[@]}")
        if [ "$count" == reset ]; then
            layout "$program"
            click "$RESET_X" "$RESET_Y"
        else
            type_into "$EDITOR_X" "$EDITOR_Y" "$count"
            click "$TRAIN_X" "$TRAIN_Y"
        fi
        changes "$work/main.png" "${TOTAL_LABEL[@]}" "$total"
    done

    xdotool key ctrl+l
    WINDOW=$(xdotool search --sync --onlyvisible --name "^$program: learning curve\$" | head -n 1)
    # Once it has painted its curves, drawn after the window shows.
    for _ in $(seq 1 50); do
        screenshot "$file"
        [ "$(pixel "$file" 80 60)" == "255 255 255" ] && break
        sleep 0.1
    done
    kill "$PROGRAM_PID"
    wait "$PROGRAM_PID" 2>/dev/null || true
    echo "$file"
}

# Inside the network, opened with Ctrl+I beside the main window once the
# network has trained on a 3; the pointer on hidden neuron 3, whose numbers
# it then shows.
photograph_inside()
{
    local program=Glimt_7to10 file=docs/inside_the_network.png total s x0 y0 x1 y1
    start_program "$build/${program}_artefacts/Release/$program" "$program"
    scale=1

    for s in a b c d g; do
        read -r x0 y0 <<<"${thumb[$s]}"
        read -r x1 y1 <<<"${past_end[$s]}"
        drag "$x0" "$y0" "$x1" "$y1"
    done

    screenshot "$work/main.png"
    total=$(region "$work/main.png" "${TOTAL_LABEL[@]}")
    type_into "$EDITOR_X" "$EDITOR_Y" 2000
    click "$TRAIN_X" "$TRAIN_Y"
    changes "$work/main.png" "${TOTAL_LABEL[@]}" "$total"

    xdotool key ctrl+i
    WINDOW=$(xdotool search --sync --onlyvisible --name "^$program: inside the network\$" | head -n 1)
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
    WINDOW_X=$X WINDOW_Y=$Y

    # Once the numbers of the neuron pointed at show (a pointer that comes
    # before the window's first paint may go unseen: it comes again).
    for _ in $(seq 1 50); do
        xdotool mousemove --sync $((WINDOW_X + 240)) $((WINDOW_Y + 150)) mousemove --sync $((WINDOW_X + 250)) $((WINDOW_Y + 156))
        screenshot "$file"
        [ "$(pixel "$file" 250 138)" == "0 0 128" ] && break
        sleep 0.1
    done
    kill "$PROGRAM_PID"
    wait "$PROGRAM_PID" 2>/dev/null || true
    echo "$file"
}

# Glimt_7to10 reading a 3 in each language it carries.
photograph_languages()
{
    local language
    mkdir -p docs/languages
    for language in $(grep -v '^#' po/LINGUAS); do
        LANG=$language.UTF-8 LANGUAGE=$language photograph Glimt_7to10 abcdg "docs/languages/$language.png"
    done
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs

if [ "$only" == languages ]; then
    scale=1
    photograph_languages
    exit
fi

if [ "$only" == curve ]; then
    photograph_curve
    exit
fi

if [ "$only" == inside ]; then
    photograph_inside
    exit
fi

scale=1
photograph Glimt_7to10 abcdg  # 3
photograph Glimt_7to7 abdeg   # 2
photograph Glimt_7to1 abc     # 7

# A desktop set to 150 %, as most desktops other than GNOME say it.
scale=1.5
echo "Xft.dpi: 144" | xrdb -nocpp -merge
photograph Glimt_7to10 abcdg docs/Glimt_7to10-150.png

echo "Xft.dpi: 96" | xrdb -nocpp -merge
photograph_curve
photograph_inside
scale=1
photograph_languages
