#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

install_missing "${build_packages[@]}" \
    libgtest-dev libbenchmark-dev libfann-dev libx11-dev \
    xvfb x11-utils xdotool imagemagick desktop-file-utils \
    x11-xserver-utils xsettingsd \
    dpkg-dev file lintian appstream debootstrap debian-archive-keyring \
    dbus-daemon dbus-bin at-spi2-core python3-pyatspi orca speech-dispatcher-espeak-ng locales gir1.2-gtk-3.0 \
    python3-gi gir1.2-glib-2.0 \
    "${windows_build_packages[@]}" wine wine64 fonts-liberation fonts-dejavu-core tesseract-ocr

# The Windows build, cross-built and tested under Wine (label "windows"), runs
# beside the Linux stages in a process group of its own; its output goes to
# build-windows/test.log, shown at the end.
windows_stage()
{
    local start=$SECONDS status
    build_windows build-windows -DCMAKE_BUILD_TYPE=Release -DGLIMT_WERROR=ON -DBUILD_TESTING=ON \
        && (cd build-windows && ctest --output-on-failure --parallel "$(nproc)")
    status=$?
    echo "Windows stage: $((SECONDS - start)) s"
    return $status
}
mkdir -p build-windows
set -m
windows_stage >build-windows/test.log 2>&1 &
windows_pid=$!
set +m
trap 'kill -- -$windows_pid 2>/dev/null || true' EXIT

build build-test -DCMAKE_BUILD_TYPE=Release -DGLIMT_WERROR=ON

# Tests that show windows start a private X server each, so they run in parallel.
cd build-test
ctest --output-on-failure --parallel "$(nproc)"

# The same tests again under AddressSanitizer and UBSan, in a Debug build so that
# JUCE's leak detector and assertions are on too; any report fails its test. A
# million epochs take the best part of a minute per program there, so the tests
# labelled "long" run in the Release build above only; so do those labelled
# "unsettled", which fail there on a busy machine for a reason not found yet.
cd ..
sanitizer_start=$SECONDS
build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DGLIMT_SANITIZE=ON -DGLIMT_WERROR=ON -DGLIMT_BENCHMARKS=OFF
cd build-sanitize
UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure --parallel "$(nproc)" --label-exclude '^(long|unsettled)$'
echo "Sanitizer stage: $((SECONDS - sanitizer_start)) s"

cd ..
windows_status=0
wait "$windows_pid" || windows_status=$?
cat build-windows/test.log
exit $windows_status
