#!/usr/bin/env bash
# Installs what is missing, builds, and opens the window under Wine: on $DISPLAY when
# there is one, otherwise under Xvfb, saving a PNG screenshot and printing its path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/build.sh"

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32
exe=$build/i686/bin/Tavimore.exe

if [ -n "${DISPLAY:-}" ]; then
  export WINEPREFIX=${WINEPREFIX:-$build/wine/prefix-run}
  [ -d "$WINEPREFIX" ] || (unset DISPLAY; wineboot -i >/dev/null 2>&1; wineserver -w)
  exec wine "$exe"
fi

# A prefix of its own for the headless run, made as the tests make theirs: with no
# window manager, Wine draws the frame and caption bar itself.
export WINEPREFIX=$build/wine/prefix-run-xvfb
[ -d "$WINEPREFIX" ] || "$root/tests/wine/prefix.sh" "$WINEPREFIX" 96 >/dev/null

state=$build/wine/run-xvfb
"$root/tests/wine/xvfb.sh" start "$state" >/dev/null
DISPLAY=$(cat "$state/display")
export DISPLAY
trap '"$root/tests/wine/xvfb.sh" stop "$state"' EXIT
wine "$exe" &
app=$!
sleep "${TAVIMORE_SCREENSHOT_DELAY:-4}"
shot=$build/tavimore-screenshot.png
import -window root -display "$DISPLAY" "$shot"
echo "screenshot: $shot"
kill "$app" 2>/dev/null || true
wineserver -k || true
