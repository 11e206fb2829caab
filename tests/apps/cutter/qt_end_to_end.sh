#!/usr/bin/env bash
# Cutter as a person uses it on Linux: on a virtual X display, found by its
# title, typed into, Copy Cutter (Alt+C) read back from the X clipboard, the
# tables chosen with the keyboard (Tab to the table group, Down to the next),
# Escape; started again, the table is remembered. The LC table needs no table
# file: the program runs in a folder without any. Then the shelf-list panel:
# shown by its button, the class and a store typed in, the call number copied
# and compared with what 'shelfkey fit' gives for the same store; remembered
# when started again; and a catalogue that never answers leaves the window
# answering every key.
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

# The shelf-list panel, with a store made by the tool.
printf 'QA76.73.R5 2001\tRoe, R\tRust\nQA76.73.S23 1999\tSmith, X\tOmega\nQA76.73.T6 2010\tTate, C\tGo\n' >"$work/shelf.txt"
"$bin/shelfkey" shelf import "$work/shelf.db" "$work/shelf.txt" >/dev/null 2>&1 || fail "cannot make the store"
expected="$("$bin/shelfkey" fit -l "$work/shelf.db" --class QA76.73 "Sadron, P" | head -1 | cut -f1)"
[ -n "$expected" ] || fail "shelfkey fit gave nothing"
call_number() {  # presses Copy Call Number by its mnemonic and prints the clipboard
  xdotool key --clearmodifiers alt+u
  sleep 0.3
  timeout 5 xclip -o -selection clipboard 2>/dev/null
}
height() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p'; }
start
small="$(height)"
xdotool type --delay 30 "Sadron, P"
xdotool key --clearmodifiers alt+l
sleep 0.3
[ "$(height)" -gt "$small" ] || fail "Shelf List >> did not show the panel ($(height) against $small)"
xdotool key --clearmodifiers alt+a
xdotool type --delay 30 "QA76.73"
xdotool key --clearmodifiers alt+s
xdotool type --delay 10 "$work/shelf.db"
sleep 0.5
[ "$(call_number)" = "$expected" ] || fail "the panel's call number '$(call_number)', shelfkey fit's '$expected'"
finish
for entry in "ShelfPanel=1" "ShelfClass=QA76.73" "ShelfList=$work/shelf.db"; do
  grep -qxF "$entry" "$work/config/Cutter.INI" || fail "Cutter.INI lacks $entry: $(cat "$work/config/Cutter.INI")"
done

start
[ "$(height)" -gt "$small" ] || fail "the panel was not remembered"
xdotool type --delay 30 "Sadron, P"
sleep 0.5
[ "$(call_number)" = "$expected" ] || fail "started again: '$(call_number)'"

# Save Label...: the file dialog takes the file's name; the PDF is the label
# that shelfkey labels makes of the same call number, at the first place of
# the sheet, and the next label's place is 2.
xdotool key --clearmodifiers alt+v
dialog=""
for _ in $(seq 50); do
  dialog="$(xdotool search --name "Save Label" 2>/dev/null | head -n 1 || true)"
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || fail "Save Label... opened no file dialog"
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 10 "$work/label"  # the dialog adds .pdf
xdotool key Return
for _ in $(seq 50); do [ -s "$work/label.pdf" ] && break; sleep 0.1; done
[ -s "$work/label.pdf" ] || fail "Save Label... wrote no PDF"
xdotool windowfocus --sync "$window"
if command -v pdftotext >/dev/null; then
  echo "$expected" >"$work/one.txt"
  "$bin/shelfkey" labels -f "$work/one.txt" -o "$work/tool.pdf" 2>/dev/null || fail "shelfkey labels failed"
  [ "$(pdftotext -bbox "$work/label.pdf" -)" = "$(pdftotext -bbox "$work/tool.pdf" -)" ] ||
    fail "the dialog's label is not the tool's: $(pdftotext "$work/label.pdf" - | tr '\n' ' ')"
fi

# A catalogue that takes the connection and never answers: the window goes
# on answering while the question waits.
python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(8)
print(s.getsockname()[1], flush=True)
held = []
while True:
    c, _ = s.accept(); held.append(c)
' >"$work/port" &
listener=$!
trap 'kill $listener 2>/dev/null; cleanup' EXIT
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port="$(cat "$work/port")"
xdotool key --clearmodifiers alt+s ctrl+a
xdotool type --delay 10 "z3950://127.0.0.1:$port/books"
sleep 0.5
# Back to the heading against the tab order: Title, Class, the panel's
# button, Help, Paste Text, Copy Cutter, Close, the tables, the number, the heading.
for _ in $(seq 10); do xdotool key --clearmodifiers shift+Tab; done
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 "Schreiber, Hans"
sleep 0.3
[ "$(copied)" = ".S37" ] || fail "while the catalogue waits, the heading gave '$(copied)'"
finish
kill "$listener" 2>/dev/null
for entry in "LabelSheet=avery-5160" "LabelPlace=2" "LabelFile=$work/label.pdf"; do
  grep -qxF "$entry" "$work/config/Cutter.INI" || fail "Cutter.INI lacks $entry: $(cat "$work/config/Cutter.INI")"
done
echo "Cutter under Xvfb: typed, copied, chose the LC table by keyboard with no table file, closed, remembered it;"
echo "the shelf-list panel gave shelfkey fit's call number from a store, was remembered, saved its label as the tool"
echo "makes it, and a silent catalogue held nothing up"
