#!/usr/bin/env python3
"""A small encoder of BED trees written apart from the C++ one.

Prints one random document per line (fixed seed, so the output never
changes) as "<hex bytes> <description>". The description names each value
so that a decoder can show it read what was meant:
  i<decimal>  b0|b1  t<ticks>  s<hex utf-8>  o<hex bytes>
  {<hex key>=<value>,...}  [<value>,...]  u<hex raw bytes>  u<subtype>[<value>,...]
"""
import datetime
import random
import sys

EPOCH = datetime.datetime(1601, 1, 1)
POOL = ["", "a", "x", "caf\u00e9", "\U0001F600", "key", "any/ip-address", "t\tq\"\\"]


class Encoder:
    def __init__(self):
        self.out = bytearray()
        self.strings = []

    def scalar(self, tag, value, signed):
        for w, n in enumerate((1, 2, 4, 8)):
            lo, hi = (-(1 << (8 * n - 1)), (1 << (8 * n - 1)) - 1) if signed else (0, (1 << 8 * n) - 1)
            if lo <= value <= hi:
                break
        self.out.append(tag | w << 5)
        self.out += (value & ((1 << 8 * n) - 1)).to_bytes(n, "big")

    def variable(self, subtype, data):
        w = 0 if len(data) < 256 else 1 if len(data) < 65536 else 2
        self.out.append(0x80 | w << 5 | subtype)
        self.out += len(data).to_bytes(1 << w, "big") + data

    def string(self, text):
        if text in self.strings:
            self.scalar(0, self.strings.index(text), False)
        else:
            self.strings.append(text)
            self.variable(0, text.encode())


def random_text(rnd):
    if rnd.random() < 0.6:
        return rnd.choice(POOL)
    return "".join(rnd.choice("abcxyz\u00e9\u4e2d/") for _ in range(rnd.choice([1, 3, 40, 300])))


def value(rnd, enc, depth):
    kind = rnd.choice("iibtssoOmquU" if depth < 4 else "ibtso")
    if kind == "i":
        v = rnd.choice([0, 1, -1, 127, 128, -128, -129, 32767, 32768, -32769, 2**31 - 1, 2**31,
                        -2**31 - 1, 2**63 - 1, -2**63, rnd.randint(-2**40, 2**40)])
        enc.scalar(1, v, True)
        return "i%d" % v
    if kind == "b":
        v = rnd.randint(0, 1)
        enc.scalar(3, v, False)
        return "b%d" % v
    if kind == "t":
        when = datetime.datetime(rnd.randint(1601, 9999), rnd.randint(1, 12), rnd.randint(1, 28),
                                 rnd.randint(0, 23), rnd.randint(0, 59), rnd.randint(0, 59),
                                 rnd.randint(0, 999) * 1000)
        packed = (when.year << 47 | when.month << 43 | when.day << 38 | when.hour << 33 |
                  when.minute << 27 | when.second << 21 | (when.microsecond // 1000) << 11)
        enc.scalar(2, packed, False)
        delta = when - EPOCH
        ticks = (delta.days * 86400 + delta.seconds) * 10**7 + delta.microseconds * 10
        return "t%d" % ticks
    if kind == "s":
        text = random_text(rnd)
        enc.string(text)
        return "s" + text.encode().hex()
    if kind in "oO":
        data = bytes(rnd.getrandbits(8) for _ in range(rnd.choice([0, 3, 255, 256, 70000] if kind == "O" else [1, 16])))
        enc.variable(1, data)
        return "o" + data.hex()
    if kind == "m":
        n = rnd.randint(0, 4)
        enc.out.append(0xE0)
        enc.scalar(1, 2 * n, True)
        parts, keys = [], set()
        for _ in range(n):
            key = random_text(rnd)
            while key in keys:
                key += "k"
            keys.add(key)
            enc.string(key)
            parts.append(key.encode().hex() + "=" + value(rnd, enc, depth + 1))
        return "{" + ",".join(parts) + "}"
    if kind == "q":
        n = rnd.randint(0, 4)
        enc.out.append(0xE1)
        enc.scalar(1, n, True)
        return "[" + ",".join(value(rnd, enc, depth + 1) for _ in range(n)) + "]"
    if kind == "u":  # an unknown scalar or variable-length value, kept raw
        start = len(enc.out)
        if rnd.random() < 0.5:
            enc.out.append(rnd.choice([0x04, 0x25, 0x43, 0x22, 0x7F]))
            enc.out += bytes(rnd.getrandbits(8) for _ in range(1 << (enc.out[-1] >> 5 & 3)))
        else:
            enc.variable(rnd.choice([2, 9, 31]), bytes(rnd.getrandbits(8) for _ in range(rnd.randint(0, 5))))
        return "u" + enc.out[start:].hex()
    subtype = rnd.choice([2, 5, 31])  # an unknown composite
    n = rnd.randint(0, 3)
    enc.out.append(0xE0 | subtype)
    enc.scalar(1, n, True)
    return "u%d[" % subtype + ",".join(value(rnd, enc, depth + 1) for _ in range(n)) + "]"


def document(rnd):
    enc = Encoder()
    n = rnd.randint(0, 6)
    enc.out.append(0xE0)
    enc.scalar(1, 2 * n, True)
    parts, keys = [], set()
    for _ in range(n):
        key = random_text(rnd)
        while key in keys:
            key += "k"
        keys.add(key)
        enc.string(key)
        parts.append(key.encode().hex() + "=" + value(rnd, enc, 1))
    return enc.out.hex(), "{" + ",".join(parts) + "}"


def main():
    rnd = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 2024)
    for _ in range(int(sys.argv[1]) if len(sys.argv) > 1 else 200):
        print("%s %s" % document(rnd))


if __name__ == "__main__":
    main()
