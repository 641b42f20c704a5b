#!/usr/bin/env bash
# Makes docs/Glimt_*.png from the real programs: each lights a digit's segments
# with the mouse, trains 2000 epochs and is photographed.
#   scripts/screenshots.sh [BUILD_DIRECTORY]      (build-test by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}

if [ -z "${GLIMT_ON_PRIVATE_DISPLAY:-}" ]; then
    GLIMT_ON_PRIVATE_DISPLAY=1 exec tests/with_display.sh "$0" "$build"
fi

source tests/window_driver.sh

# Where each segment slider's thumb rests at 0, and a point past its far end.
declare -A thumb=( [a]="104 55" [b]="207 157" [c]="207 292" [d]="104 324" [e]="77 292" [f]="77 157" [g]="104 189" )
declare -A past_end=( [a]="240 55" [b]="207 20" [c]="207 150" [d]="240 324" [e]="77 150" [f]="77 20" [g]="240 189" )

photograph() # PROGRAM SEGMENTS
{
    local program=$1 segments=$2
    start_program "$build/${program}_artefacts/Release/$program" "$program"

    local s
    for s in $(echo "$segments" | grep -o .); do
        # shellcheck disable=SC2086
        drag ${thumb[$s]} ${past_end[$s]}
    done

    screenshot "docs/$program.png"
    local untrained
    untrained=$(region "docs/$program.png" "${TOTAL_LABEL[@]}")
    type_into $EDITOR_X $EDITOR_Y 2000
    click $TRAIN_X $TRAIN_Y
    changes "docs/$program.png" "${TOTAL_LABEL[@]}" "$untrained"
    kill "$PROGRAM_PID"
    wait "$PROGRAM_PID" 2>/dev/null || true
    echo "docs/$program.png"
}

mkdir -p docs
photograph Glimt_7to10 abcdg  # 3
photograph Glimt_7to7 abdeg   # 2
photograph Glimt_7to1 abc     # 7
