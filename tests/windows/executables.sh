#!/usr/bin/env bash
# Each Windows program must run on a bare Windows: it may import Windows' own
# DLLs only, never MinGW's runtime (libstdc++, libgcc, winpthread) or a library
# such as zlib, which would have to be shipped beside it. And each shows as a
# Glimt program in Explorer: the Glimt icon and a version resource with its
# name, version and publisher.
#
# Usage: executables.sh OBJDUMP VERSION PROGRAM.exe...
set -u

objdump=$1 version=$2
shift 2
source "$(dirname "$0")/../window_driver.sh"

system_dlls=" advapi32 comdlg32 dxgi gdi32 imm32 kernel32 msvcrt ole32 oleaut32 shell32 shlwapi user32 version wininet winmm ws2_32 wsock32 "

for program in "$@"; do
    name=$(basename "$program")
    imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sed 's/\.dll$//')
    [ -n "$imports" ] || fail "$name: no imports read"
    others=""
    for dll in $imports; do
        [[ "$system_dlls" == *" $dll "* ]] || others+=" $dll.dll"
    done
    check "$name imports only Windows' own DLLs" "" "${others# }"

    [[ "$name" == Glimt_* ]] || continue
    wrestool -l --type=14 "$program" | grep -q group_icon && echo "ok: $name has an icon" || fail "$name has no icon"
    # The version resource's strings, UTF-16, as "Key|Value|Key|Value...".
    strings_found=$(wrestool -x --raw --type=16 "$program" | strings -el | paste -sd '|')
    # Named as the Start menu names it.
    case "$name" in
        Glimt_7to10.exe) shown="Glimt 7 to 10" ;;
        Glimt_7to7.exe)  shown="Glimt 7 to 7" ;;
        Glimt_7to1.exe)  shown="Glimt 7 to 1" ;;
    esac
    for pair in "FileDescription|$shown" "ProductName|$shown" "ProductVersion|$version" "FileVersion|$version" \
                "CompanyName|Glimt developers" "OriginalFilename|$name"; do
        [[ "|$strings_found|" == *"|$pair|"* ]] && echo "ok: $name version resource: $pair" \
            || fail "$name version resource lacks $pair (has $strings_found)"
    done
done

finish
