#!/usr/bin/env bash
# Builds the .deb, unpacks it into a temporary root and runs what it
# installed there: shelfkey on the installed sample tables, and Cutter
# offscreen until it has loaded its engine library. Checks the desktop entry
# and the metainfo with their validators.
#   package_test.sh BUILD-DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
cutter=""
trap '[ -n "$cutter" ] && kill "$cutter" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

(cd "$build" && cpack -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls "$work"/out/*.deb)"
echo "package: $(basename "$deb")"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "depends: $depends"
for lib in libqt6widgets6 libqt6network6 libyaz5 libhpdf-2.3.0; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib"
done

root="$work/root"
dpkg -x "$deb" "$root"
usr="$root/usr"
[ -x "$usr/bin/shelfkey" ] || fail "no usr/bin/shelfkey"
[ -L "$usr/bin/Cutter" ] || fail "no usr/bin/Cutter link"

# Debian's rules: no errors from lintian (its warnings are printed).
if command -v lintian >/dev/null; then
  lintian --allow-root --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
  cat "$work/lintian.log"
  ! grep -q '^E: ' "$work/lintian.log" || fail "lintian reports errors"
else
  fail "lintian is not installed (scripts/deps.sh installs it)"
fi
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
[ -f "$usr/lib/$multiarch/libShelfkey.so.1" ] || fail "the library is not in usr/lib/$multiarch"
[ -f "$usr/share/doc/cutter/copyright" ] || fail "no copyright file"
zcat "$usr/share/doc/cutter/changelog.gz" >"$work/changelog"
dpkg-parsechangelog -l "$work/changelog" -S Version | grep -qx "$(dpkg-deb -f "$deb" Version)" ||
  fail "the changelog does not name this version"

# The installed tool on the installed sample tables, also from a folder
# without tables (it finds the sample tables and says so).
tables="$usr/share/cutter/tables"
got="$(cd "$tables" && "$usr/bin/shelfkey" cutter "Van Buren, Martin")"
[[ "$got" =~ ^V[0-9]+$ ]] || fail "shelfkey cutter gave '$got'"
got="$(cd "$tables" && "$usr/bin/shelfkey" cutter --table sanborn "Scott")"
[[ "$got" =~ ^S[0-9]+$ ]] || fail "shelfkey cutter --table sanborn gave '$got'"
mkdir -p "$work/elsewhere" "$work/home"
got="$(cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$work/home" "$usr/bin/shelfkey" cutter "Van Buren" 2>"$work/note")"
[[ "$got" =~ ^V[0-9]+$ ]] || fail "shelfkey cutter outside the tables folder gave '$got' ($(cat "$work/note"))"
grep -q "using the table index file '$tables/CUT4FIG.IDX'" "$work/note" || fail "no note of the table used: $(cat "$work/note")"
"$usr/bin/shelfkey" index check "$tables/CUT4FIG.IDX" >/dev/null || fail "index check"
# A MARC-8 record whose heading has a diacritic: the installed tool loads
# YAZ, which the package depends on, to decode it (0xE8 is the umlaut,
# before its letter).
field=$'1 \x1faBr\xe8onte, Anne\x1e'
size="$(printf '%s' "$field" | wc -c)"
directory="100$(printf '%04d' "$size")00000"$'\x1e'
base=$((24 + 13))
length=$((base + size + 1))
printf '%05dnam  22%05d   4500%s%s\x1d' "$length" "$base" "$directory" "$field" >"$work/marc8.mrc"
got="$(cd "$tables" && LC_ALL=C "$usr/bin/shelfkey" marc "$work/marc8.mrc" 2>"$work/note" | cut -f 6,9 | tail -n 1)"
[ "$got" = $'Bro\xcc\x88nte, Anne\tok' ] || fail "shelfkey marc on a MARC-8 record gave '$got' ($(cat "$work/note"))"
for page in shelfkey Cutter cutter-launch; do
  man -l "$usr/share/man/man1/$page.1.gz" >/dev/null 2>&1 || fail "man page $page"
done
# A host program builds against the installed header and library, through
# a pkg-config file that names plain paths.
pc="$usr/lib/$multiarch/pkgconfig/shelfkey.pc"
grep -qx 'prefix=/usr' "$pc" || fail "shelfkey.pc does not name the prefix /usr: $(cat "$pc")"
printf '#include <shelfkey.h>\nint main(void) { char r[26]; return GetCut4FigVB("x", "y", r) == 25 ? 0 : 1; }\n' >"$work/host.c"
flags="$(PKG_CONFIG_PATH="$(dirname "$pc")" PKG_CONFIG_SYSROOT_DIR="$root" PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 \
         PKG_CONFIG_ALLOW_SYSTEM_LIBS=1 pkg-config --cflags --libs shelfkey)"
echo "pkg-config: $flags"
cc "$work/host.c" -o "$work/host" $flags || fail "pkg-config build"
LD_LIBRARY_PATH="$usr/lib/$multiarch" "$work/host" || fail "the host program"

# The installed program, through its launcher, finds its engine library.
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" HOME="$work"
"$usr/bin/cutter-launch" >"$work/cutter.log" 2>&1 &
cutter=$!
loaded=""
for _ in $(seq 100); do
  if grep -q "libShelfkey.so" "/proc/$cutter/maps" 2>/dev/null; then loaded=yes; break; fi
  sleep 0.1
done
[ -n "$loaded" ] || { cat "$work/cutter.log"; fail "Cutter did not load libShelfkey.so"; }
grep -m 1 "libShelfkey" "/proc/$cutter/maps" | grep -q "$root" || fail "Cutter loaded an engine from outside the package"
[ "$(readlink -f "/proc/$cutter/cwd")" = "$(readlink -f "$tables")" ] || fail "Cutter did not start in the tables folder"
kill "$cutter"
wait "$cutter" 2>/dev/null || true
cutter=""

desktop-file-validate "$usr/share/applications/org.shelfkey.Cutter.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$usr/share/metainfo/org.shelfkey.Cutter.metainfo.xml" >/dev/null || fail "appstreamcli validate"
echo "installed files:"
(cd "$root" && find . -type f -o -type l | sort | sed 's/^\.//')
echo "1 passed, 0 failed"
