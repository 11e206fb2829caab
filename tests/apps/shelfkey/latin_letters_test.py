#!/usr/bin/env python3
"""Every letter of the Latin blocks files under at least its base letter:
walks the blocks, takes each letter's base from its Unicode name (LATIN SMALL
LETTER H WITH STROKE: H) and checks that the filing key that `shelfkey key`
gives for the letter begins with it.

    latin_letters_test.py SHELFKEY
"""
import os
import subprocess
import sys
import unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "lib", "text", "src"))
from make_letter_bases import latin_letters  # noqa: E402


def main():
    letters = [(code, base.upper()) for code, _, base in latin_letters()]
    text = "".join(chr(code) + "\n" for code, _ in letters)
    run = subprocess.run([sys.argv[1], "key"], input=text.encode(), capture_output=True, check=False)
    keys = run.stdout.decode().split("\n")
    failed = 0
    for (code, base), key in zip(letters, keys):
        if not key.startswith(base):
            failed += 1
            print("U+%04X %s files as %r, not under %s" % (code, unicodedata.name(chr(code)), key, base))
    print("%d letters checked" % len(letters))
    print("%d passed, %d failed" % (len(letters) - failed, failed))
    return 1 if failed or run.returncode != 0 else 0


if __name__ == "__main__":
    sys.exit(main())
