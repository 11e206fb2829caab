#!/usr/bin/env bash
# The Windows programs' size and start-up: the sizes of shelfkey.exe,
# Cutter.exe and the setup program, and the start of `shelfkey.exe cutter
# "Van Buren, Martin"` under Wine (best of interleaved rounds) against
# Wine starting a program that does nothing of ours (help_probe.exe, the
# floor). With a second build folder, the same for it, side by side (the
# build before a change).
#   bench/windows.sh [PRESET] [ROUNDS] [OTHER-BUILD-FOLDER]   (mingw, 10; built by scripts/build.sh PRESET)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/rounds.sh
preset="${1:-mingw}" rounds="${2:-10}" other="${3:-}"
case "$preset" in mingw) loader=/usr/lib/wine/wine ;; *) loader=/usr/lib/wine/wine64 ;; esac
build="build/$preset"
[ -x "$build/bin/shelfkey.exe" ] || { echo "bench/windows.sh: build $preset first (scripts/build.sh $preset)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'WINEPREFIX="$work/prefix" timeout 30 /usr/lib/wine/wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
timeout 120 "$loader" wineboot --init >/dev/null 2>&1
mkdir "$work/tables"
cp build/release/share/cutter/tables/CUT4FIG.IDX "$work/tables/" 2>/dev/null ||
  (cd "$work/tables" && "$loader" "$(realpath "$build/bin/example_tables.exe")" >/dev/null)
cd "$work/tables"
builds=("$OLDPWD/$build")
[ -n "$other" ] && builds+=("$(cd "$OLDPWD" && realpath "$other")")
for _ in $(seq "$rounds"); do
  run floor "$loader" "${builds[0]}/bin/help_probe.exe"
  for b in "${builds[@]}"; do run "start $b" "$loader" "$b/bin/shelfkey.exe" cutter "Van Buren, Martin"; done
done
size() { [ -f "$1" ] && awk -v n="$(stat -c %s "$1")" 'BEGIN { printf "%.2f MB", n / 1e6 }' || echo "-"; }
for b in "${builds[@]}"; do
  echo "$b:"
  echo "  shelfkey.exe $(size "$b/bin/shelfkey.exe"), Cutter.exe $(size "$b/bin/Cutter.exe"), setup program $(size "$(ls "$b"/package/Cutter-*-setup.exe 2>/dev/null | head -n 1)")"
  echo "  start of shelfkey.exe cutter under Wine: $(ms "${best[start $b]}") (Wine starting a program of nothing: $(ms "${best[floor]}"); ours $(ms $((best[start $b] - best[floor]))))"
done
