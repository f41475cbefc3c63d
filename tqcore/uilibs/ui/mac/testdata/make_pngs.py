#!/usr/bin/env python3
"""Writes the PNG files of the named-image tests (python3 and zlib only).

Usage: make_pngs.py [output directory]   (default: the directory of this file)

  dot.png     16x16, opaque red
  dot@2x.png  32x32, opaque green (so a test sees which file was used)
"""
import os
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)


def solid_png(size, rgba):
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    raw = b"".join(b"\x00" + bytes(rgba) * size for _ in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    files = {"dot.png": solid_png(16, (255, 0, 0, 255)), "dot@2x.png": solid_png(32, (0, 255, 0, 255))}
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
