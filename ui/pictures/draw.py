#!/usr/bin/env python3
"""Draws the window's pictures: the application icon (16 and 32 pixels, PNG and
a Windows .ico) and the 20x16 key picture of the clear-entry button (24-bit BMP
whose bottom-left colour, magenta, is the transparent one).

Run from anywhere; writes next to this script. Standard library only, so the
output is the same on every machine."""

import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent

MAGENTA = (255, 0, 255)
BLACK = (0, 0, 0)
LIGHT_RED = (255, 128, 128)
LIGHT_GREEN = (128, 255, 128)
BODY = (48, 48, 48)
PIN = (200, 200, 200)
NONE = None  # transparent in the icon


def key_picture():
    """Key shape pointing left: point at x=1 on rows 7-8, body x=7..18,
    rows 1..14, outlined in black, filled light red, a black X in the body."""
    w, h = 20, 16
    px = [[MAGENTA] * w for _ in range(h)]
    for y in range(1, 15):
        left = 1 + abs(2 * y - 15) // 2  # 7 at rows 1 and 14, 1 at rows 7 and 8
        for x in range(left, 19):
            edge = x == left or x == 18 or y in (1, 14)
            px[y][x] = BLACK if edge else LIGHT_RED
    for i in range(6):  # X over columns 10..15, rows 5..10
        px[5 + i][10 + i] = BLACK
        px[5 + i][15 - i] = BLACK
    return px


def chip_icon(size):
    """A windowed PROM chip: dark body, light pins, a light-green window."""
    s = size / 32
    px = [[NONE] * size for _ in range(size)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(round(y0 * s), round(y1 * s)):
            for x in range(round(x0 * s), round(x1 * s)):
                px[y][x] = colour

    for top in range(4, 28, 4):
        rect(5, top, 27, top + 2, PIN)
    rect(8, 2, 24, 30, BLACK)
    rect(9, 3, 23, 29, BODY)
    rect(14, 2, 18, 4, PIN)  # the notch
    rect(12, 11, 20, 19, BLACK)
    rect(13, 12, 19, 18, LIGHT_GREEN)
    return px


def png(px):
    h, w = len(px), len(px[0])
    raw = b"".join(
        b"\0" + b"".join(bytes(c) + b"\xff" if c else b"\0\0\0\0" for c in row) for row in px)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib_rows(px, fill):
    """24-bit rows bottom-up, each padded to four bytes."""
    out = b""
    for row in reversed(px):
        line = b"".join(bytes(reversed(c or fill)) for c in row)
        out += line + b"\0" * (-len(line) % 4)
    return out


def bmp(px):
    h, w = len(px), len(px[0])
    pixels = dib_rows(px, MAGENTA)
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + header + pixels


def ico(images):
    blobs = []
    for px in images:
        h, w = len(px), len(px[0])
        mask = b""
        for row in reversed(px):
            bits = 0
            for x, c in enumerate(row):
                if c is None:
                    bits |= 1 << (w - 1 - x)
            line = bits.to_bytes((w + 7) // 8, "big")
            mask += line + b"\0" * (-len(line) % 4)
        pixels = dib_rows(px, BLACK)
        header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 24, 0, len(pixels) + len(mask), 0, 0, 0, 0)
        blobs.append((w, h, header + pixels + mask))
    out = struct.pack("<HHH", 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    for w, h, blob in blobs:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 24, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blob for _, _, blob in blobs)


def main():
    (HERE / "SpeedButton1.bmp").write_bytes(bmp(key_picture()))
    icons = {size: chip_icon(size) for size in (32, 16)}
    for size, px in icons.items():
        (HERE / f"prombin-{size}.png").write_bytes(png(px))
    (HERE / "prombin.ico").write_bytes(ico(list(icons.values())))
    # For the desktop's menu and software centre, which want more than 32 pixels.
    (HERE / "prombin-128.png").write_bytes(png(chip_icon(128)))


if __name__ == "__main__":
    main()
