#!/usr/bin/env python3
"""Packs the program's icon pictures (16 to 256 pixels) into one Windows icon
file, each picture stored as PNG, as Windows has read them since Vista:

    python3 apps/common/icons/make_ico.py apps/common/icons/cutter.ico
"""
import pathlib
import struct
import sys

SIZES = [16, 24, 32, 48, 64, 128, 256]


def main(out):
    here = pathlib.Path(__file__).resolve().parent
    images = [(size, (here / f"cutter-{size}.png").read_bytes()) for size in SIZES]
    header = struct.pack("<HHH", 0, 1, len(images))  # reserved, type 1 (icon), count
    offset = len(header) + 16 * len(images)
    directory = b""
    for size, data in images:
        side = 0 if size == 256 else size  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    pathlib.Path(out).write_bytes(header + directory + b"".join(data for _, data in images))


if __name__ == "__main__":
    main(sys.argv[1])
