#!/usr/bin/env python3
"""Converts a binary PPM (P6, 8 bits) on standard input to a PNG file."""
import struct
import sys
import zlib

data = sys.stdin.buffer.read()
parts = data.split(b"\n", 3)
assert parts[0] == b"P6"
width, height = map(int, parts[1].split())
pixels = parts[3]
rows = b"".join(b"\x00" + pixels[y * width * 3:(y + 1) * width * 3] for y in range(height))


def chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body
            + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))


png = (b"\x89PNG\r\n\x1a\n"
       + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows, 9))
       + chunk(b"IEND", b""))
with open(sys.argv[1], "wb") as f:
    f.write(png)
