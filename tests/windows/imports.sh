#!/usr/bin/env bash
# Each Windows program must run on a bare Windows: it may import Windows' own
# DLLs only, never MinGW's runtime (libstdc++, libgcc, winpthread) or a library
# such as zlib, which would have to be shipped beside it.
#
# Usage: imports.sh OBJDUMP PROGRAM.exe...
set -u

objdump=$1
shift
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
done

finish
