#!/usr/bin/env bash
# "Train some more" in a wide face, on the display that with_display.sh gives
# the program: with DejaVu Sans the only face the program can find (as wide as
# Verdana, Windows' face, and much wider than Liberation Sans), the button's
# text stands on one line, reads as "Train some more" whole, and its glyphs are
# at least as tall as those of "Reset". JUCE's own drawing wraps it onto two
# lines of glyphs about 7 pixels high.
#
# The faces the program sees are the test's own: JUCE on Linux finds its fonts
# in the folders of JUCE_FONT_PATH, Wine through fontconfig (FONTCONFIG_FILE).
# Both name one folder holding DejaVu Sans alone. (Under Wine the program asks
# for Verdana: wine_wide_face.sh substitutes DejaVu Sans for it.)
#
# Usage: wide_face.sh BINARY TITLE CLOSE_REQUEST
set -u

binary=$1 title=$2 close_request=$3
source "$(dirname "$0")/window_driver.sh"
work=$(mktemp -d)
trap 'kill "${PROGRAM_PID:-}" 2>/dev/null; rm -rf "$work"' EXIT

dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -f "$dejavu" ] || { echo "FAILED: no $dejavu (Debian's fonts-dejavu-core)"; exit 1; }
mkdir -p "$work/fonts"
ln -s "$dejavu" "$work/fonts/"
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$work/fonts</dir>
  <cachedir>$work/font-cache</cachedir>
</fontconfig>
CONF
export JUCE_FONT_PATH=$work/fonts FONTCONFIG_FILE=$work/fonts.conf

layout "$title" || exit 2
start_program "$binary" "$title" || exit 1
screenshot "$work/shot.png"

# text_band WHAT X Y: the text of the 90 x 25 button at (X, Y), inside its
# outline, read and measured; sets BAND_HEIGHT to the height of its dark rows.
text_band()
{
    local what=$1 x=$(($2 + 3)) y=$(($3 + 3)) first last gaps
    check "\"$what\" read" "$what" "$(text_in "$work/shot.png" "$x" "$y" 84 19)"
    read -r first last gaps <<<"$(dark_rows "$work/shot.png" "$x" "$y" 84 19)"
    BAND_HEIGHT=0
    [ "$first" == none ] && { fail "no text drawn on \"$what\""; return; }
    BAND_HEIGHT=$((last - first + 1))
    # One line of this 15-pixel font spans less than 15 rows; two lines of it
    # shrunk to fit leave a row of white between them.
    [ "$gaps" -eq 0 ] && [ "$BAND_HEIGHT" -lt 15 ] && echo "ok: \"$what\" on one line, $BAND_HEIGHT px high" \
        || fail "\"$what\" is not one line: its dark rows span $BAND_HEIGHT px with $gaps empty rows between"
}

text_band "Reset" $((RESET_X - 45)) $((RESET_Y - 12))
reset_height=$BAND_HEIGHT
text_band "Train some more" 380 60
[ "$BAND_HEIGHT" -ge "$reset_height" ] && [ "$reset_height" -gt 0 ] \
    && echo "ok: \"Train some more\" is as tall as \"Reset\" ($BAND_HEIGHT px, \"Reset\" $reset_height px)" \
    || fail "\"Train some more\" is $BAND_HEIGHT px high, less than the $reset_height px of \"Reset\""

close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"

finish
