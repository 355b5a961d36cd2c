#!/usr/bin/env bash
# Builds the engine's tests and the engine benchmark with clang in their own
# build directory (build-clang) and runs them: both compilations of the fast
# renderer's runs (baseline and AVX2) under a second compiler. The benchmark
# runs briefly, so that it is known to work; it prints figures and asserts
# nothing about time.
#
#   JOBS=N    build jobs (default: nproc)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc)}
build=build-clang

generator=()
if command -v ninja > /dev/null 2>&1 && [ ! -f "$build/CMakeCache.txt" ]; then
    generator=(-G Ninja)
fi

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DSORVANEL_BUILD_TESTS=ON -DSORVANEL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs" --target EngineTests BlockRendererTests EngineAllocationTests SorvanelBench

# Quiet when they pass: their printed measurements are the main suite's to show.
for t in EngineTests BlockRendererTests EngineAllocationTests; do
    log="$build/$t.log"
    if "$build/tests/engine/$t" > "$log" 2>&1; then
        echo "== clang: $t: $(grep -E '^\[  PASSED  \]' "$log")"
    else
        cat "$log"
        echo "!! clang: $t failed"
        exit 1
    fi
done
# The symbol check exists only where the AVX2 runs are built (x86-64, an
# optimised build); here they must be, so finding no test fails.
(cd "$build" && ctest --no-tests=error -R '^Avx2RunsShareNoInlineCode$' --output-on-failure)

echo "== clang: SorvanelBench (figures only)"
"$build/bench/SorvanelBench" --benchmark_filter='Engine|Chorus' --benchmark_min_time=0.05 | grep -E 'BM_|ratio'
