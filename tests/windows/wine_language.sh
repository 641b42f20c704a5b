#!/usr/bin/env bash
# A Windows program under Wine for a German user: Wine takes the user's
# display language from the Unix locale of the session (LC_ALL, else
# LC_MESSAGES, else LANG; LANGUAGE it ignores), and the program speaks it.
# The captions read as po/de.po translates them, and the training error after
# "Train some more" is written with a decimal comma, six decimals as in
# English ("0,093456").
#
# Usage: wine_language.sh PREFIX_TEMPLATE PROGRAM.exe TITLE CLOSE_REQUEST PO_FOLDER
set -u

template=$1 program=$2 title=$3 close_request=$4 po_folder=$5
source "$(dirname "$0")/../window_driver.sh"
source "$(dirname "$0")/wine.sh"
use_wine_prefix "$template" || exit 1
trap 'kill "${PROGRAM_PID:-}" 2>/dev/null; end_wine' EXIT

layout "$title" || exit 2
work=$WINE_WORK

error_caption=$(po_translation "$po_folder/de.po" "Training Error:")
train_button=$(po_translation "$po_folder/de.po" "Train some more")
if [ -z "$error_caption" ] || [ -z "$train_button" ]; then
    echo "FAILED: po/de.po translates neither or only one of \"Training Error:\" and \"Train some more\""
    exit 1
fi

german_session || exit 1
launcher=$work/$title
printf '#!/bin/sh\nexec %s wine %q "$@"\n' "$(printf '%q ' "${IN_GERMAN[@]}")" "$program" >"$launcher"
chmod +x "$launcher"

start_program "$launcher" "$title" || exit 1

caption_pattern=$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$error_caption")
check "error caption in German" "$error_caption" \
    "$(settled_text "$work/start.png" 290 90 90 25 "^${caption_pattern}\$")"
check "Train button in German" "$train_button" "$(text_in "$work/start.png" 380 60 90 25)"

click $TRAIN_X $TRAIN_Y
check "epochs so far after training" "10" "$(settled_text "$work/trained.png" "${TOTAL_LABEL[@]}" '^10$')"
error=$(settled_text "$work/trained.png" "${ERROR_LABEL[@]}" '^[0-9],[0-9]{6}$')
[[ "$error" =~ ^[0-9],[0-9]{6}$ ]] && echo "ok: error after training with a decimal comma: $error" \
    || fail "error after training: expected six decimals after a comma, got '$error'"

close_window "$close_request"
check "exit status after the close request" 0 "$EXIT_STATUS"

finish
