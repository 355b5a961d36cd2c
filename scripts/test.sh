#!/usr/bin/env bash
# Builds everything and runs every test: the sanitizer, fuzz, clang and
# Windows (under Wine) runs first, then the main suite, whose CTest summary
# closes the output. Every CTest call fails when it finds no test to run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

# Called through bash, so a script that lost its run bit still runs.
bash scripts/run-tsan-tests.sh
bash scripts/run-fuzz.sh
bash scripts/run-clang-engine-tests.sh
bash scripts/run-wine-tests.sh

# The main suite also compares this build with the Windows one just tested.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSORVANEL_BUILD_TESTS=ON -DSORVANEL_BUILD_BENCH=ON \
    -DSORVANEL_WINDOWS_BUILD_DIR="$PWD/build-windows"
cmake --build build -j"$jobs"
cd build
xvfb-run -a ctest --no-tests=error --output-on-failure -j"$jobs"
