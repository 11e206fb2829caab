#!/usr/bin/env bash
# What a Cutter user waits for on an X display (a virtual one, Xvfb):
# - start-up: from the fork to the map event of Cutter's window, next to an
#   empty Qt dialog built the same way and one with a label (which, like
#   Cutter, sets up the fonts before it shows), in interleaved rounds (median);
# - a key press, sent through the server's input path, to Cutter's window
#   repainted with the new number on the server (median and 90th percentile);
# - the same with the shelf-list panel open on a store of LINES generated
#   call numbers (1,000,000): the key press to the last repaint of the
#   window, the proposal and its neighbours in place (goal: under 5 ms).
# Needs Xvfb and xdotool (scripts/deps.sh screenshot) and the release build.
#   bench/x_timings.sh [ROUNDS] [KEYS] [LINES]     (BUILD=build/release by default)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb.sh
build="${BUILD:-build/release}"
rounds="${1:-15}"
keys="${2:-200}"
lines="${3:-1000000}"
timing="$(realpath -m "$build/bin/x_timing")"
for program in "$timing" "$build/bin/empty_dialog" "$build/bin/Cutter"; do
  [ -x "$program" ] || { echo "x_timings.sh: $program is missing: build the release preset" >&2; exit 1; }
done
work="$(mktemp -d)"
xvfb=""
cutter=""
cleanup() {
  if [ -n "$cutter" ]; then
    kill "$cutter" 2>/dev/null || true
    wait "$cutter" 2>/dev/null || true
  fi
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work" || { echo "x_timings.sh: Xvfb did not start" >&2; exit 1; }
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work"
mkdir -p "$work/config"
cutter_bin="$(realpath "$build/bin/Cutter")"
empty_bin="$(realpath "$build/bin/empty_dialog")"
tables="$(realpath "$build/share/cutter/tables")"

cutter_times=()
empty_times=()
label_times=()
for _ in $(seq "$rounds"); do
  cutter_times+=($(cd "$tables" && "$timing" map "$cutter_bin"))
  empty_times+=($("$timing" map "$empty_bin"))
  label_times+=($("$timing" map "$empty_bin" --label))
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
cutter_us=$(median "${cutter_times[@]}")
empty_us=$(median "${empty_times[@]}")
label_us=$(median "${label_times[@]}")

(cd "$tables" && exec "$cutter_bin") &
cutter=$!
read -r key_median key_p90 < <("$timing" keys "Merex Tolan Cutter Program" "$keys")

ms() { awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'; }
echo "start-up to a mapped window, median of $rounds interleaved starts:"
echo "  Cutter:            $(ms "$cutter_us")"
echo "  empty Qt dialog:   $(ms "$empty_us") (floor)"
echo "  ratio:             $(awk -v a="$cutter_us" -v b="$empty_us" 'BEGIN { printf "%.2f", a / b }') (goal: at most 1.3)"
echo "  a Qt dialog with one label, which loads the fonts as well: $(ms "$label_us")"
echo "key press to the repainted window on the X server, $keys keys:"
echo "  median $(ms "$key_median"), 90th percentile $(ms "$key_p90") (goal: under 1 ms)"

# The shelf-list panel on a store of $lines call numbers, in the class of
# the first author, whose name is typed first.
kill "$cutter" 2>/dev/null || true
wait "$cutter" 2>/dev/null || true
cutter=""
bench/make_shelf.sh "$lines" 1 "$work/shelf.tsv" "$work/new.tsv"
"$build/bin/shelfkey" cutter --table lc --column 2 -f "$work/shelf.tsv" |
  awk -F '\t' -v OFS='\t' '{ print $1 $5 " " $4, $2, $3 }' >"$work/shelf.txt"
"$build/bin/shelfkey" shelf import "$work/shelf.db" "$work/shelf.txt" >/dev/null
class="$(head -n 1 "$work/shelf.tsv" | cut -f 1)"
author="$(head -n 1 "$work/shelf.tsv" | cut -f 2)"
printf '[Settings]\nType=2\nShelfPanel=1\nShelfClass=%s\nShelfList=%s\n' "$class" "$work/shelf.db" \
  >"$work/config/Cutter.INI"
(cd "$tables" && exec "$cutter_bin") &
cutter=$!
window="$(timeout 30 xdotool search --sync --name "Merex Tolan Cutter Program v" | head -n 1)"
timeout 10 xdotool windowfocus --sync "$window"
xdotool type --delay 20 "${author%%,*}"
sleep 0.5
read -r panel_median panel_p90 < <("$timing" keys "Merex Tolan Cutter Program" "$keys")
echo "the same with the shelf-list panel on a store of $lines call numbers (class $class):"
echo "  median $(ms "$panel_median"), 90th percentile $(ms "$panel_p90") (goal: under 5 ms)"
