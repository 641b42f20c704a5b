#!/usr/bin/env bash
# The Windows tests' own Wine machinery, checked the way they rely on it:
# wine_run.sh ends with the status of the Windows program it runs, so that a
# unit test failing under Wine fails mlp_tests_wine; what one test changes in
# its copy of the prefix never reaches the template the others copy;
# registry_entry reads a value's type and value, and nothing where there is
# none; the uninstaller's leftover search finds a name in any case.
#
# Usage: wine_self_test.sh PREFIX_TEMPLATE
set -u

template=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../window_driver.sh"
source "$here/wine.sh"

# --- wine_run.sh passes the program's status on ------------------------------

for status in 0 1 3; do
    "$here/wine_run.sh" "$template" cmd /c exit "$status" >/dev/null 2>&1
    check "wine_run.sh around a program that ends with status $status" "$status" "$?"
done

# A change in the test's copy stays there.
"$here/wine_run.sh" "$template" reg add 'HKCU\Software\GlimtSelfTest' /v Mark /d copy /f >/dev/null 2>&1
check "reg add in wine_run.sh's copy of the prefix" 0 "$?"
grep -qi GlimtSelfTest "$template"/*.reg && fail "a change in a copy reached the template" \
    || echo "ok: the template is untouched by a change in its copy"

# --- registry_entry ----------------------------------------------------------

use_wine_prefix "$template" || exit 1
trap end_wine EXIT
key='HKCU\Software\GlimtSelfTest'
wine reg add "$key" /v Text /t REG_SZ /d 'C:\Program Files\Glimt' /f >/dev/null 2>&1
wine reg add "$key" /v Number /t REG_DWORD /d 1234 /f >/dev/null 2>&1
check "registry_entry of a string" 'REG_SZ C:\Program Files\Glimt' "$(registry_entry "$key" Text)"
check "registry_entry of a number" "REG_DWORD 0x4d2" "$(registry_entry "$key" Number)"
check "registry_entry of no value" "" "$(registry_entry "$key" Missing)"
check "registry_entry of no key" "" "$(registry_entry 'HKCU\Software\GlimtNoSuchKey' Text)"

# --- leftovers ---------------------------------------------------------------

mkdir -p "$WINE_WORK/drive/Program Files/GLIMT" "$WINE_WORK/drive/users/Public"
touch "$WINE_WORK/drive/users/Public/glimt.log" "$WINE_WORK/drive/users/Public/MyGlimtNotes.txt" \
      "$WINE_WORK/drive/users/Public/other.txt"
check "leftovers: names with glimt in any case" \
    "Program Files/GLIMT users/Public/MyGlimtNotes.txt users/Public/glimt.log" \
    "$(leftovers "$WINE_WORK/drive" | sed "s|^$WINE_WORK/drive/||" | sort | paste -sd ' ')"

finish
