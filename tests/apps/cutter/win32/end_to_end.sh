#!/usr/bin/env bash
# Cutter.exe as a person uses it: under Wine on a virtual X display, found by
# its title, typed into, Copy Cutter read back from the X clipboard, the other
# tables chosen by keyboard (the LC table needs no file), Escape; started
# again, the table is remembered.
# With the Linux tests' catalogue_server, a catalogue in the panel: the real
# Zebra server over Z39.50 gives shelfkey.exe fit's call number, and while a
# catalogue that never answers is asked, the window goes on answering, then
# shows the table's number.
#   end_to_end.sh BITS BIN-FOLDER [CATALOGUE_SERVER]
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
  # The catalogues end when their standard input does.
  if [ -n "${SERVER_PID:-}" ] && [ -n "${SERVER[1]:-}" ]; then
    exec {SERVER[1]}>&-
    wait "$SERVER_PID" 2>/dev/null
  fi
  WINEPREFIX="$work/prefix" timeout 30 /usr/lib/wine/wineserver -k 2>/dev/null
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
call_number_becomes() {  # call_number_becomes NUMBER TRIES: Copy Call Number until it gives NUMBER (got: what it gave)
  got=""
  for _ in $(seq "$2"); do
    sleep 0.7
    xdotool key --clearmodifiers alt+u
    sleep 0.3
    got="$(timeout 5 xclip -o -selection clipboard 2>/dev/null)"
    [ "$got" = "$1" ] && return 0
  done
  return 1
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

# A catalogue in the panel (the panel, the LC table and the heading are remembered).
catalogues=""
if [ -n "${3:-}" ] && [ -x "$3" ]; then
  coproc SERVER { exec "$3"; }
  read -r kind z3950 <&"${SERVER[0]}" || kind=""
  if [ "$kind" = z3950 ]; then
    read -r _ _ <&"${SERVER[0]}"
    read -r _ silent <&"${SERVER[0]}"
    read -r _ _ <&"${SERVER[0]}"
    expected="$(cd "$work/tables" && "$loader" "$bin/shelfkey.exe" fit -l "$z3950" --class QA76.9 "Kzzz, Al" 2>/dev/null |
                head -1 | cut -f1)"
    [ "$expected" = "QA76.9.K995" ] || fail "shelfkey.exe fit against the Zebra server gave '$expected'"
    : >"$work/tables/empty.txt"
    table="$(cd "$work/tables" && "$loader" "$bin/shelfkey.exe" fit -l empty.txt --class QA76.9 "Schreiber, Hans" \
             2>/dev/null | head -1 | cut -f1)"
    start
    xdotool type --delay 30 "Kzzz, Al"
    xdotool key --clearmodifiers alt+a
    xdotool type --delay 30 "QA76.9"
    xdotool key --clearmodifiers alt+s End shift+Home
    xdotool type --delay 10 "$z3950"
    call_number_becomes "$expected" 20 || fail "the panel's call number from the catalogue '$got', shelfkey.exe fit's '$expected'"
    # A catalogue that never answers: the heading is answered at once
    # meanwhile, and after the panel's 10 seconds the table's number shows.
    xdotool key --clearmodifiers alt+s End shift+Home
    xdotool type --delay 10 "z3950://127.0.0.1:$silent/Default"
    sleep 0.5
    # Back to the heading against the tab order: Title, Class, the panel's
    # button, Help, Paste Text, Copy Cutter, Close, the table, the number, the heading.
    for _ in $(seq 10); do xdotool key --clearmodifiers shift+Tab; done
    xdotool key End shift+Home
    xdotool type --delay 30 "Schreiber, Hans"
    sleep 0.3
    [ "$(copied)" = ".S37" ] || fail "while the catalogue waits, the heading gave '$(copied)'"
    # The question before it (the address as it was typed) may hold the
    # panel's thread its 10 seconds first.
    call_number_becomes "$table" 40 || fail "after the silent catalogue's time, the call number '$got', not the table's '$table'"
    finish
    catalogues=yes
  else
    echo "catalogue part skipped: ${kind:-catalogue_server did not start} ${z3950:-}"
  fi
fi
echo "Cutter.exe under Wine: typed, copied, switched tables by keyboard, closed, remembered the table;"
echo "the shelf-list panel gave shelfkey.exe fit's call number, and saved its label as shelfkey.exe labels makes it"
[ -n "$catalogues" ] && echo "a catalogue over Z39.50 gave shelfkey.exe fit's number; a silent one held nothing up"
exit 0
