#!/bin/sh
# A newcomer's first command from the build tree: bin/shelfkey finds the
# sample tables beside its folder (share/cutter/tables), from a folder
# without tables and with no tables of the user's. The same program copied
# where no tables are beside it says every place that it looked in.
#   first_command.sh BUILD/bin/shelfkey
set -u
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
export HOME="$work/home" XDG_DATA_HOME="$work/home/data"
cd "$work" || exit 1
out="$("$tool" cutter 'Van Buren, Martin' 2>"$work/err")" || fail "status $?: $(cat "$work/err")"
[ "$out" = V1284 ] || fail "gave '$out'"
grep -q "share/cutter/tables/CUT4FIG.IDX'" "$work/err" || fail "did not name the table: $(cat "$work/err")"

mkdir -p "$work/elsewhere/bin"
cp "$tool" "$work/elsewhere/bin/"
"$work/elsewhere/bin/shelfkey" cutter 'Van Buren, Martin' >/dev/null 2>"$work/err"
status=$?
[ "$status" = 66 ] || fail "a copy without tables: status $status"
grep -q "looked in the current folder, '$work/home/data/cutter/tables' and '$work/elsewhere/share/cutter/tables'" \
  "$work/err" || fail "the places looked in: $(cat "$work/err")"
echo ok
