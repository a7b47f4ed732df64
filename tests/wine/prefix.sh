#!/usr/bin/env bash
# Makes a fresh Wine prefix: prefix.sh DIR DPI
set -euo pipefail
dir=$1 dpi=$2
export WINEPREFIX=$dir WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32
wineserver -k 2>/dev/null || true
rm -rf "$dir"
mkdir -p "$(dirname "$dir")"
unset DISPLAY
timeout 180 wineboot -i >/dev/null 2>&1
# No window manager runs on the tests' X server: Wine places, sizes and stacks its windows itself.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
if [ "$dpi" != 96 ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
fi
timeout 60 wineserver -w
echo "prefix $dir ready at $dpi dpi"
