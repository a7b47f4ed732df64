#!/usr/bin/env bash
# Runs a Windows program of the build under Wine on the tests' X server:
# run.sh STATEDIR DPI PROGRAM [ARGS...]
set -euo pipefail
state=$1 dpi=$2
shift 2
export WINEPREFIX=$state/prefix$dpi WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32
DISPLAY=$(cat "$state/display")
export DISPLAY
exec timeout -k 5 "${TAVIMORE_WINE_TIMEOUT:-100}" wine "$@"
