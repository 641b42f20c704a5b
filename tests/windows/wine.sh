# Sourced by the Windows tests: Wine as they run it. Quiet, with the offers to
# install Mono and Gecko declined and without Wine's menu builder, which would
# write desktop entries for installed programs into this machine's menus.
export WINEDEBUG=-all
# Wine takes its time to end a program on a busy machine: a minute, not 20 s.
export CLOSE_SECONDS=60
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine answers JUCE's waits for the vertical blank through Mesa, whose shader
# cache would write into this user's home; and as the program exits, Mesa waits
# for its cache thread, which on a busy machine outlasts the half second that
# Wine's server gives a process whose Windows side has ended: the server then
# kills it (exit status 137, with Windows' own exit code 0).
export MESA_SHADER_CACHE_DISABLE=true

# use_wine_prefix TEMPLATE: a private Wine prefix copied from TEMPLATE (made by
# wine_prefix.sh), so that tests running at once share no Wine server; sets
# WINEPREFIX. The copy links the template's files rather than copying them,
# all but the registry, which Wine rewrites. end_wine stops its Wine server and
# removes it.
use_wine_prefix()
{
    if [ ! -f "$1/system.reg" ]; then
        echo "no Wine prefix at $1 (wine_prefix.sh makes it)" >&2
        return 1
    fi

    WINE_WORK=$(mktemp -d)
    cp -al "$1" "$WINE_WORK/prefix" || return 1
    local registry
    for registry in "$1"/*.reg; do
        cp --remove-destination "$registry" "$WINE_WORK/prefix/"
    done
    export WINEPREFIX=$WINE_WORK/prefix
}

end_wine()
{
    [ -n "${WINE_WORK:-}" ] || return 0
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    rm -rf "$WINE_WORK"
}

# wine_launcher TITLE PROGRAM.exe: writes a command named TITLE into the
# prefix's work folder that starts the program under Wine in this prefix, as
# the Linux tests start a program (exec keeps the process they wait for), and
# says its path.
wine_launcher()
{
    local launcher=$WINE_WORK/$1
    printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$2" >"$launcher"
    chmod +x "$launcher"
    echo "$launcher"
}

# titled_window TITLE: the program's window titled TITLE, once it shows
# (within SETTLE_SECONDS), or nothing. Looked for again and again: a search
# while Wine makes and unmakes windows can fail on one that went meanwhile.
titled_window()
{
    local found deadline=$((SECONDS + SETTLE_SECONDS))
    until found=$(xdotool search --onlyvisible --name "^${1}\$" 2>/dev/null | head -n 1); [ -n "$found" ] \
          || [ $SECONDS -ge $deadline ]; do
        sleep 0.1
    done
    echo "$found"
}

# closed_window TITLE WHAT: waits until the window titled TITLE has gone,
# and checks that WHAT closed it.
closed_window()
{
    local deadline=$((SECONDS + SETTLE_SECONDS))
    while xdotool search --onlyvisible --name "^${1}\$" >/dev/null 2>&1 && [ $SECONDS -lt $deadline ]; do
        sleep 0.2
    done
    xdotool search --onlyvisible --name "^${1}\$" >/dev/null 2>&1 && fail "$2 left $1 open" \
        || echo "ok: $2 closed $1"
}

# open_context_menu: a right click on the screen's background at the window's
# top left opens the context menu (the keys' Shift is read too late under
# xdotool, as Ctrl is below); returns once the menu shows.
open_context_menu()
{
    local windows deadline=$((SECONDS + SETTLE_SECONDS))
    windows=$(program_windows)
    xdotool mousemove --sync $((WINDOW_X + 5)) $((WINDOW_Y + 5)) click 3
    until [ "$(program_windows)" -gt "$windows" ] || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
}
program_windows() { xdotool search --onlyvisible --classname "^$(basename "$program" | tr 'A-Z' 'a-z')\$" 2>/dev/null | wc -l; }

# with_ctrl_held KEY TITLE: presses Ctrl+KEY, Ctrl held down until a window
# titled TITLE shows (as a person holds it: JUCE on Windows reads Ctrl with
# GetAsyncKeyState when it handles the key, after xdotool's own Ctrl+KEY
# would have let go of it, as wine_program.sh says of Shift); the window, or
# nothing.
with_ctrl_held()
{
    local window
    xdotool keydown ctrl
    xdotool key "$1"
    window=$(titled_window "$2")
    xdotool keyup ctrl
    echo "$window"
}

# registry_entry KEY NAME: the value's type and value as reg.exe shows them,
# such as "REG_DWORD 0x1" or "REG_SZ Glimt", or nothing where there is none.
registry_entry()
{
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' \
        | sed -n "s/^[[:space:]]*$2[[:space:]]\{1,\}\(REG_[A-Z_]*\)[[:space:]]\{1,\}/\1 /p"
}

# leftovers FOLDER: every file and folder under FOLDER whose name holds
# "glimt" in any case, as Windows' names are (Glimt, GLIMT.INI, glimt.log).
leftovers()
{
    find "$1" -iname '*glimt*' 2>/dev/null
}

# german_session: makes the German locale for this test alone, in the
# prefix's work folder, and sets IN_GERMAN to the command prefix that starts
# a program in a German session: LANG alone, as a desktop sets it, the other
# categories unset (with_display.sh's LANGUAGE=en too, which Wine does not
# read: it takes the user's display language from LC_ALL, else LC_MESSAGES,
# else LANG, and falls back to English where the system lacks the locale).
german_session()
{
    local locales=$WINE_WORK/locales
    german_locale "$locales" || return 1
    IN_GERMAN=(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LOCPATH="$locales" LANG=de_DE.UTF-8)
}

                                         found { sub (/^msgstr "/, ""); sub (/"$/, ""); gsub (/\\"/, "\""); print; exit }'
}
