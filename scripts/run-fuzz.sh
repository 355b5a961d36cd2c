#!/usr/bin/env bash
# Builds the libFuzzer targets of the state subsystem with clang in their own
# build directory (build-fuzz) and runs each for a bounded time on a copy of
# its seed corpus (tests/fuzz/corpus). A crash, a sanitizer report, a timeout,
# an out-of-memory or a broken invariant fails the run; the input that caused
# it is kept under build-fuzz/findings/ and printed as hex.
#
#   FUZZ_SECONDS=60   seconds per target (default 60)
#   FUZZ_JOBS=N       build jobs (default: nproc)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
build=build-fuzz
started=$(date +%s)

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSORVANEL_BUILD_FUZZ=ON -DSORVANEL_BUILD_TESTS=ON -DSORVANEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target StateChunkFuzzer PresetFileFuzzer

findings="$build/findings"
rm -rf "$findings"
mkdir -p "$findings"

status=0
run_target() {
    local target=$1 corpus=$2 max_len=$3
    local work
    work=$(mktemp -d)
    cp -r "tests/fuzz/corpus/$corpus" "$work/corpus"

    echo "== $target: ${seconds}s on $(ls "$work/corpus" | wc -l) seeds"
    if ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
       UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       "$build/tests/fuzz/$target" "$work/corpus" \
           -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
           -artifact_prefix="$findings/$target-" -print_final_stats=1 >"$work/log" 2>&1 \
       && ! grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|fuzz invariant violated" "$work/log"
    then
        grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)" "$work/log" || true
    else
        status=1
        echo "!! $target failed:"
        tail -n 60 "$work/log"
        for artifact in "$findings/$target-"*; do
            [[ -f $artifact ]] || continue
            echo "-- $artifact"
            od -A x -t x1z -v "$artifact" | head -n 40 || true
        done
    fi
    rm -rf "$work"
}

run_target StateChunkFuzzer chunk 16384
run_target PresetFileFuzzer preset 16384

echo "fuzz run took $(( $(date +%s) - started ))s"
exit $status
