#!/usr/bin/env bash
# shelfkey sort on 1,000,000 generated LC call numbers against GNU sort of
# the same lines in byte order (LC_ALL=C), the floor: both read the file and
# write every line to /dev/null. Every command runs once per round, the
# rounds interleaved, and the best of the rounds counts. Then shelfkey
# cutter on the same lines, for the time per line, and the peak memory of
# shelfkey sort next to the input's size.
#   bench/sort.sh [LINES] [ROUNDS]       (BUILD=build/release by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build/release}"
count="${1:-1000000}"
rounds="${2:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
shelfkey="$build/bin/shelfkey"
# Class letters and numbers, one or two Cutters, dates, some volumes.
perl -e '
  srand(20261212);
  my @c = qw(B BF BX D DS E F HD HQ KF N NA P PN PR PS PZ QA QB QC R TK Z);
  for (1 .. $ARGV[0]) {
    my $n = $c[int rand @c] . (int(rand 9000) + 1);
    $n .= "." . (int(rand 98) + 1) if rand() < 0.4;
    if (rand() < 0.9) {
      $n .= "." . chr(65 + int rand 26) . (int(rand 998) + 2);
      $n .= " " . chr(65 + int rand 26) . (int(rand 98) + 2) if rand() < 0.4;
    }
    $n .= " " . (1800 + int rand 225) if rand() < 0.7;
    $n .= " v." . (int(rand 20) + 1) if rand() < 0.05;
    print "$n\n";
  }' "$count" >"$work/call-numbers.txt"
source bench/rounds.sh
for _ in $(seq "$rounds"); do
  run gnu env LC_ALL=C sort -S 50% "$work/call-numbers.txt"
  run ours "$shelfkey" sort --scheme lc -f "$work/call-numbers.txt"
  run cutter "$shelfkey" cutter --table lc -f "$work/call-numbers.txt"
  run cutter4 "$shelfkey" cutter --index "$build/share/cutter/tables/CUT4FIG.IDX" -f "$work/call-numbers.txt"
done
"$shelfkey" sort --scheme lc -f "$work/call-numbers.txt" >"$work/sorted.txt" || { echo "shelfkey sort failed" >&2; exit 1; }
echo "call numbers: $count ($(du -h "$work/call-numbers.txt" | cut -f1)), best of $rounds interleaved rounds, one core"
echo "GNU sort, byte order (floor):  $(ms "${best[gnu]}")"
echo "shelfkey sort --scheme lc:     $(ms "${best[ours]}"), $(ratio "${best[ours]}" "${best[gnu]}") times the floor (goal: within 1.5)"
echo "shelfkey cutter, the same lines: $(ms "${best[cutter4]}") with a four-figure table, $(ms "${best[cutter]}") with the LC table;"
echo "                               sort takes $(ratio "${best[ours]}" "${best[cutter4]}") and $(ratio "${best[ours]}" "${best[cutter]}") times as long"
peak=$(/usr/bin/time -f %M "$shelfkey" sort --scheme lc -f "$work/call-numbers.txt" 2>&1 >/dev/null | tail -n 1)
echo "peak memory of shelfkey sort:  $peak KiB for $(($(stat -c %s "$work/call-numbers.txt") / 1024)) KiB of input"
