# The menu entries and the metainfo as installed, in a German session and an
# English one: sourced by install.sh and package.sh, after window_driver.sh
# (check, fail, german_locale, po_translation).

MENU_LANGUAGES_HOME=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# menu_languages DATA_DIR PROGRAM...: each program's menu entry, found by
# GLib's own lookup (desktop_entry.py) with DATA_DIR as the only data folder,
# has in a German session (LANG=de_DE.UTF-8) the Name, GenericName, Comment
# and Keywords that po/de.po gives the English ones of
# desktop/<program>.desktop.in, and those English ones in an English session
# (C.UTF-8); and DATA_DIR/metainfo's file has, beside its English summary and
# paragraphs, their German ones as xml:lang="de".
menu_languages()
{
    local data=$1 po=$MENU_LANGUAGES_HOME/../po program template key session expected found said i
    local -a fields=(Name GenericName Comment Keywords)
    local -A in_english in_german
    shift
    MENU_LANGUAGES_WORK=$(mktemp -d)

    # A German locale of the test's own: the machine need not have it.
    if ! said=$(german_locale "$MENU_LANGUAGES_WORK/locales" 2>&1); then
        fail "$said"
        rm -rf "$MENU_LANGUAGES_WORK"
        return
    fi
    msgfmt -o "$MENU_LANGUAGES_WORK/de.mo" "$po/de.po" || { fail "msgfmt po/de.po"; rm -rf "$MENU_LANGUAGES_WORK"; return; }

    for program in "$@"; do
        template=$MENU_LANGUAGES_HOME/../desktop/$program.desktop.in
        for key in "${fields[@]}"; do
            in_english[$key]=$(sed -n "s/^$key=//p" "$template")
            in_german[$key]=$(in_german "${in_english[$key]}")
        done
        # Without a German name of its own the German session proves nothing.
        [ "${in_german[Name]}" != "${in_english[Name]}" ] || fail "po/de.po has no German name for ${in_english[Name]}"

        for session in C.UTF-8 de_DE.UTF-8; do
            found=$(menu_session "$session" "$program.desktop")
            check "$program.desktop's file, found by GLib in a $session session" \
                "$data/applications/$program.desktop" "$(sed -n 1p <<<"$found")"
            for ((i = 0; i < ${#fields[@]}; ++i)); do
                key=${fields[i]}
                if [ "$session" == C.UTF-8 ]; then expected=${in_english[$key]}; else expected=${in_german[$key]}; fi
                check "$program.desktop's $key in a $session session" "$expected" "$(sed -n "$((i + 2))p" <<<"$found")"
            done
        done
    done

    metainfo_in_german "$data"/metainfo/*.metainfo.xml
    rm -rf "$MENU_LANGUAGES_WORK"
}

# in_german TEXT: its German translation in po/de.po, or TEXT itself where it has none.
in_german()
{
    local translated
    translated=$(po_translation "$MENU_LANGUAGES_HOME/../po/de.po" "$1")
    echo "${translated:-$1}"
}

# menu_session LANG DESKTOP_ID: desktop_entry.py in a session of that
# language, which has DATA_DIR (menu_languages' $data) as its only data folder,
# the programs installed beside it on its PATH (GLib passes over an entry whose
# program it cannot find) and a home of its own.
menu_session()
{
    env -i PATH="$(dirname "$data")/bin:/usr/bin:/bin" HOME="$MENU_LANGUAGES_WORK/home" LOCPATH="$MENU_LANGUAGES_WORK/locales" LANG="$1" \
        XDG_DATA_HOME="$MENU_LANGUAGES_WORK/home/data" XDG_CONFIG_HOME="$MENU_LANGUAGES_WORK/home/config" \
        XDG_DATA_DIRS="$data" GIO_USE_VFS=local \
        python3 "$MENU_LANGUAGES_HOME/desktop_entry.py" "$2" 2>&1
}

# metainfo_in_german FILE: its summary and each paragraph of its description
# are there once more with xml:lang="de", in po/de.po's words.
metainfo_in_german()
{
    [ -f "$1" ] || { fail "no metainfo file in $(dirname "$1")"; return; }
    local said
    said=$(python3 - "$1" "$MENU_LANGUAGES_WORK/de.mo" <<'EOF'
import gettext, sys, xml.etree.ElementTree as tree

german = gettext.GNUTranslations (open (sys.argv[2], "rb")).gettext
component = tree.parse (sys.argv[1]).getroot()
language = "{http://www.w3.org/XML/1998/namespace}lang"
words = lambda element: " ".join ("".join (element.itertext()).split())

def compare (what, english, translated):
    english = [words (element) for element in english]
    translated = [words (element) for element in translated]
    expected = [german (text) for text in english]
    if not english or translated != expected or expected == english:
        print ("FAILED: the metainfo's %s in German: expected %r, got %r" % (what, expected, translated))
    else:
        print ("ok: the metainfo's %s in German: %r" % (what, translated))

summaries = component.findall ("summary")
compare ("summary", [s for s in summaries if language not in s.attrib], [s for s in summaries if s.get (language) == "de"])
paragraphs = component.findall ("description/p")
compare ("paragraphs", [p for p in paragraphs if language not in p.attrib], [p for p in paragraphs if p.get (language) == "de"])
EOF
)
    echo "$said"
    grep -q '^FAILED' <<<"$said" && fail "the metainfo $(basename "$1") in German"
}
