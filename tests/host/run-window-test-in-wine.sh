#!/usr/bin/env bash
# Runs a Windows build of the real-window tests under Wine:
#   run-window-test-in-wine.sh PREFIX PROGRAM [ARGS...]
# on a private Xvfb screen (run-on-xvfb.sh), with the X tools it asks for
# started by run-with-tool-relay.sh, in the Wine prefix PREFIX
# (tests/wine/run-in-wine.sh). A Wine server keeps the screen it first met,
# so each run has the prefix's server to itself: it waits for the last one
# to end and ends its own before the screen goes; and it starts without
# the plug-in's settings and presets of an earlier run. Runs in one prefix must
# take turns (CTest's RESOURCE_LOCK).
set -euo pipefail

if [[ $# -lt 2 ]]; then
    echo "usage: $0 PREFIX PROGRAM [ARGS...]" >&2
    exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=$1
export WINESERVER_PROGRAM=$(command -v wineserver || echo /usr/lib/wine/wineserver)

if [[ -d $WINEPREFIX ]]; then
    "$WINESERVER_PROGRAM" -w
    # As on Linux, where each run has an empty home folder: no settings or
    # presets of an earlier run.
    rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/KelbrinAudio
fi

# Inside the screen's session: the program, then its Wine server's end.
exec "$here/run-on-xvfb.sh" bash -c '
    status=0
    "$1" "$2" "${@:3}" || status=$?
    "$WINESERVER_PROGRAM" -k 2> /dev/null || true
    "$WINESERVER_PROGRAM" -w 2> /dev/null || true
    exit "$status"' run-window-test \
    "$here/run-with-tool-relay.sh" "$here/../wine/run-in-wine.sh" "$WINEPREFIX" "${@:2}"
