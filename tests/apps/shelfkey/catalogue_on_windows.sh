#!/usr/bin/env bash
# shelfkey.exe under Wine reaches catalogues as shelfkey on Linux does: a real
# Zebra server on 127.0.0.1 with records of our own (catalogue_server, the
# Linux tests' helper) over Z39.50 and SRU gives the same proposals,
# neighbours, reports, messages and exit statuses from both; a listener that
# never answers ends at --timeout on both; an HTTPS catalogue is refused by
# the Windows build, before anything is sent, and said so.
#   catalogue_on_windows.sh WINE_RUN BITS SHELFKEY_EXE SHELFKEY_LINUX CATALOGUE_SERVER
# Skipped (77), with the reason, without the Linux build, its helper or Zebra.
set -uo pipefail
source "$(dirname "$0")/compare_runs.sh"
wine_run="$(realpath "$1")" bits="$2" exe="$(realpath "$3")" linux="$(realpath -m "$4")" helper="$(realpath -m "$5")"
[ -x "$linux" ] || { echo "skipped: no Linux build of shelfkey at $linux (scripts/build.sh release makes it)"; exit 77; }
[ -x "$helper" ] || { echo "skipped: no catalogue_server at $helper (the release preset's tests build it)"; exit 77; }
index="$(dirname "$linux")/../share/cutter/tables/CUT4FIG.IDX"
[ -f "$index" ] || { echo "skipped: no sample table at $index"; exit 77; }
work="$(mktemp -d)"
coproc SERVER { exec "$helper"; }
trap 'exec {SERVER[1]}>&-; wait "$SERVER_PID" 2>/dev/null; rm -rf "$work"' EXIT
read -r kind z3950 <&"${SERVER[0]}" || { echo "skipped: catalogue_server did not start"; exit 77; }
[ "$kind" = z3950 ] || { echo "$kind $z3950"; exit 77; }
read -r _ sru <&"${SERVER[0]}"
read -r _ silent <&"${SERVER[0]}"
read -r _ records <&"${SERVER[0]}"
cd "$work"
cp "$records" records.mrc
cp "$index" CUT4FIG.IDX
failed=0
# run NAME ARGS...: both programs in this folder, every output compared.
run() {
  local name="$1"
  shift
  "$linux" "$@" >"$name.linux.out" 2>"$name.linux.err"
  echo $? >"$name.linux.status"
  "$wine_run" "$bits" "$exe" "$@" >"$name.windows.out" 2>"$name.windows.err"
  wine_ran "$name" $? "$bits"
  same_parts "$name" out err status
  echo "$name: $(wc -l <"$name.linux.out") lines, status $(cat "$name.linux.status")"
}
expect() {  # expect NAME STATUS TEXT: the Linux run's status, and TEXT in its output or messages
  [ "$(cat "$1.linux.status")" = "$2" ] || { echo "FAIL $1: status $(cat "$1.linux.status"), not $2"; failed=1; }
  grep -qF -- "$3" "$1.linux.out" "$1.linux.err" || { echo "FAIL $1: no '$3'"; cat "$1.linux.err"; failed=1; }
}
for address in "$z3950" "$sru"; do
  protocol="${address%%:*}"
  run "$protocol-austen" fit -l "$address" --class PR4034 --title Persuasion --date 2001 "Austen, Jane" "Zola, Emile"
  expect "$protocol-austen" 0 "PR4034.P4 2001"
  run "$protocol-json" fit -l "$address" --class PR4167 --json "Brontë, Charlotte"
  run "$protocol-large" fit -l "$address" --class QA76.9 "Kzzz, Al"
  expect "$protocol-large" 0 "QA76.9.K995"
  run "$protocol-dewey" fit -l "$address" --class 823.7 -i CUT4FIG.IDX --title Ashes "Baker, Ann" "Barnes, Tim"
  run "$protocol-silent" fit -l "$protocol://127.0.0.1:$silent/Default" --timeout 2 --class PR4034 "Austen, Jane"
  expect "$protocol-silent" 69 "no answer within 2 seconds (--timeout)"
done
run marc marc --table lc --call-number --date -l "$z3950" records.mrc
expect marc 1 "QA76.9"
run diagnostic fit -l "$z3950" --catalogue-index 9999 --class PR4034 "Austen, Jane"
expect diagnostic 69 "the catalogue answers with an error"
run refused fit -l z3950://127.0.0.1:1/Default --class PR4034 "Austen, Jane"
expect refused 69 "refuses the connection"
# The silent listener held the Windows program no longer than its limit.
start=$(date +%s)
"$wine_run" "$bits" "$exe" fit -l "z3950://127.0.0.1:$silent/Default" --timeout 2 --class PR4034 "Austen, Jane" \
  >/dev/null 2>&1
took=$(($(date +%s) - start))
[ "$took" -lt 10 ] || { echo "FAIL: a silent catalogue held shelfkey.exe $took s with --timeout 2"; failed=1; }
# HTTPS: refused by the Windows build before anything is sent, and said so.
"$wine_run" "$bits" "$exe" fit -l "srus://127.0.0.1:$silent/Default" --class PR4034 "Austen, Jane" \
  >https.out 2>https.err
status=$?
[ "$status" -eq 69 ] || { echo "FAIL srus: status $status"; failed=1; }
grep -qF "does not use srus://" https.err || { echo "FAIL srus: $(cat https.err)"; failed=1; }
[ -s https.out ] && { echo "FAIL srus: it printed $(cat https.out)"; failed=1; }
exit $failed
