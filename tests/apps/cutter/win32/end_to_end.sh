#!/usr/bin/env bash
# Cutter.exe as a person uses it: under Wine on a virtual X display, found by
# its title, typed into, Copy Cutter read back from the X clipboard, the other
# tables chosen by keyboard (the LC table needs no file), Escape; started
# again, the table is remembered.
#   end_to_end.sh BITS BIN-FOLDER
# Exits 77 (skipped) where Xvfb, xdotool, xclip or Wine for BITS are missing.
set -uo pipefail
source "$(dirname "$0")/../../../../scripts/xvfb.sh"
bits="$1"
bin="$2"
case "$bits" in 32) loader=/usr/lib/wine/wine ;; *) loader=/usr/lib/wine/wine64 ;; esac
for tool in Xvfb xdotool xclip "$loader"; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/deps.sh screenshot windows)"; exit 77; }
done
"$loader" --version >/dev/null 2>&1 || { echo "skipped: $loader cannot run on this machine"; exit 77; }

work="$(mktemp -d)"
xvfb="" cutter=""
cleanup() {
  [ -n "$cutter" ] && kill "$cutter" 2>/dev/null
  WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -k 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

start_xvfb "$work" || fail "Xvfb did not start"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
timeout 120 "$loader" wineboot --init >/dev/null 2>&1
timeout 60 /usr/lib/wine/wineserver -w
mkdir "$work/tables"
(cd "$work/tables" && timeout 30 "$loader" "$bin/example_tables.exe") || fail "cannot write the tables"

start() {
  (cd "$work/tables" && exec "$loader" "$bin/Cutter.exe") >/dev/null 2>&1 &
  cutter=$!
  window="$(timeout 60 xdotool search --sync --name "Merex Tolan Cutter Program v")" || fail "no Cutter window"
  window="${window%%$'\n'*}"
  timeout 10 xdotool windowfocus --sync "$window" || fail "cannot focus the window"
}
copied() {  # presses Copy Cutter by its mnemonic and prints the clipboard
  xdotool key --clearmodifiers alt+c
  sleep 0.5
  timeout 5 xclip -o -selection clipboard 2>/dev/null
}
finish() {  # Escape, and the program ends
  xdotool key Escape
  for _ in $(seq 100); do kill -0 "$cutter" 2>/dev/null || { cutter=""; return; }; sleep 0.1; done
  fail "Escape did not end the program"
}

start
title="$(xdotool getwindowname "$window")"
[ "$title" = "Merex Tolan Cutter Program v$(sed -n 's/^project(Cutter VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../../../CMakeLists.txt")" ] ||
  fail "title '$title'"
xdotool type --delay 30 "Scott"
[ "$(copied)" = "Sco355" ] || fail "Scott in the Cutter table: '$(copied)'"
# The mnemonic left the focus on Copy Cutter (as Wine's dialog manager does):
# back over Close to the table group, and Down to the other table.
xdotool key shift+Tab shift+Tab Down
sleep 0.3
[ "$(copied)" = "S355" ] || fail "Scott in the Cutter-Sanborn table: '$(copied)'"
# And Down once more, from the Sanborn button, to the LC table.
xdotool key shift+Tab shift+Tab Down
sleep 0.3
[ "$(copied)" = ".S36" ] || fail "Scott in the LC table: '$(copied)'"
finish
ini="$(find "$WINEPREFIX/drive_c/users" -ipath '*AppData/Roaming/Cutter/Cutter.INI' | head -n 1)"
[ -n "$ini" ] || fail "no Cutter.INI in %APPDATA%\\Cutter"
tr -d '\r' <"$ini" | grep -qx "Type=2" || fail "Cutter.INI holds $(cat "$ini")"

start
xdotool type --delay 30 "Scott"
[ "$(copied)" = ".S36" ] || fail "the table was not remembered: '$(copied)'"
finish

# The shelf-list panel: a text shelf list typed in by its Windows name; the
# call number copied is what shelfkey.exe fit gives for it.
printf 'QA76.73.R5 2001\tRoe, R\tRust\r\nQA76.73.S23 1999\tSmith, X\tOmega\r\nQA76.73.T6 2010\tTate, C\tGo\r\n' >"$work/tables/shelf.txt"
shelf="$("$loader" winepath -w "$work/tables/shelf.txt" 2>/dev/null | tr -d '\r')"
expected="$(cd "$work/tables" && "$loader" "$bin/shelfkey.exe" fit -l "$shelf" --class QA76.73 "Sadron, P" 2>/dev/null | head -1 | cut -f1)"
[ -n "$expected" ] || fail "shelfkey.exe fit gave nothing for $shelf"
start
xdotool type --delay 30 "Sadron, P"
xdotool key --clearmodifiers alt+l
sleep 0.5
xdotool key --clearmodifiers alt+a
xdotool type --delay 30 "QA76.73"
xdotool key --clearmodifiers alt+s
xdotool type --delay 10 "$shelf"
sleep 1
xdotool key --clearmodifiers alt+u
sleep 0.5
got="$(timeout 5 xclip -o -selection clipboard 2>/dev/null)"
[ "$got" = "$expected" ] || fail "the panel's call number '$got', shelfkey.exe fit's '$expected'"
# Save Label...: the file dialog takes the file's Windows name; the PDF is the
# label that shelfkey.exe labels makes of the same call number.
label="$("$loader" winepath -w "$work/tables/label.pdf" 2>/dev/null | tr -d '\r')"
xdotool key --clearmodifiers alt+v
dialog="$(timeout 30 xdotool search --sync --name "Save Label")" || fail "Save Label... opened no file dialog"
timeout 10 xdotool windowfocus --sync "${dialog%%$'\n'*}" || fail "cannot focus the file dialog"
sleep 0.5
xdotool type --delay 10 "$label"
xdotool key Return
for _ in $(seq 100); do [ -s "$work/tables/label.pdf" ] && break; sleep 0.1; done
[ -s "$work/tables/label.pdf" ] || fail "Save Label... wrote no PDF"
timeout 10 xdotool windowfocus --sync "$window" || fail "cannot focus the window again"
if command -v pdftotext >/dev/null; then
  printf '%s\r\n' "$expected" >"$work/tables/one.txt"
  (cd "$work/tables" && "$loader" "$bin/shelfkey.exe" labels -f one.txt -o tool.pdf) >/dev/null 2>&1 ||
    fail "shelfkey.exe labels failed"
  [ "$(pdftotext -bbox "$work/tables/label.pdf" -)" = "$(pdftotext -bbox "$work/tables/tool.pdf" -)" ] ||
    fail "the dialog's label is not the tool's: $(pdftotext "$work/tables/label.pdf" - | tr '\n' ' ')"
fi
finish
tr -d '\r' <"$ini" | grep -qx "ShelfPanel=1" || fail "the panel was not remembered: $(cat "$ini")"
tr -d '\r' <"$ini" | grep -qx "LabelPlace=2" || fail "the next label's place was not remembered: $(cat "$ini")"
echo "Cutter.exe under Wine: typed, copied, switched tables by keyboard, closed, remembered the table;"
echo "the shelf-list panel gave shelfkey.exe fit's call number, and saved its label as shelfkey.exe labels makes it"
