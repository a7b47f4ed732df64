#!/usr/bin/env bash
# Starts or stops the tests' X server: xvfb.sh start|stop STATEDIR
# The display number is written to STATEDIR/display, the server's id to STATEDIR/xvfb.pid.
set -euo pipefail
cmd=$1 state=$2
mkdir -p "$state"
# Stops the X server this state directory started, if it still runs; a process that
# has since taken its id is left alone.
stop_server() {
  [ -f "$state/xvfb.pid" ] || return 0
  local pid
  pid=$(cat "$state/xvfb.pid")
  if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ]; then
    kill "$pid" 2>/dev/null || true
  fi
  rm -f "$state/xvfb.pid"
}

case "$cmd" in
  start)
    stop_server
    rm -f "$state/display"
    exec 3>"$state/display.tmp"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    echo $! >"$state/xvfb.pid"
    exec 3>&-
    for _ in $(seq 100); do
      [ -s "$state/display.tmp" ] && break
      sleep 0.1
    done
    [ -s "$state/display.tmp" ] || { echo "Xvfb did not start" >&2; exit 1; }
    echo ":$(tr -d '\n' <"$state/display.tmp")" >"$state/display"
    echo "Xvfb on $(cat "$state/display")"
    ;;
  stop)
    for p in "$state"/prefix*; do
      [ -d "$p" ] && WINEPREFIX=$p timeout 30 wineserver -k 2>/dev/null || true
    done
    stop_server
    ;;
  *) echo "usage: xvfb.sh start|stop STATEDIR" >&2; exit 2 ;;
esac
