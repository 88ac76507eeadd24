#!/usr/bin/env python3
"""Draws the player's program icon: a film frame with a play triangle, at
32 x 32 and 16 x 16 pixels, 32-bit with alpha, as one ICO file.

    make_icon.py OUT.ico
"""
import struct
import sys


def draw(size):
    """Rows bottom-up (as the ICO's bitmaps store them), BGRA pixels."""
    rows = []
    for y in range(size):
        row = bytearray()
        top = size - 1 - y  # y counted from the top
        for x in range(size):
            u = (x + 0.5) / size
            v = (top + 0.5) / size
            inside = 0.06 <= u <= 0.94 and 0.14 <= v <= 0.86
            if not inside:
                row += bytes((0, 0, 0, 0))
                continue
            colour = (120, 60, 30)  # dark blue frame (B, G, R)
            # Sprocket holes along the top and bottom edges.
            if (v < 0.24 or v > 0.76) and int(u * 8) % 2 == 1:
                colour = (230, 230, 230)
            # The play triangle in the middle.
            if 0.36 <= u <= 0.70 and abs(v - 0.5) <= (0.70 - u) * 0.62:
                colour = (60, 200, 250)
            row += bytes(colour) + b"\xff"
        rows.append(bytes(row))
    pixels = b"".join(rows)
    mask_stride = ((size + 31) // 32) * 4
    mask = b"\x00" * (mask_stride * size)  # alpha decides; nothing masked
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def main():
    images = [draw(32), draw(16)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
