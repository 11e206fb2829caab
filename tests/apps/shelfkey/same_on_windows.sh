#!/usr/bin/env bash
# Every shared MARC file (../shared/marc) gives byte for byte the same
# reports, messages, exit statuses and written files from shelfkey.exe under
# Wine as from shelfkey on Linux: a report, the numbers written back, and LC
# call numbers written back, each over all the files at once.
#   same_on_windows.sh WINE_RUN BITS SHELFKEY_EXE SHELFKEY_LINUX SOURCE_DIR
# Skipped (77), with the reason, without the shared records or the Linux build.
set -uo pipefail
wine_run="$(realpath "$1")" bits="$2" exe="$(realpath "$3")" linux="$(realpath -m "$4")" source="$(realpath "$5")"
shared="$source/../shared/marc"
[ -d "$shared" ] || { echo "skipped: $shared is not here: no real records"; exit 77; }
[ -x "$linux" ] || { echo "skipped: no Linux build of shelfkey at $linux (scripts/build.sh release makes it)"; exit 77; }
index="$(dirname "$linux")/../share/cutter/tables/CUT4FIG.IDX"
[ -f "$index" ] || { echo "skipped: no sample table at $index"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$index" "$work/CUT4FIG.IDX"
cd "$shared"
mapfile -t files < <(find . -type f \( -name '*.mrc' -o -name '*.marc' -o -name '*.usmarc' -o -name '*.xml' \
                                       -o -name '*.json' -o -name '*.dat' \) | sed 's|^\./||' | sort)
echo "${#files[@]} files"
failed=0
# run NAME WRITES ARGS...: both programs, every output compared (with WRITES
# "yes", each writes NAME.PLATFORM.mrc, and those are compared as well).
run() {
  local name="$1" writes="$2"
  shift 2
  local linuxArgs=("$@") windowsArgs=()
  for a in "$@"; do windowsArgs+=("${a//$work/Z:$work}"); done
  if [ "$writes" = yes ]; then
    linuxArgs+=(--write "$work/$name.linux.mrc")
    windowsArgs+=(--write "Z:$work/$name.windows.mrc")
  fi
  "$linux" "${linuxArgs[@]}" "${files[@]}" >"$work/$name.linux.out" 2>"$work/$name.linux.err"
  echo $? >"$work/$name.linux.status"
  "$wine_run" "$bits" "$exe" "${windowsArgs[@]}" "${files[@]}" >"$work/$name.windows.out" 2>"$work/$name.windows.err"
  local status=$?
  if [ "$status" -eq 77 ] && [ ! -s "$work/$name.windows.out" ]; then
    echo "skipped: Wine cannot run $bits-bit programs here"
    exit 77
  fi
  echo $status >"$work/$name.windows.status"
  local parts=(out err status)
  [ "$writes" = yes ] && parts+=(mrc)
  for part in "${parts[@]}"; do
    if ! cmp -s "$work/$name.linux.$part" "$work/$name.windows.$part"; then
      echo "FAIL $name: the $part differs"
      diff <(head -c 300000 "$work/$name.linux.$part" | tr '\035\036' '\n\n') \
           <(head -c 300000 "$work/$name.windows.$part" | tr '\035\036' '\n\n') | head -10
      failed=1
    fi
  done
  echo "$name: $(wc -l <"$work/$name.linux.out") report lines, status $(cat "$work/$name.linux.status")"
}
run report no marc --index "$work/CUT4FIG.IDX"
run cutters yes marc --index "$work/CUT4FIG.IDX"
run lc yes marc --table lc --call-number --date
exit $failed
