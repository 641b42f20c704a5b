#!/usr/bin/env bash
# Runs a Windows console program under Wine in a private copy of the tests'
# prefix, and keeps its exit status.
#
# Usage: wine_run.sh PREFIX_TEMPLATE PROGRAM.exe [ARGUMENT...]
set -u

template=$1
shift
source "$(dirname "$0")/wine.sh"
use_wine_prefix "$template" || exit 1
trap end_wine EXIT

wine "$@"
