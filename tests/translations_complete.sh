#!/usr/bin/env bash
# The translations are complete: po/glimt.pot is what
# scripts/translation_template.sh writes from today's sources (the programs'
# texts, the menu entries and the metainfo), so no text is left out of it; and
# every language of po/LINGUAS translates each of its messages, none of them
# fuzzy (msgcmp against the template, msgfmt --check --statistics), so that a
# learner meets no English in a translated program, menu or software centre.
#
# Usage: translations_complete.sh
set -u

source_dir=$(cd "$(dirname "$0")/.." && pwd)
source "$source_dir/tests/window_driver.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The script leaves out the template's creation date; the revision date is left
# out here as well, in case a tool stamped the committed one.
dateless() { grep -vE '^"(POT-Creation|PO-Revision)-Date:' "$1"; }

if "$source_dir/scripts/translation_template.sh" --to "$work/glimt.pot" >"$work/template.log" 2>&1; then
    if difference=$(diff <(dateless "$source_dir/po/glimt.pot") <(dateless "$work/glimt.pot")); then
        echo "ok: po/glimt.pot is current"
    else
        fail "po/glimt.pot is not what scripts/translation_template.sh writes (< committed, > written now):
$difference"
    fi
else
    cat "$work/template.log"
    fail "scripts/translation_template.sh failed"
fi

mapfile -t languages < <(sed -n 's/^\([^#[:space:]][^[:space:]]*\)[[:space:]]*$/\1/p' "$source_dir/po/LINGUAS")
[ ${#languages[@]} -gt 0 ] || fail "po/LINGUAS names no language"

for language in "${languages[@]}"; do
    po=$source_dir/po/$language.po
    [ -f "$po" ] || { fail "po/LINGUAS names $language, which has no po/$language.po"; continue; }

    if said=$(msgcmp "$po" "$source_dir/po/glimt.pot" 2>&1); then
        echo "ok: po/$language.po has every message of the template"
    else
        fail "msgcmp po/$language.po po/glimt.pot ($(grep -c . <<<"$said") lines, the first five): $(head -n 5 <<<"$said")"
    fi

    # msgfmt names the untranslated and fuzzy messages only when there are any.
    said=$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$po" 2>&1)
    status=$?
    statistics=$(grep -E '[0-9]+ translated message' <<<"$said")
    if [ $status -eq 0 ] && [ -n "$statistics" ] && ! grep -qE 'untranslated|fuzzy' <<<"$statistics"; then
        echo "ok: po/$language.po is complete: $statistics"
    else
        fail "po/$language.po is not complete or not valid: $said"
    fi
done

finish
