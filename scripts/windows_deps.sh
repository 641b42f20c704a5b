# Sourced by run.sh and test.sh: the libraries a Windows build of JUCE needs
# that Debian has no MinGW package of, libpng and libjpeg-turbo, built as
# static libraries from Debian's own source packages.
#
# windows_deps BUILD_DIRECTORY: fetches the sources once into
# BUILD_DIRECTORY/deps (through an apt state of its own there, with a deb-src
# entry made from the mirror in this machine's apt sources: the machine's apt
# configuration stays as it is), builds them with the MinGW toolchain and
# installs them into BUILD_DIRECTORY/deps/prefix. Does nothing once they are
# there.

source "$(dirname "${BASH_SOURCE[0]}")/debian_mirror.sh"

windows_deps()
{
    local deps
    deps=$(realpath -m "$1/deps")
    local prefix=$deps/prefix

    [ -f "$prefix/lib/libpng16.a" ] && [ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/include/jpegint.h" ] && return 0

    local mirror
    mirror=$(find_mirror | head -n 1)
    if [ -z "$mirror" ]; then
        echo "No Debian bookworm mirror in /etc/apt/sources.list or /etc/apt/sources.list.d: cannot fetch libpng and libjpeg-turbo sources" >&2
        return 1
    fi

    local apt_state=$deps/apt
    mkdir -p "$apt_state/lists/partial" "$apt_state/cache/archives/partial" "$deps/src"
    printf 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s bookworm main\n' "$mirror" >"$apt_state/sources.list"
    local private=(-q -o Dir::Etc::SourceList="$apt_state/sources.list" -o Dir::Etc::SourceParts=-
                   -o Dir::State::Lists="$apt_state/lists" -o Dir::Cache="$apt_state/cache"
                   -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)")

    apt-get "${private[@]}" update >"$deps/apt-update.log" 2>&1 || { cat "$deps/apt-update.log" >&2; return 1; }

    local package
    for package in libpng1.6 libjpeg-turbo; do
        fetch_source "$package" || return 1
    done

    local toolchain
    toolchain=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../cmake/mingw-w64-x86_64.cmake")
    local cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
                 -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

    local png jpeg
    png=$(find "$deps/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
    jpeg=$(find "$deps/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)

    echo "Building libpng and libjpeg-turbo for Windows in $deps"
    cmake -S "$png" -B "$deps/build-png" "${cross[@]}" \
          -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON \
          -DSKIP_INSTALL_FILES=ON -DPNG_BUILD_ZLIB=OFF >"$deps/png.log" 2>&1 \
        && cmake --build "$deps/build-png" --parallel "$(nproc)" >>"$deps/png.log" 2>&1 \
        && cmake --install "$deps/build-png" >>"$deps/png.log" 2>&1 \
        || { tail -n 30 "$deps/png.log" >&2; return 1; }

    # libjpeg-turbo stamps its version string with the day it is configured
    # unless told a build stamp: the day of its Debian source's last change, so
    # that a build on another day makes the same programs.
    local jpeg_day
    jpeg_day=$(date -u -d "@$(dpkg-parsechangelog -l "$jpeg/debian/changelog" -S Timestamp)" +%Y%m%d) || return 1

    cmake -S "$jpeg" -B "$deps/build-jpeg" "${cross[@]}" -DBUILD="$jpeg_day" \
          -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >"$deps/jpeg.log" 2>&1 \
        && cmake --build "$deps/build-jpeg" --parallel "$(nproc)" --target jpeg-static >>"$deps/jpeg.log" 2>&1 \
        || { tail -n 30 "$deps/jpeg.log" >&2; return 1; }

    # The library and its headers only (its install wants the tools built too),
    # with jpegint.h: JUCE's JPEG reader reaches into libjpeg's internals.
    cp "$deps/build-jpeg/libjpeg.a" "$prefix/lib/"
    cp "$deps/build-jpeg/jconfig.h" "$jpeg/jpeglib.h" "$jpeg/jmorecfg.h" "$jpeg/jerror.h" "$jpeg/jpegint.h" "$prefix/include/"
}

# fetch_source PACKAGE: unpacks Debian's source of PACKAGE into deps/src, once.
# A mirror can lack the newest version's files: then the newest one it has.
fetch_source()
{
    local package=$1 version
    compgen -G "$deps/src/$package-*/CMakeLists.txt" >/dev/null && return 0

    for version in $(apt-cache "${private[@]}" showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -r -V -u); do
        if (cd "$deps/src" && apt-get "${private[@]}" source "$package=$version" >"$deps/source-$package.log" 2>&1); then
            return 0
        fi
        echo "$package $version: not on the mirror, trying an older one" >&2
    done

    echo "Could not fetch Debian's source of $package:" >&2
    cat "$deps/source-$package.log" >&2
    return 1
}
