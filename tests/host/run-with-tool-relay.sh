#!/usr/bin/env bash
# Runs a test program that cannot start Linux programs itself (a Windows
# build under Wine) and starts for it the X tools it asks for: xdotool,
# xwininfo and ImageMagick's import, on this script's $DISPLAY. The
# program's requests come on its standard output, the answers go to its
# standard input (tests/host/ToolRelay.h has the format); everything else it
# prints passes through. Exits with the program's exit code.
#
# Usage: run-with-tool-relay.sh command [args...]
set -uo pipefail

if [[ $# -eq 0 ]]; then
    echo "usage: $0 command [args...]" >&2
    exit 2
fi

# A tool that hangs is stopped; the program gives up on its own clock too.
tool_timeout=${SORVANEL_TOOL_TIMEOUT:-60}

coproc program { "$@"; }
program_pid=$program_PID
exec {from_program}<&"${program[0]}" {to_program}>&"${program[1]}"

while IFS= read -r line <&"$from_program"; do
    line=${line%$'\r'}
    if [[ $line != @@tool$'\t'* ]]; then
        [[ -z $line ]] || printf '%s\n' "$line"
        continue
    fi

    IFS=$'\t' read -r -a request <<< "${line#@@tool$'\t'}"
    sequence=${request[0]}
    tool=("${request[@]:1}")
    case ${tool[0]:-} in
        xdotool|xwininfo|import)
            output=$(timeout "$tool_timeout" "${tool[@]}" 2>&1)
            code=$? ;;
        *)
            output="not a tool this relay starts: ${tool[0]:-(none)}"
            code=127 ;;
    esac
    printf '%s %s %s\n' "$sequence" "$code" "$(printf '%s' "$output" | base64 -w0)" >&"$to_program" 2>/dev/null || true
done

exec {to_program}>&-
wait "$program_pid"
