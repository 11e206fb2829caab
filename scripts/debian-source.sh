#!/usr/bin/env bash
# Fetches Debian source packages and unpacks them (with Debian's patches)
# for the Windows builds, which compile the few libraries that they need
# from them: nothing of theirs is kept in the repository.
#   scripts/debian-source.sh DEST PACKAGE...
# Each package ends in DEST/PACKAGE. The deb-src entries that apt needs are
# made from the system's own deb entries. sqlite3 also gets its
# amalgamation, DEST/sqlite3/sqlite3.c, made on this machine (it needs tclsh).
# Needs root (or sudo) the first time, to add the deb-src entries.
set -euo pipefail
dest="$1"
shift
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# deb-src entries: each deb entry of the system's sources, as deb-src.
if ! apt-cache showsrc "$1" >/dev/null 2>&1 || [ -z "$(apt-cache showsrc "$1" 2>/dev/null)" ]; then
  changed=no
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    case "$f" in *shelfkey-deb-src.sources) continue ;; esac
    if grep -q '^Types:.*\bdeb\b' "$f" && ! grep -q '^Types:.*deb-src' "$f"; then
      sed -E 's/^Types:.*/Types: deb-src/' "$f" | $sudo tee "/etc/apt/sources.list.d/shelfkey-deb-src-$(basename "$f")" >/dev/null
      changed=yes
    fi
  done
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list && ! grep -q '^deb-src ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $sudo tee /etc/apt/sources.list.d/shelfkey-deb-src.list >/dev/null
    changed=yes
  fi
  if [ "$changed" = yes ]; then $sudo apt-get update -q >/dev/null; fi
fi

mkdir -p "$dest"
cd "$dest"
for package in "$@"; do
  [ -f "$package/.unpacked" ] && continue
  rm -rf "$package" "$package.download"
  mkdir "$package.download"
  # The newest version first; a mirror may lack one of them.
  fetched=no
  for version in $(apt-cache showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -rV); do
    if (cd "$package.download" && apt-get source -q --download-only "$package=$version" >/dev/null 2>&1); then
      fetched=yes
      break
    fi
  done
  if [ "$fetched" = yes ]; then
    dpkg-source --no-check -x "$package.download"/*.dsc "$package" >/dev/null
  elif ls "$package.download"/*.orig.tar.* >/dev/null 2>&1; then
    # A mirror that has the upstream source but lacks Debian's packaging
    # (and so its patches): the upstream source as it is, said so.
    echo "debian-source.sh: Debian's packaging of '$package' cannot be fetched; its upstream source is used without Debian's patches" >&2
    mkdir "$package"
    tar -xf "$(ls "$package.download"/*.orig.tar.* | head -n 1)" -C "$package" --strip-components=1
  else
    echo "debian-source.sh: cannot fetch the source package '$package' (is there a deb-src entry?)" >&2
    exit 1
  fi
  rm -rf "$package.download" "$package"_*.tar.* "$package"_*.dsc
  if [ "$package" = sqlite3 ]; then
    # The single-file amalgamation that a cross-compiler builds.
    (mkdir -p "$package/amalgamation" && cd "$package/amalgamation" && ../configure >/dev/null && make -s sqlite3.c >/dev/null)
    cp "$package/amalgamation/sqlite3.c" "$package/amalgamation/sqlite3.h" "$package/"
  fi
  touch "$package/.unpacked"
done
