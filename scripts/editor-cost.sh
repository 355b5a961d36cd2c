#!/usr/bin/env bash
# Measures what an open editor costs its host (bench/EditorCostBench.cpp):
# builds the plug-in and the bench, then runs the bench on a private
# 1920 x 1040 Xvfb screen (tests/host/run-on-xvfb.sh). The machine's load
# is printed before and after, since the figures are shares of a core.
#
# Usage: scripts/editor-cost.sh [benchmark flags], e.g. --benchmark_repetitions=9
# Environment: BUILD_DIR (default build), JOBS (default: number of CPUs).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSORVANEL_BUILD_TESTS=ON -DSORVANEL_BUILD_BENCH=ON
fi
cmake --build "$build" --target EditorCostBench -j"${JOBS:-$(nproc)}"

binary=$(find "$build/bench" -type f -name EditorCostBench -perm -u+x | head -n 1)
echo "load average before: $(cut -d ' ' -f 1-3 /proc/loadavg) on $(nproc) CPUs"
tests/host/run-on-xvfb.sh "$binary" "$@"
echo "load average after: $(cut -d ' ' -f 1-3 /proc/loadavg) on $(nproc) CPUs"
