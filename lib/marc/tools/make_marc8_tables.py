#!/usr/bin/env python3
"""Writes the tables of our MARC-8 decoder (lib/marc/src/marc8.cpp) as a C++
header, each character as YAZ's MARC-8 converter decodes it: every code of
every character set that MARC-8 designates, with whether it is a combining
mark. Run by the build, where YAZ's library is installed (Debian's libyaz5);
the tables are never kept in the repository.

    make_marc8_tables.py OUT.h [LIBYAZ]
"""
import ctypes
import ctypes.util
import sys

OUT = sys.argv[1]
LIBRARY = sys.argv[2] if len(sys.argv) > 2 else "libyaz.so.5"

yaz = ctypes.CDLL(LIBRARY)
yaz.yaz_iconv_open.restype = ctypes.c_void_p
yaz.yaz_iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
yaz.yaz_iconv.restype = ctypes.c_size_t
yaz.yaz_iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                          ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
yaz.yaz_iconv_close.argtypes = [ctypes.c_void_p]
FAILED = ctypes.c_size_t(-1).value


def decode(data):
    """YAZ's text for data, or None when it reports an error: a converter of
    its own for each, so that nothing carries over."""
    cd = yaz.yaz_iconv_open(b"utf-8", b"marc8")
    source = ctypes.create_string_buffer(data, len(data))
    target = ctypes.create_string_buffer(len(data) * 8 + 64)
    ip, il = ctypes.c_char_p(ctypes.addressof(source)), ctypes.c_size_t(len(data))
    op, ol = ctypes.c_char_p(ctypes.addressof(target)), ctypes.c_size_t(len(target))
    result = yaz.yaz_iconv(cd, ctypes.byref(ip), ctypes.byref(il), ctypes.byref(op), ctypes.byref(ol))
    if result != FAILED:
        yaz.yaz_iconv(cd, None, None, ctypes.byref(op), ctypes.byref(ol))
    yaz.yaz_iconv_close(cd)
    if result == FAILED:
        return None
    return target.raw[:ctypes.cast(op, ctypes.c_void_p).value - ctypes.addressof(target)]


PROBE = b"\x1b(Ba"  # back to ASCII, then a letter that a combining mark goes after


def classify(designation, code):
    """(kind, text): 0 nothing, 1 a character, 2 a combining mark, 3 invalid.
    A combining mark alone is an error to YAZ; before a letter it follows it."""
    alone = decode(designation + code)
    if alone is not None:
        return (1, alone) if alone else (0, b"")
    out = decode(designation + code + PROBE)
    if out is not None and out.startswith(b"a") and len(out) > 1:
        return 2, out[1:]
    return 3, b""


def literal(text):
    return '"' + "".join("\\x%02x" % b for b in text) + '"'


# The sets: the escape that designates each into G0, and its name.
SINGLE = [("B", b"\x1b(B", "Basic Latin (ASCII)"), ("E", b"\x1b(E", "Extended Latin (ANSEL)"),
          ("2", b"\x1b(2", "Basic Hebrew"), ("3", b"\x1b(3", "Basic Arabic"), ("4", b"\x1b(4", "Extended Arabic"),
          ("5", b"\x1b(5", "final 5"), ("6", b"\x1b(6", "final 6"),
          ("N", b"\x1b(N", "Basic Cyrillic"), ("Q", b"\x1b(Q", "Extended Cyrillic"), ("S", b"\x1b(S", "Basic Greek"),
          ("g", b"\x1bg", "Greek symbols"), ("b", b"\x1bb", "Subscripts"), ("p", b"\x1bp", "Superscripts")]

lines = ["// The MARC-8 character sets as YAZ's converter decodes each code, made by",
         "// lib/marc/tools/make_marc8_tables.py at build time. Do not edit.",
         "#pragma once", "", "#include <cstdint>", "", "namespace shelfkey::marc::marc8 {", "",
         "// kind: 0 nothing, 1 a character, 2 a combining mark, 3 invalid.",
         "struct Entry {", "  const char* text;", "  std::uint8_t kind;", "};", ""]
for final, designation, name in SINGLE:
    entries = []
    for code in range(0x21, 0x7F):
        kind, text = classify(designation, bytes([code]))
        # A set designated into G1 is read the same with the high bit set.
        g1 = b"\x1b)" + designation[2:] if designation.startswith(b"\x1b(") else None
        if g1 is not None and final != "B":
            again = classify(g1, bytes([code | 0x80]))
            if again != (kind, text):
                sys.exit("make_marc8_tables: %s %02X reads otherwise in G1: %r, %r" % (name, code, (kind, text), again))
        entries.append("{%s, %d}" % (literal(text), kind))
    lines.append("// %s, codes 0x21-0x7E (0xA1-0xFE in G1)." % name)
    lines.append("inline constexpr Entry kSet_%s[94] = {%s};" % (final, ", ".join(entries)))
lines.append("")

# Bytes outside the graphic sets, in the default state.
controls = []
for byte in list(range(0x00, 0x20)) + [0x7F] + list(range(0x80, 0xA1)) + [0xFF]:
    if byte == 0x1B:
        controls.append("{\"\", 3}")
        continue
    kind, text = classify(b"", bytes([byte]))
    controls.append("{%s, %d}" % (literal(text), kind))
lines.append("// Bytes 0x00-0x1F, 0x7F, 0x80-0xA0 and 0xFF, in that order (ESC is read apart).")
lines.append("inline constexpr Entry kControls[%d] = {%s};" % (len(controls), ", ".join(controls)))
lines.append("")

# East Asian (EACC): three bytes of 0x21-0x7E each; only those that decode.
cd = yaz.yaz_iconv_open(b"utf-8", b"marc8")
cjk = []
source = ctypes.create_string_buffer(64)
target = ctypes.create_string_buffer(256)
for a in range(0x21, 0x7F):
    for b in range(0x21, 0x7F):
        for c in range(0x21, 0x7F):
            data = b"\x1b$1" + bytes([a, b, c]) + PROBE
            ctypes.memmove(source, data, len(data))
            ip, il = ctypes.c_char_p(ctypes.addressof(source)), ctypes.c_size_t(len(data))
            op, ol = ctypes.c_char_p(ctypes.addressof(target)), ctypes.c_size_t(len(target))
            result = yaz.yaz_iconv(cd, ctypes.byref(ip), ctypes.byref(il), ctypes.byref(op), ctypes.byref(ol))
            yaz.yaz_iconv(cd, None, None, ctypes.byref(op), ctypes.byref(ol))
            if result == FAILED:
                yaz.yaz_iconv_close(cd)
                cd = yaz.yaz_iconv_open(b"utf-8", b"marc8")
                continue
            out = target.raw[:ctypes.cast(op, ctypes.c_void_p).value - ctypes.addressof(target)]
            if out == b"a" or not out.endswith(b"a"):
                continue
            # East Asian characters are letters; what precedes the probe is the character.
            cjk.append("{0x%02X%02X%02Xu, %s, 1}" % (a, b, c, literal(out[:-1])))
yaz.yaz_iconv_close(cd)
lines.append("struct Wide {")
lines.append("  std::uint32_t code;  // three bytes, 0x21-0x7E each")
lines.append("  const char* text;")
lines.append("  std::uint8_t kind;")
lines.append("};")
lines.append("// East Asian (EACC), in code order: the codes that decode.")
lines.append("inline constexpr Wide kEacc[%d] = {" % len(cjk))
for i in range(0, len(cjk), 8):
    lines.append("    " + ", ".join(cjk[i:i + 8]) + ",")
lines.append("};")
lines.append("")
lines.append("}  // namespace shelfkey::marc::marc8")
with open(OUT + ".new", "w") as f:
    f.write("\n".join(lines) + "\n")
import os
os.replace(OUT + ".new", OUT)
