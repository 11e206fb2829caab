#!/usr/bin/env bash
# The shelf list, measured against floors of the tool's own passes over the
# same input (best of interleaved rounds, one core):
#   - shelf import of 1,000,000 generated CALLNO<TAB>HEADING<TAB>TITLE lines
#     into a new store, and again into the store that holds them, in lines a
#     second (goal: at least 300,000), against 'shelf import --dry-run', which
#     reads and parses the same lines and writes nothing (the floor);
#   - shelf import of the shared MARC records (marc4j/pride-and-prejudice-
#     fixed.mrc repeated to about 40,000 records, when ../shared/marc is
#     here), against 'shelfkey marc --call-number' reading them;
#   - one fit on the store of 1,000,000 call numbers, once it is open
#     (bench_fit, Google Benchmark; goal: under 1 ms);
#   - 40,000 generated records fitted in a batch against that store, against
#     the same run without --shelf-list (goal: at least a third of its rate).
#   bench/shelf.sh [LINES] [ROUNDS]       (BUILD=build/release by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build/release}"
count="${1:-1000000}"
rounds="${2:-5}"
records=40000
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
shelfkey="$build/bin/shelfkey"
[ -x "$build/bin/bench_fit" ] || { echo "shelf.sh: $build/bin/bench_fit is missing (the release preset builds it)" >&2; exit 1; }

# The shelf and the new works (bench/make_shelf.sh).
bench/make_shelf.sh "$count" "$records" "$work/shelf.tsv" "$work/batch.tsv"
# The shelf's call numbers: each author's Cutter from the LC table, the date.
"$shelfkey" cutter --table lc --column 2 -f "$work/shelf.tsv" |
  awk -F '\t' -v OFS='\t' '{ print $1 $5 " " $4, $2, $3 }' >"$work/shelf.txt"
"$shelfkey" cutter --table lc --column 2 -f "$work/batch.tsv" >"$work/requests.tsv"
# The batch as ISO 2709 records: 050 $a class, 100 $a, 245 $a, 260 $c.
perl -e '
  binmode STDOUT;
  while (<STDIN>) {
    chomp;
    my ($class, $author, $title, $year) = split /\t/;
    my @f = (["050", "00\x1Fa$class"], ["100", "1 \x1Fa$author"], ["245", "10\x1Fa$title"], ["260", "  \x1Fc$year"]);
    my ($dir, $data) = ("", "");
    for (@f) { my $d = "$_->[1]\x1E"; $dir .= sprintf "%s%04d%05d", $_->[0], length $d, length $data; $data .= $d }
    $dir .= "\x1E";
    my $base = 24 + length $dir;
    printf "%05dnam a22%05d   4500%s%s\x1D", $base + length($data) + 1, $base, $dir, $data;
  }' <"$work/batch.tsv" >"$work/batch.mrc"
pride="../shared/marc/marc4j/pride-and-prejudice-fixed.mrc"
if [ -f "$pride" ]; then
  for _ in $(seq 105); do cat "$pride"; done >"$work/pride.mrc"
fi

BENCH_ALLOW_FAILURE=1  # some records have no class: status 1
source bench/rounds.sh
for _ in $(seq "$rounds"); do
  rm -f "$work/store.db"
  run import "$shelfkey" shelf import "$work/store.db" "$work/shelf.txt"
  run reimport "$shelfkey" shelf import "$work/store.db" "$work/shelf.txt"
  run parse "$shelfkey" shelf import --dry-run "$work/store.db" "$work/shelf.txt"
  if [ -f "$pride" ]; then
    rm -f "$work/pride.db"
    run import_marc "$shelfkey" shelf import "$work/pride.db" "$work/pride.mrc"
    run marc_pride "$shelfkey" marc --table lc --call-number "$work/pride.mrc"
  fi
  run batch "$shelfkey" marc --table lc --call-number --date -l "$work/store.db" "$work/batch.mrc"
  run plain "$shelfkey" marc --table lc --call-number --date "$work/batch.mrc"
done
rate() { awk -v n="$1" -v ns="$2" 'BEGIN { printf "%.0f", n / (ns / 1e9) }'; }
entries=$("$shelfkey" shelf list "$work/store.db" | wc -l)
echo "shelf list: $count lines ($(du -h "$work/shelf.txt" | cut -f1)), $entries call numbers in the store ($(du -h "$work/store.db" | cut -f1)); best of $rounds interleaved rounds, one core"
echo "shelf import, text:        $(ms "${best[import]}") into a new store, $(rate "$count" "${best[import]}") lines/s (goal: at least 300000), $(ratio "${best[import]}" "${best[parse]}") times 'shelf import --dry-run' ($(ms "${best[parse]}"), $(rate "$count" "${best[parse]}") lines/s, the floor)"
echo "                           $(ms "${best[reimport]}") into the store that holds them, $(rate "$count" "${best[reimport]}") lines/s"
if [ -f "$pride" ]; then
  echo "shelf import, MARC:        $(ms "${best[import_marc]}") for $(du -h "$work/pride.mrc" | cut -f1) of shared records, $(ratio "${best[import_marc]}" "${best[marc_pride]}") times 'shelfkey marc --call-number' on them ($(ms "${best[marc_pride]}"), the floor)"
else
  echo "shelf import, MARC:        not measured: $pride is not here"
fi
echo "batch of $records records: $(rate "$records" "${best[batch]}") records/s fitted, $(rate "$records" "${best[plain]}") records/s without --shelf-list (the floor): $(ratio "${best[plain]}" "${best[batch]}") of its rate (goal: at least 0.33)"
"${one_core[@]}" "$build/bin/bench_fit" "$work/store.db" "$work/requests.tsv" --benchmark_min_time=2s 2>/dev/null |
  awk '/^BM_FitIntoStore/ { printf "one fit on the store:      %s %s (goal: under 1000 us), %s\n", $2, $3, $NF }'
