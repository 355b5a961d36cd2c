#!/usr/bin/env bash
# Cross-builds the Windows bundle and its test programs
# (scripts/build-windows.sh --tests, in build-windows/) and runs them under
# Wine with CTest: the engine tests, the state tests and the host-level tests
# that load the Windows bundle. Wine runs in a prefix of the build directory's
# own (build-windows/wine-prefix) and without a display.
set -euo pipefail
cd "$(dirname "$0")/.."

export BUILD_DIR=${BUILD_DIR:-build-windows}
bash scripts/build-windows.sh --tests

cd "$BUILD_DIR"
# Two host-level cases also count how many of the message thread's rounds
# (whole parameter sweeps, restores) saw an audio block finish. Under Wine the
# audio thread ran its blocks between the rounds, so they failed on that count
# alone; they run on Linux, there also under ThreadSanitizer.
env -u DISPLAY ctest --no-tests=error --output-on-failure -j"$(nproc)" \
    -E '^HostTest\.(MessageThreadSetsEveryParameterWhileAudioThreadProcesses500Blocks|RestoresOnTheMessageThreadWhileAudioThreadProcesses)$'

grep -h -m1 'The CPU check picked' Testing/Temporary/LastTest.log || true
