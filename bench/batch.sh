#!/usr/bin/env bash
# Headings per second of 'shelfkey cutter' on 1,000,000 headings to
# /dev/null, with tables of 16,000 and 200,000 entries, each in the writer's
# own groups and in groups of 8 entries (as another writer makes them), next
# to the floors: reading the file ('cat') and the filing keys alone
# ('shelfkey key'). Every command runs once per round, the rounds
# interleaved, and the best of the rounds counts, so that a noisy moment
# hurts every figure alike. Then the peak memory of each table for the whole
# file and for a tenth of it, next to the table's size.
#   bench/batch.sh [HEADINGS] [ROUNDS]       (BUILD=build/release by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build/release}"
count="${1:-1000000}"
rounds="${2:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
make="$build/bin/make_batch_data"
"$make" headings "$work/headings.txt" "$count"
head -n $((count / 10)) "$work/headings.txt" >"$work/tenth.txt"
tables=(16000:0 16000:8 200000:0 200000:8)
for t in "${tables[@]}"; do "$make" table "$work/$t.idx" "${t%:*}" "${t#*:}"; done
shelfkey="$build/bin/shelfkey"
source bench/rounds.sh
for _ in $(seq "$rounds"); do
  run cat cat "$work/headings.txt"
  run key "$shelfkey" key -f "$work/headings.txt"
  for t in "${tables[@]}"; do run "$t" "$shelfkey" cutter --index "$work/$t.idx" -f "$work/headings.txt"; done
done
rate() { awk -v n="$count" -v ns="$1" 'BEGIN { printf "%.2f M", n / (ns / 1e9) / 1e6 }'; }
layout() { if [ "${1#*:}" = 0 ]; then echo "own groups"; else echo "groups of ${1#*:}"; fi; }

echo "headings: $count ($(du -h "$work/headings.txt" | cut -f1)), best of $rounds interleaved rounds, one core"
echo "cat (floor):           $(rate "${best[cat]}") lines/s"
echo "shelfkey key (floor):  $(rate "${best[key]}") headings/s"
for t in "${tables[@]}"; do
  printf 'shelfkey cutter, %7s entries, %-12s %s headings/s, %s times the key time (goal: at least %s M/s, within 2.5)\n' \
    "${t%:*}" "$(layout "$t"):" "$(rate "${best[$t]}")" "$(ratio "${best[$t]}" "${best[key]}")" \
    "$([ "${t%:*}" = 16000 ] && echo 4 || echo 3)"
done
for t in "${tables[@]}"; do
  all=$(/usr/bin/time -f %M "$shelfkey" cutter --index "$work/$t.idx" -f "$work/headings.txt" 2>&1 >/dev/null | tail -n 1)
  tenth=$(/usr/bin/time -f %M "$shelfkey" cutter --index "$work/$t.idx" -f "$work/tenth.txt" 2>&1 >/dev/null | tail -n 1)
  size=$(($(stat -c %s "$work/$t.idx") / 1024))
  printf 'peak memory, %7s entries, %-12s %s KiB for all headings, %s KiB for a tenth; table file %s KiB\n' \
    "${t%:*}" "$(layout "$t"):" "$all" "$tenth" "$size"
done
