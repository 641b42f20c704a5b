#!/usr/bin/env bash
# wide_face.sh under Wine: the Windows program asks for Verdana, Windows' own
# face, which Wine lacks. As wide a face stands in for it: the prefix
# substitutes DejaVu Sans for Verdana and for Bitstream Vera Sans (the face
# Wine would pick next), and wide_face.sh makes DejaVu Sans the only system
# face that Wine finds.
#
# Usage: wine_wide_face.sh PREFIX_TEMPLATE PROGRAM.exe TITLE CLOSE_REQUEST
set -u

template=$1 program=$2 title=$3 close_request=$4
source "$(dirname "$0")/wine.sh"
use_wine_prefix "$template" || exit 1
trap end_wine EXIT

cat >"$WINE_WORK/substitutes.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"Verdana"="DejaVu Sans"
"Bitstream Vera Sans"="DejaVu Sans"
REG
wine regedit /S "$(winepath -w "$WINE_WORK/substitutes.reg")" || { echo "FAILED: regedit"; exit 1; }
wineserver -w

launcher=$WINE_WORK/$title
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$program" >"$launcher"
chmod +x "$launcher"

"$(dirname "$0")/../wide_face.sh" "$launcher" "$title" "$close_request"
