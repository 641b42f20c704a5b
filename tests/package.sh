#!/usr/bin/env bash
# The Debian package as a classroom machine gets it: made by CPack, passed by
# lintian (no error or warning left), appstreamcli and desktop-file-validate,
# with its menu entries (as GLib finds them) and metainfo in German in a German
# session and in English in an English one (menu_languages.sh), then installed
# with apt into a fresh minimal Debian 12 root that has nothing else. There
# each program, started as its menu entry starts it, by a learner's account,
# shows its window with its title and size and its captions drawn in
# Liberation Sans, which the root has only from the package's dependencies, and
# ends with status 0 on the close request.
#
# The X server (from with_display.sh) and every X tool of the test run outside
# the root and share the display through X's abstract socket: a tool installed
# in the root would bring in libraries that hide a missing Depends entry.
#
# Needs root (debootstrap, chroot, mount) and Debian's mirror, read from this
# machine's apt sources. Where it cannot run it says why and fails.
#
# Usage: package.sh CPACK BUILD_DIRECTORY CLOSE_REQUEST PROGRAM...
set -u

cpack=$1 build=$2 close_request=$3
shift 3
programs=("$@")
source "$(dirname "$0")/window_driver.sh"
source "$(dirname "$0")/menu_languages.sh"

fail_to_run() # fail_to_run WHY
{
    echo "FAILED: the package test cannot run: $1"
    exit 1
}

[ "$(id -u)" -eq 0 ] || fail_to_run "it needs root, for debootstrap, chroot and mount"

for tool in debootstrap chroot unshare lintian appstreamcli desktop-file-validate dpkg-deb dpkg-shlibdeps file localedef msgfmt; do
    command -v "$tool" >/dev/null || fail_to_run "$tool is not installed"
done

# Mounts made from here on, by this script or by debootstrap, live in a mount
# namespace of the test's own and vanish with it, even when the test is killed.
if [ -z "${GLIMT_PACKAGE_TEST_NAMESPACE:-}" ]; then
    exec env GLIMT_PACKAGE_TEST_NAMESPACE=1 unshare --mount --propagation private -- "$0" "$cpack" "$build" "$close_request" "$@"
fi

work=$build/package-test
root=$work/root

clean_up()
{
    [ -n "${PROGRAM_PID:-}" ] && kill "$PROGRAM_PID" 2>/dev/null
    umount "$root/proc" 2>/dev/null
    umount "$root" 2>/dev/null
    rm -rf --one-file-system "$work"
}

# A run that was killed left its folder behind (but no mounts): start afresh.
rm -rf --one-file-system "$work"
mkdir -p "$work"
trap clean_up EXIT

# timed WHAT COMMAND...: runs COMMAND and says how long it took, on the test's
# own output even where COMMAND's goes to a log.
exec 3>&1
timed()
{
    local what=$1 start=$SECONDS status
    shift
    "$@"
    status=$?
    echo "time: $what $((SECONDS - start)) s" >&3
    return $status
}

# --- The package ---------------------------------------------------------

timed cpack "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; fail_to_run "cpack failed"; }
debs=("$work"/out/glimt_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail_to_run "cpack made no single glimt_*.deb: ${debs[*]}"
deb=${debs[0]}

echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb --field "$deb" Package Version Section Maintainer Installed-Size Depends

field() { dpkg-deb --field "$deb" "$1"; }

check "package name" glimt "$(field Package)"
check "section" education "$(field Section)"

# What only a build needs must stay off a learner's machine.
depends=$(field Depends)
if grep -qiE '(^|[ ,])([a-z0-9.+-]*-dev|juce[a-z0-9.+-]*|g\+\+[a-z0-9.+-]*|gcc[a-z0-9.-]*|cmake|ninja-build|pkg-config)( |,|$)' <<<"$depends"; then
    fail "Depends names a build-only package: $depends"
fi

contents=$work/contents
dpkg-deb -x "$deb" "$contents"

for path in usr/share/icons/hicolor/scalable/apps/glimt.svg usr/share/doc/glimt/copyright usr/share/doc/glimt/changelog.gz; do
    [ -s "$contents/$path" ] || fail "the package has no /$path"
done

for program in "${programs[@]}"; do
    [ -x "$contents/usr/bin/$program" ] || fail "the package has no /usr/bin/$program"
    [ -f "$contents/usr/share/applications/$program.desktop" ] || fail "the package has no menu entry for $program"
done

grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$contents/usr/share/doc/glimt/copyright" \
    || fail "the copyright file is not in Debian's machine-readable format"

# --- The three checks --------------------------------------------------------

# Lintian: nothing at error or warning level; the overrides and informational
# tags are shown, not counted. (With the overrides shown lintian's own exit
# status counts them, so the verdict is read from its lines.)
timed lintian lintian --fail-on none --display-info --show-overrides "$deb" >"$work/lintian.log" 2>&1
lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.log"
[ $lintian_status -eq 0 ] || fail "lintian itself failed with status $lintian_status"
grep -qE '^[EW]: ' "$work/lintian.log" && fail "lintian reports errors or warnings"
# The programs are built as Debian builds its own: lintian reports (at info
# level) any of the hardening it looks for that they lack, such as BIND_NOW or
# _FORTIFY_SOURCE.
grep -qE '^[A-Z]: glimt[^ ]*: hardening-' "$work/lintian.log" && fail "lintian finds hardening missing"

metainfo=("$contents"/usr/share/metainfo/*.metainfo.xml)
if [ ${#metainfo[@]} -eq 1 ] && [ -f "${metainfo[0]}" ]; then
    appstreamcli validate --no-net "${metainfo[0]}" || fail "appstreamcli validate $(basename "${metainfo[0]}")"

    # The metainfo tells software centres which release this is and which menu
    # entries start it.
    grep -q "<release version=\"$(field Version)\" date=\"[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\"/>" "${metainfo[0]}" \
        || fail "the metainfo has no release entry for version $(field Version)"
    for program in "${programs[@]}"; do
        grep -q "<launchable type=\"desktop-id\">$program.desktop</launchable>" "${metainfo[0]}" \
            || fail "the metainfo does not launch $program.desktop"
    done

    # Software centres with parental controls may hide an application that
    # has no age rating from a learner's account; appstreamcli lets it pass.
    grep -qE '<content_rating type="oars-1\.[01]"' "${metainfo[0]}" \
        || fail "the metainfo has no OARS content rating"
else
    fail "the package has no single file in /usr/share/metainfo"
fi

# Hints (such as two main categories, which we mean) are allowed.
for entry in "$contents"/usr/share/applications/*.desktop; do
    report=$(desktop-file-validate "$entry" 2>&1)
    status=$?
    if [ $status -ne 0 ] || grep -qE ': (error|warning):' <<<"$report"; then
        fail "desktop-file-validate $(basename "$entry"): $report"
    fi
done
echo "ok: lintian, appstreamcli and desktop-file-validate done"

# The menu entries and the metainfo as the package installs them.
menu_languages "$contents/usr/share" "${programs[@]}"

# --- A clean Debian root -------------------------------------------------------

# The Debian mirror that this machine's apt sources name for bookworm (find_mirror).
source "$(dirname "$0")/../scripts/debian_mirror.sh"

mirror=$(find_mirror | head -n 1)
[ -n "$mirror" ] || fail_to_run "no Debian bookworm mirror in /etc/apt/sources.list or /etc/apt/sources.list.d"
echo "mirror: from this machine's apt sources"

# The root lives in memory (dpkg syncs every file it unpacks, which a disk
# busy with parallel builds makes slow), and the packages debootstrap fetches
# are kept between runs in the build folder, each checked against the mirror's
# current lists before it is used. Idle, debootstrap takes half a minute and apt
# a few seconds; pinned to two cores beside four CPU hogs, two to three minutes
# and half a minute: the limits leave room for a busier machine still.
cache=$(cd "$build" && pwd)/package-test-cache
mkdir -p "$root" "$cache"
mount -t tmpfs -o mode=0755 tmpfs "$root" || fail_to_run "cannot mount a tmpfs for the root"

timed debootstrap timeout 600 debootstrap --variant=minbase --cache-dir="$cache" \
    bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 \
    || { tail -n 20 "$work/debootstrap.log"; fail_to_run "debootstrap of a minimal bookworm root failed"; }

mount -t proc proc "$root/proc" || fail_to_run "cannot mount /proc in the root"

# font_files DIRECTORY...: the font files under them, one a line.
font_files()
{
    find "$@" -type f \( -iname '*.ttf' -o -iname '*.otf' -o -iname '*.ttc' -o -iname '*.pfb' -o -iname '*.pfa' \
                        -o -iname '*.pcf' -o -iname '*.pcf.gz' -o -iname '*.woff*' \) 2>/dev/null
}

# The faces that the programs draw with must come from the package's
# dependencies: the root has none before it is installed.
faces=$(font_files "$root/usr" "$root/etc" "$root/opt")
if [ -n "$faces" ]; then
    fail "the clean root already has font faces before the package: $(sed "s|^$root||" <<<"$faces" | tr '\n' ' ')"
else
    echo "ok: the clean root has no font face before the package"
fi

# As root in the root, with a plain environment.
in_root=(chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive)

cp "$deb" "$root/tmp/"
timed "apt-get install" timeout 600 "${in_root[@]}" apt-get install -y -q -o Dpkg::Use-Pty=0 --no-install-recommends "/tmp/$(basename "$deb")" \
    >"$work/apt.log" 2>&1
apt_status=$?
grep -E '^(Need to get|After this operation|Setting up|E:)' "$work/apt.log"
if [ $apt_status -ne 0 ]; then
    cat "$work/apt.log"
    fail "apt-get install of the package in a clean root failed"
    finish
    exit
fi

# A learner's account, as on a classroom machine.
"${in_root[@]}" useradd --create-home --shell /bin/sh learner || fail_to_run "cannot add a user in the root"
learner_ids=$(awk -F: '$1 == "learner" { print $3 ":" $4 }' "$root/etc/passwd")

# dark_pixels FILE X Y W H: how many pixels of the rectangle are darker than
# mid grey; a caption's black text on the screen's grey gives dozens.
dark_pixels()
{
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold 50% -negate \
        -format '%[fx:int(mean * w * h + 0.5)]' info:
}

# await_window TITLE: find_window for the program just started, but gives up at
# once if the program ends first (as it does, with one line on standard error,
# where it cannot show its window).
await_window()
{
    local deadline=$((SECONDS + 60))
    while [ $SECONDS -lt $deadline ]; do
        # A program that ended stays a zombie until waited for.
        grep -q '^[0-9]* ([^)]*) [^Z]' "/proc/$PROGRAM_PID/stat" 2>/dev/null || return 1
        if [ -n "$(xdotool search --onlyvisible --pid "$PROGRAM_PID" --name "^$1\$" 2>/dev/null)" ]; then
            find_window "$1" --pid "$PROGRAM_PID"
            return
        fi
        sleep 0.2
    done
    return 1
}

# The X libraries that JUCE opens itself as it starts (its X11Symbols), which
# no tool infers from the programs. Without any of them the window still shows
# on a single Xvfb screen, with shared-memory painting, custom mouse pointers or
# the monitors' layout quietly gone: so the test looks for each in the running
# program's memory map.
OPENED_AT_RUN_TIME=(libXext.so.6 libXcursor.so.1 libXinerama.so.1 libXrandr.so.2)

# The captions that every program shows from the start.
CAPTIONS=("Epochs to Train:" 290 30 90 25 "Training Error:" 290 90 90 25 "Epochs so far:" 290 120 90 25)

for program in "${programs[@]}"; do
    layout "$program" || exit 2
    entry=$root/usr/share/applications/$program.desktop
    command=$(sed -n 's/^Exec=//p' "$entry")
    echo "menu: $(sed -n 's/^Name=//p' "$entry") ($(sed -n 's/^Categories=//p' "$entry")) starts '$command'"

    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$program's menu icon $icon is not installed"

    # Started the way the menu starts it: the entry's command, found on PATH.
    chroot --userspec="$learner_ids" "$root" env -i HOME=/home/learner USER=learner LANG=C.UTF-8 \
        PATH=/usr/local/bin:/usr/bin:/bin DISPLAY="$DISPLAY" /bin/sh -c "exec $command" 2>"$work/stderr" &
    PROGRAM_PID=$!

    if ! await_window "$program"; then
        fail "$program in the clean root opened no window"
        kill "$PROGRAM_PID" 2>/dev/null
        wait "$PROGRAM_PID"
        echo "its exit status: $?; its standard error:"
        cat "$work/stderr"
        continue
    fi

    maps=$(cat "/proc/$PROGRAM_PID/maps" 2>/dev/null)
    missing=()
    for library in "${OPENED_AT_RUN_TIME[@]}"; do
        grep -qF "/$library" <<<"$maps" || missing+=("$library")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        echo "ok: $program found ${OPENED_AT_RUN_TIME[*]}"
    else
        fail "$program runs without ${missing[*]}, which JUCE looks for"
    fi

    check "$program's window title" "$program" "$(xdotool getwindowname "$WINDOW")"
    check "$program's window size" "${SCREEN_WIDTH}x${SCREEN_HEIGHT}" "${WINDOW_WIDTH}x${WINDOW_HEIGHT}"

    screenshot "$work/$program.png"
    for ((i = 0; i < ${#CAPTIONS[@]}; i += 5)); do
        dark=$(dark_pixels "$work/$program.png" "${CAPTIONS[@]:i+1:4}")
        if [ "${dark:-0}" -ge 20 ]; then
            echo "ok: $program draws \"${CAPTIONS[i]}\" ($dark dark pixels)"
        else
            fail "$program draws no text for \"${CAPTIONS[i]}\" (${dark:-no} dark pixels)"
        fi
    done

    # JUCE keeps the face it draws with open (FreeType maps the file): the
    # design's Liberation Sans, and no other face.
    drawn_in=$(grep -oE '/[^ ]*\.(ttf|otf|ttc|pfb|pfa|pcf|pcf\.gz|woff2?)$' "/proc/$PROGRAM_PID/maps" | sort -u | xargs -r -n 1 basename)
    if [ -n "$drawn_in" ] && ! grep -qv '^LiberationSans-' <<<"$drawn_in"; then
        echo "ok: $program draws in Liberation Sans: $(tr '\n' ' ' <<<"$drawn_in")"
    else
        fail "$program draws in $(tr '\n' ' ' <<<"${drawn_in:-no face it keeps open}" | sed 's/ $//'), not in Liberation Sans alone"
    fi

    # With the package's fonts "Train some more" (380, 60, 90 x 25; its text
    # 15 pixels high) stands on one line: one band of dark rows, less than two
    # lines high, inside the button's outline.
    read -r first last gaps <<<"$(dark_rows "$work/$program.png" 383 63 84 19)"
    if [ "$first" != none ] && [ "$gaps" -eq 0 ] && [ $((last - first + 1)) -lt 15 ]; then
        echo "ok: $program draws \"Train some more\" on one line, $((last - first + 1)) px high"
    else
        fail "$program does not draw \"Train some more\" on one line (dark rows: $first to ${last:-}, ${gaps:-} empty between)"
    fi

    close_window "$close_request"
    check "$program's exit status after the close request" 0 "$EXIT_STATUS"
    PROGRAM_PID=

    if [ -s "$work/stderr" ]; then
        echo "$program wrote on standard error:"
        cat "$work/stderr"
    fi
done

# And apt takes it all away again.
"${in_root[@]}" apt-get remove -y -q -o Dpkg::Use-Pty=0 glimt >"$work/remove.log" 2>&1 \
    || { cat "$work/remove.log"; fail "apt-get remove glimt failed"; }
for program in "${programs[@]}"; do
    for path in "usr/bin/$program" "usr/share/applications/$program.desktop"; do
        [ -e "$root/$path" ] && fail "/$path is still there after apt-get remove glimt"
    done
done
echo "ok: apt-get remove glimt"

finish
