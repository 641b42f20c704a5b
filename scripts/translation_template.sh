#!/usr/bin/env bash
# Writes po/glimt.pot, the template of every text that Glimt translates, from
# the texts marked TRANS or NEEDS_TRANS in Source/. Run it after changing a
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

xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=TRANS --keyword=NEEDS_TRANS \
    --add-comments=TRANSLATORS: --add-location=file --no-wrap --sort-by-file \
    --package-name=Glimt --package-version="$(sed -n 's/^project (Glimt VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" \
    --copyright-holder="Glimt developers" --msgid-bugs-address="the Glimt developers (see README.md)" \
    --output="$output" "${sources[@]}"

# The creation date would change the template on every run; the texts are what matter.
sed -i '/^"POT-Creation-Date:/d' "$output"
