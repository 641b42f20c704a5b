#!/usr/bin/env bash
# The Windows installer under Wine, as a school's administrator uses it: a
# silent install (/S) puts the three programs into C:\Program Files\Glimt, a
# Start-menu folder "Glimt" with an entry for each, and an entry in Add/Remove
# Programs; an installed program starts and closes with status 0; a silent
# uninstall leaves no file, shortcut or registry key behind. Then for a German
# user: run by hand in a German session, the installer asks for its language
# with German picked and then greets in German; the silent install there
# names the Start-menu entries
# as po/de.po names the programs' menu entries (English where it does not),
# and a silent uninstall in an English session removes them all the same.
#
# Usage: installer.sh PREFIX_TEMPLATE INSTALLER.exe VERSION CLOSE_REQUEST PO_FOLDER
set -u

template=$1 installer=$2 version=$3 close_request=$4 po_folder=$5
source "$(dirname "$0")/../window_driver.sh"
source "$(dirname "$0")/wine.sh"
use_wine_prefix "$template" || exit 1
# An English session, unless a step says otherwise.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
trap 'kill "${PROGRAM_PID:-}" 2>/dev/null; end_wine' EXIT

programs=(Glimt_7to10 Glimt_7to7 Glimt_7to1)
entries=("Glimt 7 to 10" "Glimt 7 to 7" "Glimt 7 to 1")
folder="$WINEPREFIX/drive_c/Program Files/Glimt"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Glimt"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Glimt'

# registry_value KEY NAME: the value alone, of whatever type.
registry_value()
{
    registry_entry "$1" "$2" | sed 's/^REG_[A-Z_]* //'
}

# Wine's server ends once every program of the prefix has, the uninstaller's
# copy of itself included.
wine "$installer" /S
check "installer exit status" 0 "$?"
wineserver -w

for program in "${programs[@]}"; do
    [ -f "$folder/$program.exe" ] && echo "ok: $program.exe installed" || fail "$program.exe not in C:\\Program Files\\Glimt"
done
[ -f "$folder/Uninstall.exe" ] && echo "ok: uninstaller installed" || fail "no Uninstall.exe"

for i in "${!programs[@]}"; do
    shortcut="$menu/${entries[$i]}.lnk"
    if [ -f "$shortcut" ]; then
        grep -aq "${programs[$i]}.exe" "$shortcut" && echo "ok: Start menu: ${entries[$i]}" \
            || fail "Start-menu entry ${entries[$i]} does not start ${programs[$i]}.exe"
    else
        fail "no Start-menu entry ${entries[$i]}"
    fi
done
grep -aq "Uninstall.exe" "$menu/Uninstall.lnk" 2>/dev/null && echo "ok: Start menu: Uninstall" \
    || fail "no Start-menu entry Uninstall that starts Uninstall.exe"

check "Add/Remove name" "Glimt" "$(registry_value "$uninstall_key" DisplayName)"
check "Add/Remove version" "$version" "$(registry_value "$uninstall_key" DisplayVersion)"
check "Add/Remove publisher" "Glimt developers" "$(registry_value "$uninstall_key" Publisher)"
check "Add/Remove uninstall command" '"C:\Program Files\Glimt\Uninstall.exe"' "$(registry_value "$uninstall_key" UninstallString)"
check "Add/Remove install location" 'C:\Program Files\Glimt' "$(registry_value "$uninstall_key" InstallLocation)"
# Numbers, as Windows reads them (reg.exe shows a DWORD in hexadecimal).
check "Add/Remove NoModify" "REG_DWORD 0x1" "$(registry_entry "$uninstall_key" NoModify)"
check "Add/Remove NoRepair" "REG_DWORD 0x1" "$(registry_entry "$uninstall_key" NoRepair)"
# The size in KiB of what was installed, as the folder holds it.
read -r size_type size <<<"$(registry_entry "$uninstall_key" EstimatedSize)"
installed_kib=$(find "$folder" -type f -printf '%s\n' | awk '{ bytes += $1 } END { print int(bytes / 1024) }')
if [ "$size_type" == REG_DWORD ] && [ $((size)) -ge $((installed_kib - 8)) ] && [ $((size)) -le $((installed_kib + 8)) ]; then
    echo "ok: Add/Remove size $((size)) KiB (installed: $installed_kib KiB)"
else
    fail "Add/Remove size: expected a REG_DWORD near the $installed_kib KiB installed, got '$size_type $size'"
fi

# The installer declares itself DPI-aware in its manifest, so Windows leaves
# it sharp at 150 %.
manifest=$(wrestool -x --raw --type=24 "$installer" 2>/dev/null | tr -d '\r\n ')
[[ "$manifest" =~ \<dpiAware[^\>]*\>true\</dpiAware\> ]] && echo "ok: the installer is DPI-aware" \
    || fail "the installer's manifest does not declare it DPI-aware: $manifest"

# An installed program, started from where the installer put it.
wine "C:\\Program Files\\Glimt\\Glimt_7to1.exe" &
PROGRAM_PID=$!
if find_window Glimt_7to1 --pid "$PROGRAM_PID"; then
    echo "ok: the installed Glimt_7to1 shows its window"
    close_window "$close_request"
    check "installed program's exit status after the close request" 0 "$EXIT_STATUS"
else
    fail "the installed Glimt_7to1 showed no window"
fi
wineserver -w

wine "C:\\Program Files\\Glimt\\Uninstall.exe" /S
check "uninstaller exit status" 0 "$?"
wineserver -w

[ ! -e "$folder" ] && echo "ok: C:\\Program Files\\Glimt removed" \
    || fail "left behind in C:\\Program Files\\Glimt: $(ls -A "$folder" | tr '\n' ' ')"
[ ! -e "$menu" ] && echo "ok: Start-menu folder removed" \
    || fail "left behind in the Start menu: $(ls -A "$menu" | tr '\n' ' ')"
left=$(leftovers "$WINEPREFIX/drive_c")
check "no file or shortcut named Glimt left" "" "$left"
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the Add/Remove entry is still there" || echo "ok: Add/Remove entry removed"
wine reg query 'HKLM\Software\Glimt developers' >/dev/null 2>&1 && fail "HKLM\\Software\\Glimt developers is still there" \
    || echo "ok: no Glimt developers key left"

echo "--- a German user"
german_session || exit 1

# The installer run by hand asks for the language with German picked, and
# then speaks it. Read by OCR; the prefix goes with the test, so the installer
# is simply ended there.
# reads WINDOW WORD [KEY]: WORD once OCR reads it in WINDOW, enlarged twice,
# within SETTLE_SECONDS, or nothing; KEY is pressed before each look.
reads()
{
    local found= deadline=$((SECONDS + SETTLE_SECONDS))
    while [ -z "$found" ] && [ $SECONDS -lt $deadline ]; do
        [ -n "${3:-}" ] && xdotool key "$3"
        sleep 0.3
        import -window "$1" "$WINE_WORK/read.png" 2>/dev/null
        convert "$WINE_WORK/read.png" -resize 200% -colorspace gray "$WINE_WORK/read.png"
        found=$(tesseract "$WINE_WORK/read.png" - 2>/dev/null | grep -o "$2" | head -n 1)
    done
    echo "$found"
}

"${IN_GERMAN[@]}" wine "$installer" &
PROGRAM_PID=$!
# Titled in the user's language.
asked=$(titled_window "$(po_translation "$po_folder/de.po" "Installer Language")")
if [ -n "$asked" ]; then
    # The list has the keyboard, its choice white on blue, which OCR misreads:
    # Tab moves on (again where a Tab came before the dialog had the keyboard).
    check "the language asked for, German picked" Deutsch "$(reads "$asked" Deutsch Tab)"
    # OK, where LangDLL's dialog has it (Return would press Cancel if a Tab
    # went on to it).
    eval "$(xdotool getwindowgeometry --shell "$asked")"
    xdotool mousemove --sync $((X + 150)) $((Y + 99)) click 1
    welcome=$(titled_window ".*Glimt.*")
    check "the welcome page in German" Willkommen "$([ -n "$welcome" ] && reads "$welcome" Willkommen)"
else
    fail "the installer asked for no language"
fi
kill "$PROGRAM_PID" 2>/dev/null
wineserver -k
wineserver -w
"${IN_GERMAN[@]}" wine "$installer" /S
check "installer exit status in a German session" 0 "$?"
wineserver -w
for i in "${!programs[@]}"; do
    name=$(po_translation "$po_folder/de.po" "${entries[$i]}")
    name=${name:-${entries[$i]}}
    shortcut="$menu/$name.lnk"
    if [ -f "$shortcut" ]; then
        grep -aq "${programs[$i]}.exe" "$shortcut" && echo "ok: Start menu in German: $name" \
            || fail "Start-menu entry $name does not start ${programs[$i]}.exe"
    else
        fail "no Start-menu entry $name; the folder holds: $(ls -A "$menu" 2>&1 | tr '\n' ' ')"
    fi
done
name=$(po_translation "$po_folder/de.po" Uninstall)
grep -aq "Uninstall.exe" "$menu/${name:-Uninstall}.lnk" 2>/dev/null && echo "ok: Start menu in German: $name" \
    || fail "no Start-menu entry ${name:-Uninstall} that starts Uninstall.exe; the folder holds: $(ls -A "$menu" 2>&1 | tr '\n' ' ')"

# The uninstaller, in whatever language it speaks, removes them.
wine "C:\\Program Files\\Glimt\\Uninstall.exe" /S
check "uninstaller exit status in an English session" 0 "$?"
wineserver -w
[ ! -e "$menu" ] && echo "ok: German Start-menu folder removed" \
    || fail "left behind in the Start menu: $(ls -A "$menu" | tr '\n' ' ')"
check "no file or shortcut named Glimt left after the German installation" "" "$(leftovers "$WINEPREFIX/drive_c")"

finish
