#!/usr/bin/env bash
# Cutter as a person uses it on Linux: on a virtual X display, found by its
# title, typed into, Copy Cutter (Alt+C) read back from the X clipboard, the
# tables chosen with the keyboard (Tab to the table group, Down to the next),
# Escape; started again, the table is remembered. The LC table needs no table
# file: the program runs in a folder without any.
#   qt_end_to_end.sh BIN-FOLDER
# Exits 77 (skipped) where Xvfb, xdotool or xclip are missing.
set -uo pipefail
source "$(dirname "$0")/../../../scripts/xvfb.sh"
bin="$1"
for tool in Xvfb xdotool xclip; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/deps.sh screenshot)"; exit 77; }
done

work="$(mktemp -d)"
xvfb="" cutter=""
cleanup() {
  [ -n "$cutter" ] && kill "$cutter" 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

start_xvfb "$work" || fail "Xvfb did not start"
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
mkdir -p "$work/empty"

start() {
  (cd "$work/empty" && exec "$bin/Cutter") >"$work/cutter.log" 2>&1 &
  cutter=$!
  window="$(timeout 30 xdotool search --sync --name "Merex Tolan Cutter Program v")" || fail "no Cutter window"
  window="${window%%$'\n'*}"
  # There is no window manager: give the window the keyboard focus ourselves.
  timeout 10 xdotool windowfocus --sync "$window" || fail "cannot focus the window"
  sleep 0.3
}
copied() {  # presses Copy Cutter by its mnemonic and prints the clipboard
  xdotool key --clearmodifiers alt+c
  sleep 0.3
  timeout 5 xclip -o -selection clipboard 2>/dev/null
}
finish() {  # Escape, and the program ends
  xdotool key Escape
  for _ in $(seq 100); do kill -0 "$cutter" 2>/dev/null || { wait "$cutter" 2>/dev/null; cutter=""; return; }; sleep 0.1; done
  fail "Escape did not end the program"
}

start
xdotool type --delay 30 "Sadron"
sleep 0.3
# No table file here: the four-figure table says so.
[ "$(copied)" = '$$$CUT4FIG File Not Found' ] || fail "Sadron without a table file: '$(copied)'"
# Tab over the number field to the table group; Down, Down: Sanborn, then LC.
xdotool key Tab Tab Down
sleep 0.3
[ "$(copied)" = '$$$CS4FIG File Not Found' ] || fail "Sadron in the Cutter-Sanborn table: '$(copied)'"
xdotool key Down
sleep 0.3
[ "$(copied)" = ".S23" ] || fail "Sadron in the LC table: '$(copied)'"
finish
grep -qx "Type=2" "$work/config/Cutter.INI" || fail "Cutter.INI holds $(cat "$work/config/Cutter.INI")"

start
xdotool type --delay 30 "Schreiber, Hans"
sleep 0.3
[ "$(copied)" = ".S37" ] || fail "the LC table was not remembered: '$(copied)'"
finish
echo "Cutter under Xvfb: typed, copied, chose the LC table by keyboard with no table file, closed, remembered it"
