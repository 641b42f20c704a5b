#!/usr/bin/env bash
# Writes po/glimt.pot, the template of every text that Glimt translates, from
# the texts marked TRANS or NEEDS_TRANS in Source/, the menu entries' names,
# comments and keywords (desktop/*.desktop.in) and the metainfo's summary,
# description and screenshot captions (packaging/), and the Windows
# installer's own texts (packaging/windows/installer.pot). Run it after changing a
# text, then bring each language up to date with it:
#   scripts/translation_template.sh && for po in po/*.po; do msgmerge --update --no-wrap "$po" po/glimt.pot; done
# With --to FILE it writes the template there instead (the tests compare it).
set -euo pipefail
cd "$(dirname "$0")/.."

output=po/glimt.pot
if [[ ${1:-} == --to ]]; then
    output=$2
fi

# Sorted, so that the template does not depend on the order the files are listed in.
mapfile -t sources < <(git ls-files 'Source/*.cpp' 'Source/*.h' 2>/dev/null || find Source -name '*.cpp' -o -name '*.h')
mapfile -t sources < <(printf '%s\n' "${sources[@]}" | LC_ALL=C sort)

options=(--from-code=UTF-8 --add-comments=TRANSLATORS: --add-location=file --no-wrap --sort-by-file
         --package-name=Glimt --package-version="$(sed -n 's/^project (Glimt VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
         --copyright-holder="Glimt developers" --msgid-bugs-address="the Glimt developers (see README.md)")

# Each kind of source into a template of its own, joined in this order below.
parts=$(mktemp -d)
trap 'rm -rf "$parts"' EXIT

xgettext --language=C++ --keyword= --keyword=TRANS --keyword=NEEDS_TRANS "${options[@]}" \
    --output="$parts/program.pot" "${sources[@]}"

# The menu entries: their Name, GenericName, Comment and Keywords.
xgettext --language=Desktop "${options[@]}" --output="$parts/desktop.pot" desktop/*.desktop.in

# The metainfo, as the build writes it in English (packaging/Metainfo.cmake),
# under its installed name, which tells xgettext to read it by gettext's
# metainfo rules; the name it is listed under is the build folder's.
metainfo=packaging/$(sed -n 's/^set (GLIMT_APPSTREAM_ID \(.*\))$/\1/p' packaging/Metainfo.cmake).metainfo.xml
cmake -DOUTPUT="$parts/english/$metainfo" -P packaging/Metainfo.cmake
xgettext --directory="$parts/english" "${options[@]}" --output="$parts/metainfo.pot" "$metainfo"

# The Windows installer's own texts are written in a template by hand.
msgcat --use-first --no-wrap --output-file="$output" "$parts/program.pot" "$parts/desktop.pot" "$parts/metainfo.pot" \
    packaging/windows/installer.pot

# The creation date would change the template on every run; the texts are what matter.
sed -i '/^"POT-Creation-Date:/d' "$output"
