#!/usr/bin/env bash
# The keyboard focus outline in a real program, on the display that
# with_display.sh gives it. Nothing is outlined at start; Tab outlines segment
# b, 2 px wide, in a colour with 3:1 contrast against the background and against
# the segment lit red beside it; Shift+Tab outlines segment a and leaves segment
# b's corner below it red; eight Tabs on, "Train some more" is outlined; a click
# on a slider leaves no outline anywhere, and a key brings it back.
#
# Usage: focus_outline.sh BINARY TITLE CLOSE_REQUEST
set -u

binary=$1 title=$2 close_request=$3
source "$(dirname "$0")/window_driver.sh"
work=$(mktemp -d)
trap 'kill "$PROGRAM_PID" 2>/dev/null; rm -rf "$work"' EXIT

# WCAG 2 contrast of two colours "R G B": relative luminance of each (channels
# made linear: c/255 / 12.92 up to 0.04045, ((c/255 + 0.055) / 1.055)^2.4 above;
# 0.2126 R + 0.7152 G + 0.0722 B), then (lighter + 0.05) / (darker + 0.05).
# (240, 240, 240) has L = 0.871 and (255, 0, 0) L = 0.2126: 3:1 against both
# needs L <= 0.0375. Prints whether it is 3:1 or more, and the ratio.
contrast_at_least_3()
{
    awk -v a="$1" -v b="$2" '
        function linear(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : exp(2.4 * log((c + 0.055) / 1.055)) }
        function luminance(rgb,   v) { split(rgb, v, " "); return 0.2126 * linear(v[1]) + 0.7152 * linear(v[2]) + 0.0722 * linear(v[3]) }
        BEGIN {
            la = luminance(a); lb = luminance(b)
            ratio = la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05)
            printf "%s %.2f\n", (ratio >= 3 ? "yes" : "no"), ratio
        }'
}

# outline_pixels FILE: how many pixels of the window have the outline's colour.
outline_pixels()
{
    local hex
    hex=$(printf '#%02X%02X%02X' $OUTLINE)
    convert "$1" -depth 8 txt:- | grep -ci "$hex"
}

# outlined WHAT FILE X,Y...: each point shows the outline's colour.
outlined()
{
    local what=$1 file=$2 point
    shift 2
    for point in "$@"; do
        check "$what outlined at $point" "$OUTLINE" "$(pixel "$file" "${point%,*}" "${point#*,}")"
    done
}

layout "$title" || exit 2
start_program "$binary" "$title" || exit 1

# The focus starts on segment a; where its outline and that of segment b
# would run is background until a key is pressed.
screenshot "$work/start.png"
background=$(pixel "$work/start.png" 5 5)
check "background" "240 240 240" "$background"
for point in 140,19 91,45 190,120; do
    check "nothing outlined at $point before a key" "$background" "$(pixel "$work/start.png" "${point%,*}" "${point#*,}")"
done

# Segment b's slider is 192, 70, 72 x 100; its outline the two pixels round it.
press Tab
OUTLINE=$(settled_away "$work/b.png" 190 120 "$background")
if [ "$OUTLINE" == "$background" ]; then
    fail "Tab outlined nothing left of segment b"
    close_window "$close_request"
    finish
    exit
fi
outlined "segment b" "$work/b.png" 190,120 191,120 264,120 265,120 230,68 230,69 230,170 230,171
read -r verdict ratio <<<"$(contrast_at_least_3 "$OUTLINE" "$background")"
check "outline ($OUTLINE) against the background: $ratio:1, 3:1 or more" yes "$verdict"

# Lit, segment b's rectangle (192, 70, 25 x 100) adjoins the outline's inner edge.
press Up 200
check "segment b lit with Up" "255 0 0" "$(settled_pixel "$work/b_lit.png" 192 130 "255 0 0")"
outlined "lit segment b" "$work/b_lit.png" 190,130 191,130
read -r verdict ratio <<<"$(contrast_at_least_3 "$OUTLINE" "$(pixel "$work/b_lit.png" 192 130)")"
check "outline against the lit segment: $ratio:1, 3:1 or more" yes "$verdict"

# Segment a's slider is 92, 20, 100 x 50; round it the outline would cross the
# top left corner of segment b's rectangle, which keeps its red.
press shift+Tab
check "segment a outlined after Shift+Tab" "$OUTLINE" "$(settled_pixel "$work/a.png" 140 70 "$OUTLINE")"
outlined "segment a" "$work/a.png" 90,45 91,45 192,45 193,45 140,18 140,19 140,70 140,71
for point in 192,70 193,70 192,71 193,71; do
    check "segment b's corner at $point left red" "255 0 0" "$(pixel "$work/a.png" "${point%,*}" "${point#*,}")"
done
check "segment b no longer outlined" "$background" "$(pixel "$work/a.png" 190 120)"

# "Train some more" is 380, 60, 90 x 25.
press Tab 8
check "\"Train some more\" outlined after eight Tabs" "$OUTLINE" "$(settled_pixel "$work/train.png" 425 59 "$OUTLINE")"
outlined "\"Train some more\"" "$work/train.png" 378,72 379,72 470,72 471,72 425,58 425,59 425,85 425,86
read -r verdict ratio <<<"$(contrast_at_least_3 "$OUTLINE" "$(pixel "$work/train.png" 425 88)")"
check "outline against the background below the button: $ratio:1, 3:1 or more" yes "$verdict"

# A click on segment b's slider takes the focus there, and shows no outline.
click 207 120
deadline=$((SECONDS + SETTLE_SECONDS))
while screenshot "$work/clicked.png"; left=$(outline_pixels "$work/clicked.png"); [ "$left" != 0 ] && [ $SECONDS -lt $deadline ]; do
    sleep 0.2
done
check "pixels of the outline's colour after a click on a slider" 0 "$left"

press Down
check "segment b outlined again after a key" "$OUTLINE" "$(settled_pixel "$work/again.png" 190 120 "$OUTLINE")"

close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"

finish
