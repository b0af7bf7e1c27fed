#!/usr/bin/env python3
"""Draws the tray icon: a stopwatch outline in the dark theme's accent colour
(#ffd23c) on a transparent 64 x 64 background, written as an 8-bit RGBA PNG
with sRGB, gAMA and pHYs chunks. Run it again after changing the drawing:

    tools/tray_icon/draw_tray_icon.py src/windows/tray_icon.png
"""
import math
import struct
import sys
import zlib

SIZE = 64
SUPER = 4  # samples per pixel each way, for smooth edges
ACCENT = (0xFF, 0xD2, 0x3C)


def covered(x: float, y: float) -> bool:
    cx, cy, r = 32.0, 36.0, 22.0
    d = math.hypot(x - cx, y - cy)
    if r - 4.0 <= d <= r:  # the dial's ring
        return True
    if 28.0 <= x <= 36.0 and 6.0 <= y <= 10.5:  # the crown
        return True
    if 30.5 <= x <= 33.5 and 10.5 <= y <= 15.0:  # its stem
        return True
    # the side button, a short bar leaning to the upper right
    bx, by = x - 48.0, y - 16.0
    along = bx * math.cos(math.radians(-45)) - by * math.sin(math.radians(-45))
    across = bx * math.sin(math.radians(-45)) + by * math.cos(math.radians(-45))
    if -3.0 <= along <= 3.0 and -1.8 <= across <= 1.8:
        return True
    # the hand, from the centre towards twelve o'clock
    if 30.4 <= x <= 33.6 and 22.0 <= y <= 36.0:
        return True
    return d <= 2.6  # the hub


def pixels() -> bytes:
    rows = bytearray()
    for py in range(SIZE):
        rows.append(0)  # filter: none
        for px in range(SIZE):
            hits = sum(
                covered(px + (sx + 0.5) / SUPER, py + (sy + 0.5) / SUPER)
                for sx in range(SUPER)
                for sy in range(SUPER)
            )
            alpha = round(255 * hits / (SUPER * SUPER))
            rows += bytes(ACCENT + (alpha,)) if alpha else b"\0\0\0\0"
    return bytes(rows)


def chunk(kind: bytes, data: bytes) -> bytes:
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png() -> bytes:
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"".join(
        [
            b"\x89PNG\r\n\x1a\n",
            chunk(b"IHDR", header),
            chunk(b"sRGB", b"\0"),  # perceptual
            chunk(b"gAMA", struct.pack(">I", 45455)),
            chunk(b"pHYs", struct.pack(">IIB", 3779, 3779, 1)),  # 96 dpi
            chunk(b"IDAT", zlib.compress(pixels(), 9)),
            chunk(b"IEND", b""),
        ]
    )


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(png())
