#!/usr/bin/env python3
"""Draws the browser's background picture, "skin\\brovix.jpg" beside the
program: what the empty tab view shows (centred where the view is larger,
stretched where it is not) before any page is open.

    make_skin.py OUT.jpg

A pale sky gradient with a globe of meridians and parallels in the middle,
drawn with the standard library only; scripts/jpegwriter.py encodes it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from jpegwriter import jpeg_bytes  # noqa: E402

W, H = 480, 360
TOP, BOTTOM = (250, 252, 255), (214, 230, 250)
SEA, LINE, RIM = (150, 190, 235), (236, 244, 255), (84, 132, 196)


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def picture():
    cx, cy, r = W / 2, H / 2 - 10, 110.0
    rows = []
    for y in range(H):
        background = mix(TOP, BOTTOM, y / (H - 1))
        row = [background] * W
        dy = (y + 0.5 - cy) / r
        if abs(dy) < 1.04:
            for x in range(int(cx - r) - 4, int(cx + r) + 5):
                dx = (x + 0.5 - cx) / r
                d = math.hypot(dx, dy)
                if d > 1.04:
                    continue
                if d > 1.0:
                    row[x] = RIM  # the globe's rim
                    continue
                # The point's longitude and latitude on the front half.
                z = math.sqrt(max(0.0, 1.0 - d * d))
                lon = math.degrees(math.atan2(dx, z))
                lat = math.degrees(math.asin(max(-1.0, min(1.0, -dy))))
                on_line = min(abs(lon) % 30, 30 - abs(lon) % 30) < 1.3 or \
                    min(abs(lat) % 30, 30 - abs(lat) % 30) < 1.3
                shade = mix(SEA, (110, 160, 220), (dx + dy + 1.4) / 2.8)
                row[x] = LINE if on_line else shade
        rows.append(row)
    return rows


def main():
    out = sys.argv[1]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "wb") as f:
        f.write(jpeg_bytes(picture()))


if __name__ == "__main__":
    main()
