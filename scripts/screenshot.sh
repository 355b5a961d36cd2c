#!/usr/bin/env bash
# Renders the README's picture of the editor (docs/editor.png): builds the
# plug-in and the window test binary, opens the editor at 100 % in a real
# window on a private 1920 x 1040 Xvfb screen (tests/host/run-on-xvfb.sh:
# an empty home folder, only the fonts of fonts-dejavu-core) and captures it
# once it has finished drawing. Nothing in it depends on the clock or on
# chance, so every machine gives the same picture.
#
# With --windows it renders the Windows build's editor the same way, hosted
# by the Windows build of the window test binary under Wine
# (docs/editor-windows.png; scripts/build-windows.sh builds both, in
# BUILD_DIR, default build-windows).
#
# Usage: scripts/screenshot.sh [--windows] [--out FILE] [--state FILE] [--set ID=VALUE]...
#   --windows        the Windows build under Wine
#   --out FILE       where the PNG goes (default docs/editor.png, with
#                    --windows docs/editor-windows.png)
#   --state FILE     restore this full state first (a user preset file)
#   --set ID=VALUE   then set a parameter from its plain value, e.g.
#                    --set voice3_active=On --set voice3_pan=-40
# Environment: BUILD_DIR (default build), JOBS (default: number of CPUs).
set -euo pipefail
cd "$(dirname "$0")/.."

windows=false
out=
state=
sets=()
while [[ $# -gt 0 ]]; do
    case $1 in
        --windows) windows=true; shift ;;
        --out) out=$2; shift 2 ;;
        --state) state=$2; shift 2 ;;
        --set) sets+=("$1" "$2"); shift 2 ;;
        *) echo "unknown option $1 (see the head of $0)" >&2; exit 2 ;;
    esac
done

if $windows; then
    out=${out:-docs/editor-windows.png}
    build=${BUILD_DIR:-build-windows}
    BUILD_DIR=$build scripts/build-windows.sh --tests

    # The Windows program takes Windows paths: Wine shows / as drive Z:.
    windows_path() { local path; path=$(realpath -m "$1"); printf 'Z:%s' "${path//\//\\}"; }
    args=(--screenshot "$(windows_path "$out")")
    [[ -z $state ]] || args+=(--state "$(windows_path "$state")")
    binary=$(find "$build/tests/host" -type f -name SorvanelWindowTests.exe | head -n 1)
    tests/host/run-window-test-in-wine.sh "$(realpath -m "$build")/wine-prefix-window" "$binary" "${args[@]}" "${sets[@]}"
    exit
fi

out=${out:-docs/editor.png}
args=(--screenshot "$out")
[[ -z $state ]] || args+=(--state "$state")
build=${BUILD_DIR:-build}
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSORVANEL_BUILD_TESTS=ON -DSORVANEL_BUILD_BENCH=OFF
fi
cmake --build "$build" --target SorvanelWindowTests -j"${JOBS:-$(nproc)}"

binary=$(find "$build/tests/host" -type f -name SorvanelWindowTests -perm -u+x | head -n 1)
tests/host/run-on-xvfb.sh "$binary" "${args[@]}" "${sets[@]}"
