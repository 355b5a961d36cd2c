#!/usr/bin/env bash
# Runs a command on a private Xvfb screen (1920 x 1040 x 24 unless
# SORVANEL_XVFB_SCREEN says otherwise) and stops the server when the command
# ends, however it ends.
#
# The command also gets an empty home folder of its own (no settings file or
# user presets of the person running it, and nothing written into theirs) and
# sees only the fonts of the Debian package fonts-dejavu-core, so that text
# draws the same on every machine; without them it says so and fails.
#
# The server picks a free display number itself (-displayfd), so any number of
# these can start at once, also inside another xvfb-run, without racing for a
# number. -terminate ends the server too once its last client is gone, should
# this script be killed before it can stop the server itself (after 20 s
# without a client).
set -euo pipefail

if [[ $# -eq 0 ]]; then
    echo "usage: $0 command [args...]" >&2
    exit 2
fi

# Without these fonts JUCE would draw with none at all.
fonts=()
while read -r font; do
    [[ -f $font ]] && fonts+=("$font")
done < <({ dpkg-query -L fonts-dejavu-core 2>/dev/null || true; } | { grep '\.ttf$' || true; })
if [[ ${#fonts[@]} -eq 0 ]]; then
    echo "$0: the fonts of fonts-dejavu-core are missing; install the package (scripts/install-deps.sh)" >&2
    exit 1
fi

screen=${SORVANEL_XVFB_SCREEN:-1920x1040x24}
session=$(mktemp -d)
ready=$session/display
xvfb_pid=

stop_server() {
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$session"
}
trap stop_server EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -terminate 20 3>"$ready" 2>/dev/null &
xvfb_pid=$!

# The server writes its display number once it accepts connections.
for ((i = 0; i < 600; ++i)); do
    if grep -q '^[0-9]\+$' "$ready" 2>/dev/null; then
        break
    fi
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "Xvfb failed to start" >&2
        exit 1
    fi
    sleep 0.05
done

display=$(head -n 1 "$ready")
if [[ -z $display ]]; then
    echo "Xvfb did not report a display within 30 s" >&2
    exit 1
fi

mkdir -p "$session/home" "$session/fonts"
# JUCE looks for fonts in JUCE_FONT_PATH before the system's font folders.
ln -s "${fonts[@]}" "$session/fonts/"

# SORVANEL_XVFB_PID names the server, for a command that measures its work.
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$session/home" JUCE_FONT_PATH="$session/fonts" \
    DISPLAY=":$display" SORVANEL_XVFB_PID="$xvfb_pid" "$@"
