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

# What every build needs.
build_packages=(cmake ninja-build g++ pkg-config juce-modules-source fonts-liberation2)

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
