#!/usr/bin/env bash
# Installs what is missing, builds and starts one of the programs, or makes the
# Debian package.
#   ./run.sh [Glimt_7to10|Glimt_7to7|Glimt_7to1]     (Glimt_7to10 by default)
#   ./run.sh --package                               (build/glimt_<version>_<arch>.deb)
#   ./run.sh --windows                               (build-windows/glimt-<version>-win64.exe and .zip)
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

usage()
{
    cat <<'TEXT'
Usage: ./run.sh [PROGRAM]
  Glimt_7to10   ten scores, one per digit; the highest names the digit (the default)
  Glimt_7to7    reproduces the pattern it is shown on a second display
  Glimt_7to1    one value; the tenth of 0..1 it falls in names the digit
  --package     makes the Debian package build/glimt_<version>_<arch>.deb instead
  --windows     cross-builds for 64-bit Windows: the installer build-windows/glimt-<version>-win64.exe
                and the portable build-windows/glimt-<version>-win64.zip instead (without the tests)
The same commit makes the same packages, byte for byte, wherever and whenever it is built.
TEXT
}

program=${1:-Glimt_7to10}

case "$program" in
    Glimt_7to10|Glimt_7to7|Glimt_7to1) ;;
    -h|--help) usage; exit 0 ;;
    --package) ;;
    --windows) ;;
    *) echo "Unknown program: $program" >&2; usage >&2; exit 2 ;;
esac

if [ "$program" == --package ]; then
    # CPack's dependency list comes from dpkg-shlibdeps, which needs file.
    install_missing "${build_packages[@]}" dpkg-dev file
    debian_package build
    package=$(ls -t build/glimt_*.deb | head -n 1)
    echo "Made $package; install it with: sudo apt install ./$package"
    exit 0
fi

if [ "$program" == --windows ]; then
    install_missing "${windows_build_packages[@]}"
    windows_packages build-windows
    echo "Made build-windows/$(cd build-windows && ls -t glimt-*-win64.exe | head -n 1) (the installer)" \
         "and build-windows/$(cd build-windows && ls -t glimt-*-win64.zip | head -n 1) (unzip and start)"
    exit 0
fi

install_missing "${build_packages[@]}" x11-utils
build build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DGLIMT_BENCHMARKS=OFF

if ! xdpyinfo >/dev/null 2>&1; then
    echo "No display to open a window on (DISPLAY='${DISPLAY:-}'): run it on a desktop, or on a virtual one with: xvfb-run -a -s '-screen 0 1280x1024x24' ./run.sh $program" >&2
    exit 1
fi

exec "build/${program}_artefacts/Release/${program}"
