#!/usr/bin/env bash
# Builds Sorvanel.vst3 and installs it into the invoking user's ~/.vst3.
# Run it as yourself: missing Debian packages are installed through sudo
# (scripts/install-deps.sh). Run through sudo, it still installs for the user
# who called sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSORVANEL_BUILD_TESTS=OFF -DSORVANEL_BUILD_BENCH=OFF
cmake --build build --target Sorvanel_VST3 -j"$(nproc)"

user=$(id -un)
home=$HOME
if [[ $(id -u) -eq 0 && -n "${SUDO_USER:-}" && "$SUDO_USER" != root ]]; then
    user=$SUDO_USER
    home=$(getent passwd "$user" | cut -d: -f6)
fi

bundle=build/Sorvanel_artefacts/Release/VST3/Sorvanel.vst3
target="$home/.vst3"
mkdir -p "$target"
rm -rf "$target/Sorvanel.vst3"
cp -r "$bundle" "$target/"
if [[ "$user" != "$(id -un)" ]]; then
    chown -R "$user": "$target"
fi
echo "Installed $target/Sorvanel.vst3 for $user"
