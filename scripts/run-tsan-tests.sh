#!/usr/bin/env bash
# Configures, builds and runs the concurrency tests under ThreadSanitizer:
# the host-level tests (tests/host, which load the built Sorvanel.vst3), the
# real-window tests (label "window": the bundle's editor driven with real X
# events while the host's audio thread processes, so factory preset loads,
# undo and redo made in the editor meet the audio thread) and the in-process
# ones (label "threads", e.g. tests/state's StateThreadTests). Module, shared
# code and test binaries are all built with -fsanitize=thread (option
# SORVANEL_TSAN), then CTest runs every case with halt_on_error, so any data
# race fails it.
#
# Usage: scripts/run-tsan-tests.sh [build-dir]     (default: build-tsan)
# Environment: JOBS (parallel build jobs, default: number of CPUs),
#              CTEST_JOBS (test cases run in parallel, default 4),
#              CTEST_ARGS (extra arguments for ctest, e.g. "-R MessageThread";
#              a filter that matches no test fails the run).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build-tsan}"
jobs="${JOBS:-$(nproc)}"

generator=()
if command -v ninja > /dev/null 2>&1; then
    generator=(-G Ninja)
fi
# An existing build directory keeps the generator it was configured with.
if [ -f "$build/CMakeCache.txt" ]; then
    generator=()
fi

cmake -S "$here" -B "$build" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSORVANEL_TSAN=ON \
    -DSORVANEL_BUILD_TESTS=ON \
    -DSORVANEL_BUILD_BENCH=OFF

cmake --build "$build" --target SorvanelHostTests SorvanelWindowTests StateThreadTests --parallel "$jobs"

# Some kernels randomise the address space more than TSAN's shadow memory
# layout allows ("unexpected memory mapping"); running without ASLR avoids it.
launcher=()
if command -v setarch > /dev/null 2>&1 && setarch "$(uname -m)" -R true > /dev/null 2>&1; then
    launcher=(setarch "$(uname -m)" -R)
fi

# The first race fails the case; only JUCE's own races may be suppressed
# (tests/host/tsan.supp). The host cases set the same options themselves
# (tests/host/CMakeLists.txt); anything the caller puts in TSAN_OPTIONS comes
# after these and wins.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$here/tests/host/tsan.supp history_size=4 ${TSAN_OPTIONS:-}"

cd "$build"
# The run gets an X server of its own, as the main suite does: without a
# DISPLAY, JUCE in a host-level case falls back to ":0", which may be a
# window case's private server (those take the lowest free numbers) that
# goes away in the middle of the case. The window cases still run on
# private servers of their own.
# shellcheck disable=SC2086
"${launcher[@]}" xvfb-run -a ctest --no-tests=error -L 'host|threads|window' --output-on-failure --timeout 600 \
    -j "${CTEST_JOBS:-4}" ${CTEST_ARGS:-}
