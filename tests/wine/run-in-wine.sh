#!/usr/bin/env bash
# Runs a Windows test program under Wine, in a prefix of the build's own:
#   run-in-wine.sh PREFIX PROGRAM [ARGS...]
# The first run creates the prefix; runs started meanwhile wait for it.
set -euo pipefail

export WINEPREFIX=$1
shift
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# This prefix's application-data folder is the tests' own to write and clear.
export SORVANEL_PRIVATE_APPDATA=1

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
        "$wine" wineboot --init > /dev/null 2>&1
        "$wineserver" -w
    fi
    # JUCE's hidden message window is a real window: without an X display,
    # Wine's null driver makes it, so no test needs a display. (Without a
    # window JUCE posts its messages to no window, and some never arrived.)
    if ! grep -q '^"Graphics"="x11,null"' "$WINEPREFIX/user.reg" 2> /dev/null; then
        "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11,null /f > /dev/null 2>&1
        "$wineserver" -w
    fi
) 9> "$WINEPREFIX.lock"

# The programs write text-mode CRLF lines; CTest reads test lists as LF.
# Line by line, so that a program waiting for an answer to what it printed
# (the window tests' tool relay) is not kept waiting.
"$wine" "$@" | stdbuf -oL tr -d '\r'
