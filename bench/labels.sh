#!/usr/bin/env bash
# Spine labels for 10,000 call numbers (LC and Dewey, some with a prefix,
# some too long for one line): shelfkey labels, from reading the file to
# the PDF written, against its floor, the same text written by the same PDF
# library with no layout (labels_floor). Goal: the layout (the difference)
# well under a second.
#   bench/labels.sh [ROUNDS]     (default 5; on the release build)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/rounds.sh
bin=build/release/bin
[ -x "$bin/shelfkey" ] && [ -x "$bin/labels_floor" ] ||
  { echo "bench/labels.sh: build the release preset with the benchmarks (scripts/build.sh release)" >&2; exit 1; }
rounds="${1:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Invented call numbers of every shape.
awk 'BEGIN {
  srand(7);
  split("QA PS PR PZ E HD N BF KF Z", lc, " ");
  split("REF J FIC Oversize", prefix, " ");
  for (i = 0; i < 10000; i++) {
    p = (i % 17 == 0) ? prefix[1 + i % 4] " " : "";
    if (i % 3 == 0) {
      printf "%s%d.%d %c%d%c %d\n", p, 100 + int(rand() * 900), int(rand() * 100000000), 65 + int(rand() * 26),
             100 + int(rand() * 900), 97 + int(rand() * 26), 1900 + int(rand() * 125);
    } else {
      printf "%s%s%d.%d.%c%d %c%d %d%s\n", p, lc[1 + int(rand() * 10)], 1 + int(rand() * 9000), int(rand() * 100),
             65 + int(rand() * 26), int(rand() * 1000), 65 + int(rand() * 26), int(rand() * 100),
             1900 + int(rand() * 125), (i % 5 == 0) ? " v." (1 + int(rand() * 12)) : "";
    }
  }
}' >"$work/calls.txt"
for _ in $(seq "$rounds"); do
  run labels "$bin/shelfkey" labels -f "$work/calls.txt" -o "$work/labels.pdf"
  run floor "$bin/labels_floor" "$work/calls.txt" "$work/floor.pdf"
done
"$bin/shelfkey" labels -f "$work/calls.txt" -o "$work/labels.pdf" 2>"$work/report" || true
pages="$(pdfinfo "$work/labels.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')"
layout=$((best[labels] - best[floor]))
echo "labels for 10,000 call numbers: $(tail -n 1 "$work/report" | sed 's/^shelfkey labels: //; s/ written to .*//'), ${pages:-?} pages in the PDF"
echo "  shelfkey labels          $(ms "${best[labels]}")"
echo "  floor: the same text, no layout   $(ms "${best[floor]}")   (ratio $(ratio "${best[labels]}" "${best[floor]}"))"
echo "  the layout's own time    $(ms "$layout")   goal: well under 1000 ms: $([ "$layout" -lt 500000000 ] && echo met || echo NOT met)"
