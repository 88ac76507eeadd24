#!/usr/bin/env python3
"""Draws the message boxes' pictures as 24-bit bitmaps: the title band
(middle, corners, close button), the borders and bottom, the push button in
three states, and the two 40 x 40 icons.

    make_pictures.py OUTDIR

Two sets: title band 27 pixels high for screens under 1920 pixels, 37 for
wider ones. Pure magenta (255, 0, 255) marks transparent pixels: the outer
corners of the title band and the push buttons' corners.
"""
import math
import os
import struct
import sys

MAGENTA = (255, 0, 255)
TITLE_TOP = (66, 120, 200)
TITLE_BOTTOM = (30, 74, 150)
BORDER = (40, 84, 160)
FACE = (231, 231, 231)


def canvas(w, h, colour):
    return [[colour] * w for _ in range(h)]


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def gradient(w, h, top, bottom):
    return [[mix(top, bottom, y / max(1, h - 1))] * w for y in range(h)]


def write_bmp(path, img):
    h = len(img)
    w = len(img[0])
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(img):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def title_corner(h, left):
    img = gradient(10, h, TITLE_TOP, TITLE_BOTTOM)
    # The cut outer corner is transparent; its pixel (1, 1) gives the
    # layered box its colour key.
    for y in range(4):
        for x in range(4 - y):
            img[y][x if left else 9 - x] = MAGENTA
    for y in range(h):  # the outer edge line
        img[y][0 if left else 9] = BORDER if img[y][0 if left else 9] != MAGENTA else MAGENTA
    return img


def close_button(w, h):
    img = gradient(w, h, TITLE_TOP, TITLE_BOTTOM)
    s = min(w, h) // 3
    cx, cy = w // 2, h // 2
    for d in range(-s, s + 1):
        for t in (0, 1):
            for x, y in ((cx + d + t, cy + d), (cx + d + t, cy - d)):
                if 0 <= x < w and 0 <= y < h:
                    img[y][x] = (255, 255, 255)
    return img


def button(w, h, top, bottom, edge):
    img = gradient(w, h, top, bottom)
    for x in range(w):
        img[0][x] = img[h - 1][x] = edge
    for y in range(h):
        img[y][0] = img[y][w - 1] = edge
    for x, y in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
        img[y][x] = MAGENTA
    return img


def icon(colour, mark):
    img = canvas(40, 40, FACE)
    for y in range(40):
        for x in range(40):
            if math.hypot(x - 19.5, y - 19.5) <= 18:
                img[y][x] = colour
    for y in range(8, 32):
        for x in range(18, 22):
            on = (y < 12 or y > 15) if mark == "i" else (y < 25 or y > 27)
            if on:
                img[y][x] = (255, 255, 255)
    return img


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    pictures = {}
    for name, h, close_w in (("27", 27, 23), ("37", 37, 32)):
        pictures["title_mid_" + name] = gradient(4, h, TITLE_TOP, TITLE_BOTTOM)
        pictures["title_left_" + name] = title_corner(h, True)
        pictures["title_right_" + name] = title_corner(h, False)
        pictures["close_" + name] = close_button(close_w, h)
        pictures["border_left_" + name] = [[BORDER] + [FACE] * 6 for _ in range(5)]
        pictures["border_right_" + name] = [[FACE] * 6 + [BORDER] for _ in range(5)]
        pictures["bottom_left_" + name] = [[BORDER] + [FACE] * 6, [BORDER] + [FACE] * 6, [BORDER] * 7]
        pictures["bottom_mid_" + name] = [[FACE] * 7, [FACE] * 7, [BORDER] * 7]
        pictures["bottom_right_" + name] = [[FACE] * 6 + [BORDER], [FACE] * 6 + [BORDER], [BORDER] * 7]
        pictures["button_normal_" + name] = button(130, 23, (250, 250, 250), (214, 222, 236), (120, 140, 180))
        pictures["button_down_" + name] = button(128, 21, (200, 210, 230), (236, 240, 248), (80, 100, 150))
        pictures["button_disabled_" + name] = button(128, 21, (236, 236, 236), (236, 236, 236), (170, 170, 170))
    pictures["icon_info"] = icon((40, 110, 210), "i")
    pictures["icon_warning"] = icon((220, 150, 20), "!")
    for name, img in pictures.items():
        write_bmp(os.path.join(out, name + ".bmp"), img)


if __name__ == "__main__":
    main()
