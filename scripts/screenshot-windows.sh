#!/usr/bin/env bash
# Starts Cutter.exe under Wine in a framed Wine desktop on a virtual display,
# types a heading and saves a picture of the desktop as
# docs/cutter-windows.png. Wine gets Windows-like metrics: Tahoma and Marlett
# (for the frame's buttons) from fonts-wine, and for "MS Shell Dlg", which
# Windows draws with Microsoft Sans Serif, Liberation Sans (Arial's metrics)
# instead of Wine's Tahoma, whose wider letters wrap "Cutter Number:".
#   scripts/screenshot-windows.sh [mingw|mingw64]     (default mingw64)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb.sh
preset="${1:-mingw64}"
scripts/deps.sh build windows screenshot
scripts/build.sh "$preset"
case "$preset" in mingw) loader=/usr/lib/wine/wine ;; *) loader=/usr/lib/wine/wine64 ;; esac
root="$(pwd)"
bin="$root/build/$preset/bin"
work="$(mktemp -d)"
xvfb=""
cleanup() {
  WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" || { echo "screenshot-windows.sh: Xvfb did not start" >&2; exit 1; }
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
timeout 120 "$loader" wineboot --init >/dev/null 2>&1
/usr/lib/wine/wineserver -w
cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf /usr/share/wine/fonts/marlett.ttf \
  "$WINEPREFIX/drive_c/windows/Fonts/"
"$loader" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
  /v "MS Shell Dlg" /d "Liberation Sans" /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w
mkdir "$work/tables"
(cd "$work/tables" && "$loader" "$bin/example_tables.exe")
# The settings that open the shelf-list panel on an invented shelf list (the
# other names and the titles are made up).
cp scripts/screenshot-shelf-list.txt "$work/shelf.txt"
appdata="$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -ipath '*AppData/Roaming' | head -n 1)"
mkdir -p "$appdata/Cutter"
printf '[Settings]\r\nType=2\r\nShelfPanel=1\r\nShelfClass=E387\r\nShelfList=%s\r\n' \
  "$("$loader" winepath -w "$work/shelf.txt" 2>/dev/null | tr -d '\r')" >"$appdata/Cutter/Cutter.INI"
(cd "$work/tables" && exec "$loader" explorer /desktop=Cutter,560x510 "$bin/Cutter.exe") >/dev/null 2>&1 &
window="$(timeout 60 xdotool search --sync --onlyvisible --name "Merex Tolan Cutter Program v" | head -n 1)"
timeout 10 xdotool windowfocus --sync "$window"
xdotool type --delay 40 "Van Buren, Martin"
xdotool key --clearmodifiers alt+i
xdotool type --delay 20 "Autobiography"
sleep 1
desktop="$(xdotool search --name "Cutter - Wine desktop" | head -n 1)"
eval "$(xdotool getwindowgeometry --shell "$desktop")"
mkdir -p docs
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$root/docs/cutter-windows.png"
echo "Saved docs/cutter-windows.png (${WIDTH}x${HEIGHT})"
