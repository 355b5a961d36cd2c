#!/usr/bin/env bash
# Renders the README's picture of the editor (docs/editor.png): builds the
# plug-in and the window test binary, opens the editor at 100 % in a real
# window on a private 1920 x 1040 Xvfb screen (tests/host/run-on-xvfb.sh:
# an empty home folder, only the fonts of fonts-dejavu-core) and captures it
# once it has finished drawing. Nothing in it depends on the clock or on
# chance, so every machine gives the same picture.
#
# Usage: scripts/screenshot.sh [--out FILE] [--state FILE] [--set ID=VALUE]...
#   --out FILE       where the PNG goes (default docs/editor.png)
#   --state FILE     restore this full state first (a user preset file)
#   --set ID=VALUE   then set a parameter from its plain value, e.g.
#                    --set voice3_active=On --set voice3_pan=-40
# Environment: BUILD_DIR (default build), JOBS (default: number of CPUs).
set -euo pipefail
cd "$(dirname "$0")/.."

out=docs/editor.png
args=()
while [[ $# -gt 0 ]]; do
    case $1 in
        --out) out=$2; shift 2 ;;
        --state|--set) args+=("$1" "$2"); shift 2 ;;
        *) echo "unknown option $1 (see the head of $0)" >&2; exit 2 ;;
    esac
done

build=${BUILD_DIR:-build}
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSORVANEL_BUILD_TESTS=ON -DSORVANEL_BUILD_BENCH=OFF
fi
cmake --build "$build" --target SorvanelWindowTests -j"${JOBS:-$(nproc)}"

binary=$(find "$build/tests/host" -type f -name SorvanelWindowTests -perm -u+x | head -n 1)
tests/host/run-on-xvfb.sh "$binary" --screenshot "$out" "${args[@]}"
