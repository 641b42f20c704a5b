#!/usr/bin/env bash
# The desktop install, into a prefix of its own: each program in bin/, with a
# menu entry that desktop-file-validate passes, whose Exec names that program
# and whose Icon names the installed icon; and each installed program starts on
# the display that with_display.sh gives it, in a window of the class that its
# menu entry names, and ends on the close request.
#
# Usage: install.sh CMAKE BUILD_DIRECTORY CLOSE_REQUEST PROGRAM...
set -u

cmake=$1 build=$2 close_request=$3
shift 3
source "$(dirname "$0")/window_driver.sh"
source "$(dirname "$0")/menu_languages.sh"
prefix=$(mktemp -d)
trap 'kill "$PROGRAM_PID" 2>/dev/null; rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAILED: cmake --install"; exit 1; }

# key FILE KEY: the value of KEY in a desktop entry.
key() { sed -n "s/^$2=//p" "$1"; }

for program in "$@"; do
    entry=$prefix/share/applications/$program.desktop
    [ -x "$prefix/bin/$program" ] || fail "$program is not installed in bin/"
    [ -f "$entry" ] || { fail "no menu entry $entry"; continue; }

    # Hints (such as two main categories, which we mean) are allowed.
    report=$(desktop-file-validate "$entry" 2>&1)
    status=$?
    if [ $status -ne 0 ] || grep -qE ': (error|warning):' <<<"$report"; then
        fail "desktop-file-validate $program.desktop: $report"
    fi

    [ "$(key "$entry" Exec)" == "$program" ] || fail "$program.desktop starts $(key "$entry" Exec)"
    icon=$prefix/share/icons/hicolor/scalable/apps/$(key "$entry" Icon).svg
    grep -q '<svg' "$icon" 2>/dev/null || fail "$program.desktop: no SVG icon at $icon"
    [ -n "$(key "$entry" Name)" ] || fail "$program.desktop has no Name"
    [ -n "$(key "$entry" Comment)" ] || fail "$program.desktop has no Comment"
    [ "$(key "$entry" Type)" == Application ] || fail "$program.desktop is not an Application"

    for category in Education Science; do
        grep -qE "(^|;)$category(;|$)" <<<"$(key "$entry" Categories)" || fail "$program.desktop is not in $category"
    done

    if start_program "$prefix/bin/$program" "$program"; then
        # A dock groups a window under the menu entry whose StartupWMClass is
        # the window's class, the second name of its WM_CLASS.
        wm_class=$(xprop -id "$WINDOW" WM_CLASS | sed -nE 's/^WM_CLASS\(STRING\) = "[^"]*", "([^"]*)"$/\1/p')
        [ -n "$wm_class" ] || fail "$program's window has no WM_CLASS"
        check "$program.desktop's StartupWMClass, its window's class" "$wm_class" "$(key "$entry" StartupWMClass)"

        close_window "$close_request"
        [ "$EXIT_STATUS" == 0 ] || fail "installed $program ended with status $EXIT_STATUS"
        echo "ok: installed $program started and closed"
    else
        fail "installed $program opened no window"
    fi
done

menu_languages "$prefix/share" "$@"

finish
