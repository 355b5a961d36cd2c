# shellcheck shell=bash
# Sourced by the scripts that install Debian packages (install-deps.sh,
# build-windows.sh). Only what changes the machine runs as root: through sudo
# for any other user, asked for the first time it is needed.

# Runs a command as root.
as_root() {
    if [[ $(id -u) -eq 0 ]]; then
        "$@"
        return
    fi
    if ! command -v sudo > /dev/null 2>&1; then
        echo "Not root and sudo is not available: run $(basename "$0") as root" >&2
        exit 1
    fi
    sudo "$@"
}

apt_get() {
    # Other builds on the machine may hold the package lock for a while.
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600 "$@"
}

# Installs those of the given packages that are not installed yet.
install_missing_packages() {
    local missing=() p status
    for p in "$@"; do
        status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
        [[ "$status" == "install ok installed" ]] || missing+=("$p")
    done
    ((${#missing[@]})) || return 0

    echo "Installing: ${missing[*]}"
    apt_get update -qq
    apt_get install -y --no-install-recommends "${missing[@]}"
}
