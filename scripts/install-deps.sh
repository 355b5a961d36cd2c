#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: packages already present are left alone. Run as root, or as a
# user who may use sudo: only the installation itself runs through sudo.
set -euo pipefail

# One package a line; add new ones anywhere in the list.
packages=(
    build-essential cmake pkg-config patch
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    googletest libgtest-dev libbenchmark-dev
    clang clang-14 libclang-rt-14-dev
    xvfb xauth xdotool x11-utils imagemagick openbox
    fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

((${#missing[@]})) || exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo > /dev/null 2>&1; then
        echo "Missing packages: ${missing[*]}; install them as root (sudo is not available)" >&2
        exit 1
    fi
    as_root=(sudo)
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
