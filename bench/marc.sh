#!/usr/bin/env bash
# Records per second of 'shelfkey marc' in report and write modes on
# marc4j/pride-and-prejudice-fixed.mrc from ../shared/marc repeated to about
# 40,000 records, next to 'yaz-marcdump -o line' on the same file, every
# command once per round in interleaved rounds (the best round counts); then
# the peak memory for the whole file and for a tenth of it.
#   bench/marc.sh [ROUNDS]          (BUILD=build/release by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build/release}"
rounds="${1:-5}"
source_file="../shared/marc/marc4j/pride-and-prejudice-fixed.mrc"
[ -f "$source_file" ] || { echo "marc.sh: $source_file is not here: no real records to measure" >&2; exit 1; }
command -v yaz-marcdump >/dev/null || { echo "marc.sh: yaz-marcdump is missing (scripts/deps.sh)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for _ in $(seq 105); do cat "$source_file"; done >"$work/records.mrc"
for _ in $(seq 11); do cat "$source_file"; done >"$work/tenth.mrc"
shelfkey="$build/bin/shelfkey"
index="$build/share/cutter/tables/CUT4FIG.IDX"
count=$({ "$shelfkey" marc --index "$index" "$work/records.mrc" 2>/dev/null || true; } | tail -n +2 | wc -l)

declare -A best
run() {
  local name="$1" start end t
  shift
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true  # some records have no heading: status 1
  end=$(date +%s%N)
  t=$((end - start))
  if [ -z "${best[$name]:-}" ] || [ "$t" -lt "${best[$name]}" ]; then best[$name]=$t; fi
}
for _ in $(seq "$rounds"); do
  run yaz yaz-marcdump -o line "$work/records.mrc"
  run report "$shelfkey" marc --index "$index" "$work/records.mrc"
  run write "$shelfkey" marc --index "$index" --write "$work/out.mrc" "$work/records.mrc"
done
rate() { awk -v n="$count" -v ns="$1" 'BEGIN { printf "%.0f", n / (ns / 1e9) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b / a }'; }
peak() { { /usr/bin/time -f %M "$@" 2>&1 >/dev/null || true; } | tail -n 1; }
echo "records: $count ($(du -h "$work/records.mrc" | cut -f1)), best of $rounds interleaved rounds"
echo "yaz-marcdump -o line (floor): $(rate "${best[yaz]}") records/s"
echo "shelfkey marc, report:        $(rate "${best[report]}") records/s, $(ratio "${best[report]}" "${best[yaz]}") times yaz-marcdump (goal: 10)"
echo "shelfkey marc --write:        $(rate "${best[write]}") records/s, $(ratio "${best[write]}" "${best[yaz]}") times yaz-marcdump"
echo "peak memory, report: $(peak "$shelfkey" marc --index "$index" "$work/records.mrc") KiB for all, $(peak "$shelfkey" marc --index "$index" "$work/tenth.mrc") KiB for a tenth"
echo "peak memory, write:  $(peak "$shelfkey" marc --index "$index" --write "$work/out.mrc" "$work/records.mrc") KiB for all, $(peak "$shelfkey" marc --index "$index" --write "$work/out.mrc" "$work/tenth.mrc") KiB for a tenth"
# Damaged input of 200 MB each: NUL bytes, bytes without a record
# terminator, MARCXML broken at its start, a MARCXML record without an end,
# MARC-in-JSON broken at its start. What is held stays bounded.
head -c 200000000 /dev/zero >"$work/zeros"
head -c 200000000 /dev/zero | tr '\0' 'x' >"$work/xs"
{ printf '<collection><record><leader>&bad;'; cat "$work/xs"; } >"$work/broken.xml"
{ printf '<collection><record><leader>'; cat "$work/xs"; } >"$work/endless.xml"
{ printf '[{"leader": @'; cat "$work/xs"; } >"$work/broken.json"
line="peak memory, 200 MB of damaged input:"
for f in zeros xs broken.xml endless.xml broken.json; do
  line="$line $f $(peak "$shelfkey" marc --index "$index" --write "$work/out.mrc" "$work/$f") KiB,"
done
echo "${line%,} (goal: bounded, a few tens of MB at most)"
