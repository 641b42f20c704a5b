#!/usr/bin/env bash
# Start-up time and memory of the three programs against an empty JUCE window
# of the same kind (bench/EmptyWindow.cpp), on a private Xvfb.
#
#     bench/startup.sh [BUILD_DIR [RUNS]]
#
# BUILD_DIR defaults to build-bench beside this script's folder, RUNS to 10.
# Each run starts a program and times it, with map_timer, from just before the
# fork to the server mapping its window; resident memory (VmRSS) is read at that
# moment and again half a second later. The programs take turns, run by run,
# after one unrecorded run each to warm the file cache. Prints medians.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
runs=${2:-10}
settle_ms=500

timer=$build/bench/map_timer
baseline=Glimt_EmptyWindow
programs=(Glimt_7to10 Glimt_7to7 Glimt_7to1)

path_of() {
    if [ "$1" = "$baseline" ]; then
        echo "$build/bench/${1}_artefacts/Release/$1"
    else
        echo "$build/${1}_artefacts/Release/$1"
    fi
}

for name in "$baseline" "${programs[@]}"; do
    if [ ! -x "$(path_of "$name")" ]; then
        echo "startup.sh: $(path_of "$name") is missing; build with -DCMAKE_BUILD_TYPE=Release first" >&2
        exit 1
    fi
done

if [ ! -x "$timer" ]; then
    echo "startup.sh: $timer is missing" >&2
    exit 1
fi

# A display of our own.
source "$here/../tests/window_driver.sh"
work=$(mktemp -d)
trap 'kill "${XVFB_PID:-}" 2>/dev/null || true; wait "${XVFB_PID:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
start_xvfb 1280x1024x24 || { echo "startup.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=$XVFB_DISPLAY

measure() { # name -> appends "map_ms rss_at_map rss_settled" to $work/name
    local line
    line=$("$timer" "$1" "$settle_ms" "$(path_of "$1")")
    echo "$line" | sed -E 's/map_ms=([^ ]+) rss_kb_at_map=([^ ]+) rss_kb_settled=([^ ]+)/\1 \2 \3/' >> "$work/$1"
}

median() { # column file
    sort -g -k "$1,$1" "$2" | awk -v c="$1" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for name in "$baseline" "${programs[@]}"; do
    measure "$name"
    rm -f "$work/$name"
done

# Take turns, rotating who goes first so that no program always follows another.
everyone=("$baseline" "${programs[@]}")
count=${#everyone[@]}

for run in $(seq 1 "$runs"); do
    for offset in $(seq 0 $((count - 1))); do
        measure "${everyone[$(((run + offset) % count))]}"
    done
done

base_ms=$(median 1 "$work/$baseline")
base_map_kb=$(median 2 "$work/$baseline")
base_kb=$(median 3 "$work/$baseline")

echo "Medians of $runs runs on $DISPLAY (Xvfb, no window manager); memory read at the map and ${settle_ms} ms later."
printf '%-18s %10s %8s %8s %8s %11s %12s %10s\n' program "start ms" min max "x empty" "RSS@map MB" "RSS+0.5s MB" "+MB empty"

for name in "$baseline" "${programs[@]}"; do
    ms=$(median 1 "$work/$name")
    map_kb=$(median 2 "$work/$name")
    kb=$(median 3 "$work/$name")
    min_ms=$(sort -g "$work/$name" | head -n 1 | cut -d' ' -f1)
    max_ms=$(sort -g "$work/$name" | tail -n 1 | cut -d' ' -f1)
    awk -v n="$name" -v ms="$ms" -v lo="$min_ms" -v hi="$max_ms" -v b="$base_ms" -v mk="$map_kb" -v k="$kb" -v bk="$base_kb" 'BEGIN {
        printf "%-18s %10.1f %8.1f %8.1f %8.2f %11.1f %12.1f %10.2f\n", n, ms, lo, hi, ms / b, mk / 1024, k / 1024, (k - bk) / 1024
    }'
done

echo "Targets: start-up within 1.2x of the empty window, memory within 2 MB of it."
