#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: packages already present are left alone. Run as root, or as a
# user who may use sudo: only the installation itself runs through sudo.
set -euo pipefail
# shellcheck source=scripts/apt-functions.sh
source "$(dirname "$0")/apt-functions.sh"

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

install_missing_packages "${packages[@]}"
