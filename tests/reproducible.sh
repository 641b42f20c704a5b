#!/usr/bin/env bash
# The packages rebuild byte for byte. A second build of the same sources, made
# as ./run.sh --package or ./run.sh --windows makes it, must give the same
# .deb, or the same Windows installer and zip, as the build folder under test.
# The second build differs as much as a build on another machine would: the
# sources and the build folder at other paths, on another file system (tmpfs,
# which lists a folder's files in another order), later, in another time zone
# and with another umask. Everything a teacher's build does not need is out of
# its reach: GoogleTest's sources (Debian's libgtest-dev) are hidden, so the
# Windows case also shows that ./run.sh --windows builds without them.
#
# The first packages are made with umask 022, as Debian's builders and the
# second build (scripts/setup.sh) make them: CPack's DEB generator gives the
# .deb's own members the modes that the umask leaves.
#
# The sources copied are the checkout's files as they are now, committed or
# not (all but those git ignores), with the last commit's time as
# SOURCE_DATE_EPOCH (the copy has no git history).
#
# Needs root, for a mount namespace of its own. Where it cannot run it says why
# and fails.
#
# Usage: reproducible.sh debian|windows BUILD_DIRECTORY
set -u

kind=$1 build=$(realpath "$2")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
source "$source_dir/tests/window_driver.sh"

case "$kind" in
    debian)  packages=(glimt_*.deb) ;;
    windows) packages=(glimt-*-win64.exe glimt-*-win64.zip) ;;
    *) echo "unknown kind $kind" >&2; exit 2 ;;
esac

[ "$(id -u)" -eq 0 ] || { echo "FAILED: the test cannot run: it needs root, for a mount namespace"; exit 1; }

# The mounts live in a mount namespace of the test's own and vanish with it.
if [ -z "${GLIMT_REPRODUCIBLE_TEST_NAMESPACE:-}" ]; then
    exec env GLIMT_REPRODUCIBLE_TEST_NAMESPACE=1 unshare --mount --propagation private -- "$0" "$@"
fi

work=$(mktemp -d)
trap 'umount -l "$work" 2>/dev/null; rm -rf "$work"' EXIT
mount -t tmpfs -o size=4g glimt-reproducible "$work" || { echo "FAILED: cannot mount a tmpfs"; exit 1; }
for hidden in /usr/src/googletest /usr/include/gtest /usr/include/gmock; do
    [ -d "$hidden" ] && { mount -t tmpfs -o ro,size=1m hidden "$hidden" || exit 1; }
done

# The first packages, from the build folder under test.
(umask 022 && cpack --config "$build/CPackConfig.cmake" -B "$work/first") >"$work/first.log" 2>&1 \
    || { cat "$work/first.log"; fail "cpack in $build"; finish; exit 1; }

# The second build, from a copy of the sources.
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct) || { fail "no git history in $source_dir"; finish; exit 1; }
mkdir "$work/source"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard \
    | (cd "$source_dir" && tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xf - -C "$work/source"
second=$work/source/build-second
# Debian's libpng and libjpeg-turbo sources, fetched once by the first build,
# are built again in the second one.
if [ "$kind" == windows ]; then
    mkdir -p "$second/deps"
    cp -a "$build/deps/src" "$second/deps/"
fi

start=$SECONDS
(
    cd "$work/source" && source scripts/setup.sh
    umask 0002
    export TZ=Pacific/Kiritimati
    if [ "$kind" == debian ]; then debian_package "$second"; else windows_packages "$second"; fi
) >"$work/second.log" 2>&1 || { tail -n 40 "$work/second.log"; fail "the second build"; finish; exit 1; }
echo "time: the second build $((SECONDS - start)) s"

for pattern in "${packages[@]}"; do
    first_file=$(compgen -G "$work/first/$pattern" | head -n 1)
    second_file=$(compgen -G "$second/$pattern" | head -n 1)
    if [ -z "$first_file" ] || [ -z "$second_file" ]; then
        fail "$pattern: made ${first_file:-by neither}${second_file:+ and }${second_file}"
        continue
    fi
    name=$(basename "$first_file")
    if cmp -s "$first_file" "$second_file"; then
        echo "ok: $name is the same in both builds, byte for byte ($(stat -c %s "$first_file") bytes)"
    else
        fail "$name differs between the builds: $(cmp -l "$first_file" "$second_file" 2>/dev/null | wc -l) bytes, from byte $(cmp "$first_file" "$second_file" | sed 's/.*byte \([0-9]*\).*/\1/')"
    fi
done

finish
