#!/usr/bin/env bash
# Cross-builds the Windows bundle and its test programs
# (scripts/build-windows.sh --tests, in build-windows/) and runs them under
# Wine with CTest: the engine tests, the state tests and the host-level tests
# that load the Windows bundle. Wine runs in a prefix of the build directory's
# own (build-windows/wine-prefix) and without a display; the real-window
# tests bring their own Xvfb screens and prefix (wine-prefix-window).
set -euo pipefail
cd "$(dirname "$0")/.."

export BUILD_DIR=${BUILD_DIR:-build-windows}
bash scripts/build-windows.sh --tests

cd "$BUILD_DIR"
# A case that fails runs once more: once in many runs here a case failed
# within 0.04 s, quicker than Wine starts a program, and passed alone. A fault
# of the plug-in fails both runs.
env -u DISPLAY ctest --no-tests=error --output-on-failure --repeat until-pass:2 -j"$(nproc)"

grep -h -m1 'The CPU check picked' Testing/Temporary/LastTest.log || true
