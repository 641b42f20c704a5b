# Shared by run.sh and test.sh: installs missing Debian packages and builds.

# install_missing PACKAGE...: installs those not installed yet, with apt-get,
# as root or through sudo. Does nothing when all are there.
install_missing()
{
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done

    [ ${#missing[@]} -eq 0 ] && return 0

    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "These Debian packages are missing and installing them needs root: ${missing[*]}" >&2
            return 1
        fi
        as_root=(sudo)
    fi

    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update -q
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# What every build needs (gettext's msgfmt for the translations).
build_packages=(cmake ninja-build g++ pkg-config juce-modules-source fonts-liberation2 gettext)
# The screen reader bridge on Linux: D-Bus, and AT-SPI's numbers for roles and states.
build_packages+=(libdbus-1-dev libatspi2.0-dev)

# build DIRECTORY [CMAKE_OPTION...]: configures once, then builds incrementally.
build()
{
    local directory=$1
    shift
    if [ ! -f "$directory/CMakeCache.txt" ]; then
        cmake -S . -B "$directory" -G Ninja "$@"
    fi
    cmake --build "$directory" --parallel "$(nproc)"
}

# debian_package DIRECTORY: builds the programs for a package, as run.sh
# --package does, and makes DIRECTORY/glimt_<version>_<arch>.deb. With the
# umask of Debian's builders: CPack gives the .deb's own members the modes the
# umask leaves.
debian_package()
(
    umask 022
    build "$1" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DGLIMT_BENCHMARKS=OFF \
        && cmake --build "$1" --target package
)

# What the Windows build needs (./run.sh --windows, and test.sh with Wine on top):
# MinGW-w64 and zlib for it, what fetches and unpacks Debian's libpng and
# libjpeg-turbo sources, the icon's converters and NSIS; gettext for the
# translations the programs embed and the installer's names.
windows_build_packages=(cmake ninja-build g++ juce-modules-source gettext g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
                        dpkg-dev debian-archive-keyring librsvg2-bin icoutils nsis zip)

# build_windows DIRECTORY [CMAKE_OPTION...]: cross-builds the programs for
# 64-bit Windows in DIRECTORY, with libpng and libjpeg-turbo built there first
# (scripts/windows_deps.sh), then incrementally. run.sh and test.sh share the
# folder, so the options given apply again on every call.
build_windows()
{
    local directory=$1 juce_dir
    shift
    source scripts/windows_deps.sh
    windows_deps "$directory" || return 1

    local first=()
    if [ ! -f "$directory/CMakeCache.txt" ]; then
        # Debian's JUCE config: the cross build looks for packages in the MinGW root only.
        juce_dir=$(dirname "$(dpkg -L juce-modules-source | grep '/JUCEConfig\.cmake$' | head -n 1)")
        first=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake"
               -DCMAKE_FIND_ROOT_PATH="$(realpath "$directory")/deps/prefix" -DJUCE_DIR="$juce_dir")
    fi
    cmake -S . -B "$directory" "${first[@]}" "$@" >/dev/null || return 1
    cmake --build "$directory" --parallel "$(nproc)"
}

# windows_packages DIRECTORY: cross-builds the programs, as run.sh --windows
# does, without the tests (and so without GoogleTest), and makes the installer
# DIRECTORY/glimt-<version>-win64.exe and the zip DIRECTORY/glimt-<version>-win64.zip.
windows_packages()
(
    umask 022
    build_windows "$1" -DCMAKE_BUILD_TYPE=Release -DGLIMT_WERROR=OFF -DBUILD_TESTING=OFF \
        && cd "$1" && { cpack -G "NSIS;ZIP" >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }; }
)
