#!/usr/bin/env bash
# The re-shelving test: the real catalogue records of ../shared/realshelf
# (HathiTrust, MARC-in-JSON) as one library's shelf list; each book taken off
# the shelf and fitted back from its class (050 $a), main entry, title and
# date; printed for the fit and for the LC table's number alone: the share
# that files between the book's real neighbours (in place) and the share whose
# Cutter is the library's own (exact), overall, for literature, and for the
# books that the library Cuttered by what the tool is given.
# Goals: in place for at least 99% of those, and never worse than the table
# alone on either figure.
#   bench/reshelve.sh [--show] [RECORDS...]     (BUILD=build/release by default)
# --show lists each book that the fit puts out of place or does worse by.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build/release}"
[ -x "$build/bin/reshelve" ] || { echo "reshelve.sh: $build/bin/reshelve is missing (the release preset builds it)" >&2; exit 1; }
show=()
if [ "${1:-}" = "--show" ]; then
  show=(--show)
  shift
fi
if [ $# -gt 0 ]; then
  exec "$build/bin/reshelve" "${show[@]}" "$@"
fi
shelf=../shared/realshelf
if ! ls "$shelf"/*.json.gz >/dev/null 2>&1; then
  echo "reshelve.sh: skipped: no real records in $shelf" >&2
  exit 0
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
zcat "$shelf"/*.json.gz >"$work/records.json"
"$build/bin/reshelve" "${show[@]}" "$work/records.json"
