# Shared by the scripts that run shelfkey on Linux and shelfkey.exe under
# Wine and compare what each gave (sourced). Each run of NAME leaves
# NAME.linux.PART and NAME.windows.PART.

# same_parts NAME PART...: each PART the same from both, else FAIL and the
# difference; sets failed=1 on a difference.
same_parts() {
  local name="$1" part
  shift
  for part in "$@"; do
    if ! cmp -s "$name.linux.$part" "$name.windows.$part"; then
      echo "FAIL $name: the $part differs"
      diff "$name.linux.$part" "$name.windows.$part" | head -10
      failed=1
    fi
  done
}

# wine_ran NAME STATUS BITS: notes the Windows run's status; exits 77 (the
# test skipped) where Wine could not run the program at all. Lines that Wine
# itself writes ("wine: Unhandled page fault ...": one of its own service
# processes, which share the program's standard error, failed) are not the
# program's: they are shown and left out of the comparison. A crash of the
# program itself still shows in its status.
wine_ran() {
  if [ "$2" -eq 77 ] && [ ! -s "$1.windows.out" ] && [ ! -s "$1.windows.err" ]; then
    echo "skipped: Wine cannot run $3-bit programs here"
    exit 77
  fi
  if grep -q '^wine: ' "$1.windows.err"; then
    grep '^wine: ' "$1.windows.err" | sed "s/^/note: $1: Wine said: /"
    sed -i '/^wine: /d' "$1.windows.err"
  fi
  echo "$2" >"$1.windows.status"
}
