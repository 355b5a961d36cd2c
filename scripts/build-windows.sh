#!/usr/bin/env bash
# Cross-builds Sorvanel.vst3 for Windows x86-64 with Debian's MinGW-w64 and
# prints the bundle's path as its last line. Run as root or as a user who may
# use sudo: only package installation and the apt source entry go through sudo.
#
# Debian's JUCE uses the system's zlib, libpng and libjpeg; for MinGW, zlib is
# a Debian package and the other two are built here, static, from Debian's
# own source packages, once per build directory (kept in deps/prefix).
#
#   BUILD_DIR        build directory (default build-windows)
#   --tests          also build the test programs that run under Wine
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
# shellcheck source=scripts/apt-functions.sh
source scripts/apt-functions.sh

build_tests=OFF
for arg in "$@"; do
    case "$arg" in
        --tests) build_tests=ON ;;
        *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
    esac
done

build_dir=${BUILD_DIR:-build-windows}
[[ "$build_dir" = /* ]] || build_dir=$source_dir/$build_dir
deps=$build_dir/deps
prefix=$deps/prefix
toolchain=$source_dir/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)

packages=(
    cmake juce-modules-source dpkg-dev
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    binutils-mingw-w64-x86-64 libz-mingw-w64-dev
    wine64 xvfb xauth googletest
)
install_missing_packages "${packages[@]}"

# apt-get source needs a deb-src entry. Without one, derive it from the
# machine's own Debian entries for its release (deb822 or one-line form).
add_source_entries() {
    shopt -s nullglob
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [[ -n "$codename" ]] || { echo "Cannot tell the Debian release from /etc/os-release" >&2; exit 1; }

    local deb822="" oneline="" deb822_files=() oneline_files=() f
    for f in /etc/apt/sources.list.d/*.sources; do deb822_files+=("$f"); done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do [[ -f "$f" ]] && oneline_files+=("$f"); done
    ((${#deb822_files[@]} == 0)) || deb822=$(awk -v codename="$codename" '
        function flush() {
            if (n && isdeb && hassuite && enabled) { if (out++) print ""; for (i = 1; i <= n; i++) print lines[i] }
            n = 0; isdeb = 0; hassuite = 0; enabled = 1
        }
        BEGIN { enabled = 1 }
        FNR == 1 || /^[ \t]*$/ { flush() }
        /^[ \t]*$/ { next }
        {
            line = $0
            key = tolower($1)
            if (key == "types:") { for (i = 2; i <= NF; i++) if ($i == "deb") isdeb = 1; line = "Types: deb-src" }
            if (key == "suites:") { for (i = 2; i <= NF; i++) if ($i == codename) hassuite = 1; line = "Suites: " codename }
            if (key == "enabled:" && tolower($2) == "no") enabled = 0
            lines[++n] = line
        }
        END { flush() }' "${deb822_files[@]}")
    ((${#oneline_files[@]} == 0)) || oneline=$(awk -v codename="$codename" '
        $1 == "deb" {
            f = 2
            if ($2 ~ /^\[/) { while (f <= NF && $f !~ /\]$/) f++; f++ }
            if ($(f + 1) == codename) { sub(/^deb/, "deb-src"); print }
        }' "${oneline_files[@]}")

    if [[ -n "$deb822" ]]; then
        printf '%s\n' "$deb822" | as_root tee /etc/apt/sources.list.d/sorvanel-deb-src.sources > /dev/null
    elif [[ -n "$oneline" ]]; then
        printf '%s\n' "$oneline" | as_root tee /etc/apt/sources.list.d/sorvanel-deb-src.list > /dev/null
    else
        echo "No Debian '$codename' entry found in the apt sources to derive a deb-src entry from" >&2
        exit 1
    fi
    echo "Added a deb-src entry for $codename"
    apt_get update -qq
}

# Builds static MinGW libpng and libjpeg-turbo into $prefix, unless a
# previous run did.
build_image_libraries() {
    local stamp=$prefix/.built
    [[ -f "$stamp" ]] && return 0

    if ! apt-get indextargets --format '$(IDENTIFIER)' | grep -qx Sources; then
        add_source_entries
    fi

    rm -rf "$deps"
    mkdir -p "$deps/src" "$prefix"
    # As root, apt's download user could not write into the build directory.
    local sandbox=()
    [[ $(id -u) -ne 0 ]] || sandbox=(-o APT::Sandbox::User=root)
    (cd "$deps/src" && apt-get source -qq "${sandbox[@]}" --only-source libpng1.6 libjpeg-turbo)
    local png_src jpeg_src
    png_src=$(find "$deps/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)
    jpeg_src=$(find "$deps/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)
    [[ -d "$png_src" && -d "$jpeg_src" ]] || { echo "apt-get source left no libpng or libjpeg-turbo tree" >&2; exit 1; }

    local common=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
                  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix")

    cmake -S "$jpeg_src" -B "$deps/build-jpeg" "${common[@]}" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF > "$deps/jpeg.log"
    cmake --build "$deps/build-jpeg" -j"$jobs" --target install >> "$deps/jpeg.log"
    # JUCE defines JPEG_INTERNALS, which pulls in jpegint.h; the install leaves it out.
    cp "$jpeg_src/jpegint.h" "$prefix/include/"
    # JUCE includes jpeglib.h inside a namespace of its own and then names
    # that namespace's boolean; after windows.h, jconfig.h would skip the
    # typedef there. C++ may declare the same typedef again, so only C keeps
    # the guard.
    sed -i 's/^#ifndef __RPCNDR_H__\b.*/#if !defined(__RPCNDR_H__) || defined(__cplusplus)/' "$prefix/include/jconfig.h"
    grep -q '^#if !defined(__RPCNDR_H__) || defined(__cplusplus)' "$prefix/include/jconfig.h" ||
        { echo "jconfig.h has no __RPCNDR_H__ guard to open for C++" >&2; exit 1; }

    cmake -S "$png_src" -B "$deps/build-png" "${common[@]}" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON \
        > "$deps/png.log"
    cmake --build "$deps/build-png" -j"$jobs" --target install >> "$deps/png.log"

    basename -a "$png_src" "$jpeg_src" > "$stamp"
}

build_image_libraries

cmake -S "$source_dir" -B "$build_dir" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" \
    -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
    -DSORVANEL_BUILD_TESTS="$build_tests" \
    -DSORVANEL_BUILD_BENCH=OFF
if [[ "$build_tests" == ON ]]; then
    cmake --build "$build_dir" -j"$jobs"
else
    cmake --build "$build_dir" -j"$jobs" --target Sorvanel_VST3
fi

module=$build_dir/Sorvanel_artefacts/Release/VST3/Sorvanel.vst3/Contents/x86_64-win/Sorvanel.vst3
[[ -f "$module" ]] || { echo "The build left no $module" >&2; exit 1; }
echo "${module%/Contents/*}"
