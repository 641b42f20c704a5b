#!/usr/bin/env bash
# Makes the Wine prefix that the Windows tests copy, once per build folder:
# a 64-bit prefix as wineboot makes it, without Mono and Gecko.
#
# Usage: wine_prefix.sh PREFIX
set -u

prefix=$1
[ -f "$prefix/system.reg" ] && { echo "ok: Wine prefix $prefix is there"; exit 0; }

source "$(dirname "$0")/wine.sh"
rm -rf "$prefix" "$prefix.partial"
export WINEPREFIX=$prefix.partial WINEARCH=win64

wineboot --init >/dev/null 2>&1
status=$?
wineserver -w

if [ $status -ne 0 ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "FAILED: wineboot --init (status $status) made no Wine prefix"
    exit 1
fi

mv "$WINEPREFIX" "$prefix"
echo "ok: Wine prefix made in $prefix"
