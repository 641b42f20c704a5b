#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

install_missing "${build_packages[@]}" \
    libgtest-dev libbenchmark-dev libfann-dev \
    xvfb x11-utils xdotool imagemagick desktop-file-utils

build build-test -DCMAKE_BUILD_TYPE=Release -DGLIMT_WERROR=ON

# Tests that show windows start a private X server each, so they run in parallel.
cd build-test
ctest --output-on-failure --parallel "$(nproc)"
