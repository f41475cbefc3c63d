#!/usr/bin/env python3
"""Writes the tiny PNG files the image tests read (python3 and zlib only).

Usage: make_pngs.py [output directory]   (default: the directory of this file)

  grey.png          2x1, 8-bit grey 0 and 200
  palette_trns.png  3x1, 8-bit palette with tRNS: red opaque, green half,
                    blue transparent
  rgba16.png        2x1, 16-bit RGBA
  truncated.png     rgba10x10.png cut inside its image data
  rgba10x10.png, rgba20x20.png, rgba22x22.png, rgba16x17.png
                    8-bit RGBA of those sizes, pattern below
  huge_header.png   a header claiming 40000x1 pixels, then one row of data
"""
import os
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)


def png(width, height, bit_depth, colour_type, rows, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def pattern_pixel(x, y):
    """The colour of (x, y) in the sized RGBA files (alpha varies too)."""
    return (x * 23 % 256, y * 29 % 256, (x + y) * 11 % 256, 255 - (x * 7 + y * 5) % 128)


def rgba_file(width, height):
    rows = [bytes(c for x in range(width) for c in pattern_pixel(x, y)) for y in range(height)]
    return png(width, height, 8, 6, rows)


def files():
    out = {}
    out["grey.png"] = png(2, 1, 8, 0, [bytes([0, 200])])
    palette = chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255]))
    trns = chunk(b"tRNS", bytes([255, 128, 0]))
    out["palette_trns.png"] = png(3, 1, 8, 3, [bytes([0, 1, 2])], palette + trns)
    out["rgba16.png"] = png(2, 1, 16, 6, [struct.pack(">8H", 0xffff, 0x8000, 0x0101, 0xffff,
                                                      0x1234, 0xabcd, 0x0000, 0x8080)])
    for w, h in ((10, 10), (20, 20), (22, 22), (16, 17)):
        out["rgba%dx%d.png" % (w, h)] = rgba_file(w, h)
    whole = out["rgba10x10.png"]
    idat = whole.index(b"IDAT")
    out["truncated.png"] = whole[:idat + 4 + 20]
    out["huge_header.png"] = png(40000, 1, 8, 0, [bytes(40000)])
    return out


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, data in files().items():
        with open(os.path.join(target, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
