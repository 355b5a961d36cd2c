#!/usr/bin/env bash
# Installs what is missing, builds Sorvanel.vst3 and installs it into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSORVANEL_BUILD_TESTS=OFF -DSORVANEL_BUILD_BENCH=OFF
cmake --build build --target Sorvanel_VST3 -j"$(nproc)"

bundle=build/Sorvanel_artefacts/Release/VST3/Sorvanel.vst3
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Sorvanel.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Sorvanel.vst3"
