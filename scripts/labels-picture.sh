#!/usr/bin/env bash
# Makes docs/labels.png: the top of a page of spine labels as shelfkey labels
# prints them (invented call numbers, with the labels' outlines drawn), as
# poppler's pdftoppm renders it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build screenshot
scripts/build.sh release
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf '%s\n' "QA76.73.J38 S55 2010" "PS3537.T3234 G8 1939 c.2" "REF 364.15230973 H123 2001" \
  "813.54 S355b 1990 v.2" "J PZ7.S5 1999" "Oversize N5430 .M48 2007" >"$work/calls.txt"
build/release/bin/shelfkey labels -f "$work/calls.txt" --stock avery-l7651 --dewey-digits 4 --outlines \
  -o "$work/labels.pdf"
pdftoppm -png -r 110 -f 1 -l 1 "$work/labels.pdf" "$work/page"
# The first two rows of the sheet.
convert "$work"/page-*1.png -crop 910x240+0+0 +repage docs/labels.png
echo "Saved docs/labels.png"
