#!/usr/bin/env bash
# shelfkey.exe labels under Wine lays out the same labels as shelfkey on
# Linux: every line of text at the same place on the same pages (as poppler's
# pdftotext -bbox reads them back), the same messages and exit status, on
# call numbers of our own that take every path: LC and Dewey, prefixes,
# lines broken and shrunk, a call number that does not fit, one that is none.
#   labels_on_windows.sh WINE_RUN BITS SHELFKEY_EXE SHELFKEY_LINUX
# Skipped (77), with the reason, without the Linux build or pdftotext.
set -uo pipefail
source "$(dirname "$0")/compare_runs.sh"
wine_run="$(realpath "$1")" bits="$2" exe="$(realpath "$3")" linux="$(realpath -m "$4")"
[ -x "$linux" ] || { echo "skipped: no Linux build of shelfkey at $linux (scripts/build.sh release makes it)"; exit 77; }
command -v pdftotext >/dev/null || { echo "skipped: poppler's pdftotext is not installed (poppler-utils)"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '%s\r\n' "QA76.73.J38 S55 2010 v.2" "REF 364.15230973 H123 2001" "813.54 S355b 1990" \
  "PS3537.T3234 G8 1939 c.2" "J PZ7.S5 1999" "Oversize QA76.9.D3 D3 1995" "not a call number" \
  "QA76.73.J38 S55 2010 v.2 c.2 pt.1 suppl.3 no.9" >calls.txt
failed=0
# run NAME ARGS...: both programs on calls.txt, their PDFs and messages compared.
run() {
  local name="$1"
  shift
  "$linux" labels -f calls.txt -o "$name.linux.pdf" "$@" >/dev/null 2>"$name.linux.err"
  echo $? >"$name.linux.status"
  "$wine_run" "$bits" "$exe" labels -f calls.txt -o "$name.windows.pdf" "$@" >"$name.windows.out" 2>"$name.windows.err"
  wine_ran "$name" $? "$bits"
  sed -i "s/$name\.windows\.pdf/$name.PLATFORM.pdf/; s/\r$//" "$name.windows.err"
  sed -i "s/$name\.linux\.pdf/$name.PLATFORM.pdf/" "$name.linux.err"
  for platform in linux windows; do
    # The PDF library's name and version may differ; the pages may not.
    pdftotext -bbox "$name.$platform.pdf" - | grep -v 'name="Producer"' >"$name.$platform.boxes"
  done
  same_parts "$name" boxes err status
  echo "$name: $(grep -c '<word' "$name.linux.boxes") lines of text, status $(cat "$name.linux.status")"
}
run letter --start 28 --copies 2 --dewey-digits 4
run a4 --stock avery-l7651 --class-on-one-line --order shelf --too-big shrink --outlines
run narrow --stock "page=a4, columns=2, rows=3, label=0.8x0.6in, left=10mm, top=10mm, across=1in" --font-size 12
exit $failed
