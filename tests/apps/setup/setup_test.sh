#!/usr/bin/env bash
# The setup program under Wine, in a fresh prefix without a display:
# a silent install with a library's tables, what it put where, the installed
# program's number from those tables, an upgrade that keeps tables and
# settings, a damaged table refused, and a silent uninstall that keeps the
# library's tables and the user's settings.
#   setup_test.sh BITS SETUP-PROGRAM BIN-FOLDER
# Exits 77 (skipped) where Wine cannot run programs of BITS.
set -uo pipefail
bits="$1"
setup="$2"
bin="$3"
case "$bits" in 32) loader=/usr/lib/wine/wine ;; *) loader=/usr/lib/wine/wine64 ;; esac
[ -x "$loader" ] || { echo "skipped: $loader is not installed"; exit 77; }
"$loader" --version >/dev/null 2>&1 || { echo "skipped: $loader cannot run on this machine"; exit 77; }

work="$(mktemp -d)"
trap 'WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
unset DISPLAY
wine() { timeout 120 "$loader" "$@"; }
settle() { timeout 60 /usr/lib/wine/wineserver -w; }  # the uninstaller returns before it is done

wine wineboot --init >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
/usr/lib/wine/wineserver -k 2>/dev/null
settle
drive="$WINEPREFIX/drive_c"

# A library's tables, another library's, and a damaged one.
mkdir -p "$work/library" "$work/other" "$work/damaged"
(cd "$work/library" && wine "$bin/example_tables.exe") || fail "cannot write the example tables"
rm "$work/library/CS4FIG.IDX"
"$loader" "$bin/CutterTables.exe" install "Z:$work/other" >/dev/null || fail "cannot write the other tables"
mv "$work/other/CS4FIG.IDX" "$work/other/CUT4FIG.IDX.new" && rm "$work/other/CUT4FIG.IDX" &&
  mv "$work/other/CUT4FIG.IDX.new" "$work/other/CUT4FIG.IDX"
head -c 100 "$work/library/CUT4FIG.IDX" >"$work/damaged/CUT4FIG.IDX"
winpath() { echo "Z:${1//\//\\}"; }

environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
path_before="$(wine reg query "$environment" /v Path | tr -d '\r' | sed -n 's/.*REG_[A-Z_]*SZ *//p')"

# Silent install with a desktop shortcut and shelfkey on the PATH: the sample tables.
wine "$setup" /S /DESKTOP /PATH
status=$?
settle
[ "$status" -eq 0 ] || fail "silent install ended with $status"
if [ "$bits" = 32 ] && [ -d "$drive/Program Files (x86)" ]; then
  programs="Program Files (x86)"
else
  programs="Program Files"
fi
install="$drive/$programs/Cutter"
tables="$drive/ProgramData/Cutter/Tables"
for f in Cutter.exe CutterHelp.exe Shelfkey.DLL CutterTables.exe shelfkey.exe shelfkey.h HOSTS.txt help/Cutter.hlp \
         Uninstall.exe; do
  [ -f "$install/$f" ] || fail "no $programs/Cutter/$f"
done
path_after="$(wine reg query "$environment" /v Path | tr -d '\r' | sed -n 's/.*REG_[A-Z_]*SZ *//p')"
[ "$path_after" = "$path_before;C:\\$programs\\Cutter" ] || fail "the PATH after /PATH: '$path_after'"
# The installed tool, run as from a command prompt, with the sample table.
number="$(cd "$tables" && wine "$install/shelfkey.exe" cutter "Scott" | tr -d '\r')"
expected="$(cd "$tables" && wine "$bin/shelfkey.exe" cutter "Scott" | tr -d '\r')"
[ -n "$number" ] && [ "$number" = "$expected" ] || fail "the installed shelfkey.exe gave '$number', not '$expected'"
for name in CUT4FIG.IDX CS4FIG.IDX; do
  "$loader" "$install/CutterTables.exe" check "$(winpath "$tables/$name")" >/dev/null || fail "sample $name is damaged"
done

for link in "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Cutter.lnk" "$drive/users/Public/Desktop/Cutter.lnk"; do
  [ -f "$link" ] || fail "no shortcut $link"
  shown="$(wine "$bin/setup_probe.exe" shortcut "$(winpath "$link")" | tr -d '\r')"
  echo "$shown" | grep -qix "target=C:\\\\$programs\\\\Cutter\\\\Cutter.exe" || fail "shortcut target: $shown"
  echo "$shown" | grep -qix 'workdir=C:\\ProgramData\\Cutter\\Tables' || fail "shortcut working folder: $shown"
done

entry="$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Cutter' | tr -d '\r')"
for value in "DisplayName.*Cutter" "DisplayVersion.*[0-9]" "Publisher.*Merex Tolan" "UninstallString.*Uninstall.exe" \
             "QuietUninstallString.*/S" "DisplayIcon.*Cutter.exe" "EstimatedSize.*0x"; do
  echo "$entry" | grep -q "$value" || fail "the uninstall entry lacks $value: $entry"
done

# The installed program, started in the tables folder, gives the sample table's number.
wine "$bin/setup_probe.exe" cutter "C:\\$programs\\Cutter\\Cutter.exe" 'C:\ProgramData\Cutter\Tables' "Scott" ||
  fail "the installed program's number"

# A library's tables replace the samples; where it has none, the sample stays.
wine "$setup" /S "/TABLES=$(winpath "$work/library")"
status=$?
settle
[ "$status" -eq 0 ] || fail "the install with the library's tables ended with $status"
cmp -s "$tables/CUT4FIG.IDX" "$work/library/CUT4FIG.IDX" || fail "the library's CUT4FIG.IDX was not copied"
[ -f "$tables/CS4FIG.IDX" ] || fail "no sample CS4FIG.IDX where the library had none"
wine "$bin/setup_probe.exe" cutter "C:\\$programs\\Cutter\\Cutter.exe" 'C:\ProgramData\Cutter\Tables' "Scott" ||
  fail "the installed program's number from the library's table"

# A user's settings, which nothing may touch.
settings="$(find "$drive/users" -maxdepth 1 -mindepth 1 -type d ! -name Public | head -n 1)/AppData/Roaming/Cutter"
mkdir -p "$settings"
printf '[Settings]\r\nType=1\r\n' >"$settings/Cutter.INI"
cp "$settings/Cutter.INI" "$work/settings.before"

# Installing again upgrades in place; another library's table does not replace ours.
wine "$setup" /S "/TABLES=$(winpath "$work/other")"
status=$?
settle
[ "$status" -eq 0 ] || fail "the second install ended with $status"
cmp -s "$tables/CUT4FIG.IDX" "$work/library/CUT4FIG.IDX" || fail "the second install replaced the library's table"
cmp -s "$settings/Cutter.INI" "$work/settings.before" || fail "the second install changed the settings"

# A damaged table is refused, and nothing changes.
wine "$setup" /S "/TABLES=$(winpath "$work/damaged")"
status=$?
settle
[ "$status" -eq 2 ] || fail "a damaged table: the install ended with $status, not 2"
cmp -s "$tables/CUT4FIG.IDX" "$work/library/CUT4FIG.IDX" || fail "the damaged table reached the tables folder"

# Silent uninstall: program and shortcuts go; the library's table and the settings stay.
wine "$install/Uninstall.exe" /S
settle
[ ! -e "$install" ] || fail "$programs/Cutter is still there: $(ls "$install")"
[ ! -e "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Cutter.lnk" ] || fail "the Start-menu shortcut is still there"
[ ! -e "$drive/users/Public/Desktop/Cutter.lnk" ] || fail "the desktop shortcut is still there"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Cutter' >/dev/null 2>&1 &&
  fail "the uninstall entry is still there"
cmp -s "$tables/CUT4FIG.IDX" "$work/library/CUT4FIG.IDX" || fail "the uninstaller removed the library's table"
[ ! -e "$tables/CS4FIG.IDX" ] || fail "the uninstaller left the sample table"
cmp -s "$settings/Cutter.INI" "$work/settings.before" || fail "the uninstaller changed the settings"
path_now="$(wine reg query "$environment" /v Path | tr -d '\r' | sed -n 's/.*REG_[A-Z_]*SZ *//p')"
[ "$path_now" = "$path_before" ] || fail "the uninstaller left the PATH as '$path_now', not '$path_before'"

# An install folder of one's own (/D= takes the rest of the command line
# unquoted; Wine would quote a path with a space, so this one has none).
wine "$setup" /S '/D=C:\CutterTools'
status=$?
settle
[ "$status" -eq 0 ] && [ -f "$drive/CutterTools/Cutter.exe" ] || fail "/D: the install ended with $status"
wine "$drive/CutterTools/Uninstall.exe" /S
settle
[ ! -e "$drive/CutterTools" ] || fail "/D: the uninstaller left $(ls "$drive/CutterTools")"
echo "setup: installed (shelfkey on the PATH), upgraded, refused a damaged table, uninstalled; tables, settings and the PATH kept"
