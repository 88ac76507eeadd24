#!/usr/bin/env python3
"""Draws the launcher's pictures: the skins (JPEG), the button bitmaps
(BMP), the program icon (ICO) and the hand cursor (CUR).

    make_pictures.py OUTDIR

Everything is drawn here from colours and shapes, with the standard library
only, so the build needs nothing but Python. The skins are smooth gradients
(the windows stretch them over their client area and paint their texts on
top); the JPEG writer is scripts/jpegwriter.py, shared with the other
pictures the build draws.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from jpegwriter import jpeg_bytes  # noqa: E402

# ---------------------------------------------------------------- drawing


def lerp(a, b, t):
    return int(round(a + (b - a) * t))


def mix(c1, c2, t):
    return tuple(lerp(a, b, t) for a, b in zip(c1, c2))


def canvas(w, h, colour=(0, 0, 0)):
    return [[colour] * w for _ in range(h)]


def vgradient(img, top, bottom, y0=0, y1=None, x0=0, x1=None):
    h = len(img)
    w = len(img[0])
    y1 = h if y1 is None else y1
    x1 = w if x1 is None else x1
    span = max(1, y1 - y0 - 1)
    for y in range(y0, y1):
        c = mix(top, bottom, (y - y0) / span)
        row = img[y]
        for x in range(x0, x1):
            row[x] = c


def rounded_rect(img, x0, y0, x1, y1, r, fill_top, fill_bottom, border=None):
    """Fills [x0, x1) x [y0, y1) with a vertical gradient and rounded corners."""
    span = max(1, y1 - y0 - 1)
    for y in range(y0, y1):
        c = mix(fill_top, fill_bottom, (y - y0) / span)
        for x in range(x0, x1):
            dx = max(x0 + r - x - 0.5, x - (x1 - 1 - r) - 0.5, 0)
            dy = max(y0 + r - y - 0.5, y - (y1 - 1 - r) - 0.5, 0)
            d = math.hypot(dx, dy)
            if d > r:
                continue
            if border is not None and (d > r - 1.2 or x in (x0, x1 - 1) or y in (y0, y1 - 1)):
                img[y][x] = border
            else:
                img[y][x] = c


def hline(img, y, x0, x1, colour):
    for x in range(x0, x1):
        img[y][x] = colour


# ---------------------------------------------------------------- BMP / ICO / CUR


def bmp_bytes(img):
    """24-bit bottom-up BMP file."""
    h = len(img)
    w = len(img[0])
    stride = (w * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for r, g, b in img[y]:
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        pixels += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def icon_image(img, alpha):
    """32-bit DIB of an icon entry: XOR image with alpha, then the AND mask."""
    h = len(img)
    w = len(img[0])
    data = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, 0, 0, 0, 0, 0)
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b = img[y][x]
            data += bytes((b, g, r, alpha[y][x]))
    mask_stride = ((w + 31) // 32) * 4
    for y in range(h - 1, -1, -1):
        row = bytearray(mask_stride)
        for x in range(w):
            if alpha[y][x] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        data += bytes(row)
    return data


def ico_bytes(entries):
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    blobs = []
    for img, alpha in entries:
        blob = icon_image(img, alpha)
        w = len(img[0])
        h = len(img)
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    return out + b"".join(blobs)


def cur_bytes(art, hotspot):
    """Monochrome 32 x 32 cursor from text art: '#' black, '.' white, ' ' clear."""
    w = h = 32
    info = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    xor_rows = []
    and_rows = []
    for y in range(h - 1, -1, -1):
        line = art[y] if y < len(art) else ""
        xor_row = bytearray(4)
        and_row = bytearray(4)
        for x in range(w):
            ch = line[x] if x < len(line) else " "
            if ch == " ":
                and_row[x // 8] |= 0x80 >> (x % 8)
            elif ch == ".":
                xor_row[x // 8] |= 0x80 >> (x % 8)
        xor_rows.append(bytes(xor_row))
        and_rows.append(bytes(and_row))
    blob = info + palette + b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", w, h, 2, 0, hotspot[0], hotspot[1], len(blob), 6 + 16)
    return header + entry + blob


# ---------------------------------------------------------------- the pictures

BAND = (14, 52, 112)
DEEP = (22, 70, 140)
LIGHT = (62, 122, 196)


def login_skin():
    # 235 x 152 dialog units; the title band holds the white caption.
    w, h = 360, 250
    img = canvas(w, h)
    vgradient(img, (10, 40, 92), BAND, 0, 28)
    hline(img, 28, 0, w, (120, 170, 230))
    vgradient(img, LIGHT, DEEP, 29, h)
    # A slightly lighter field behind the labels and edit boxes.
    rounded_rect(img, 20, 48, w - 20, h - 56, 8, (82, 140, 210), (52, 104, 178), (140, 185, 240))
    return img


def list_skin():
    # 563 x 322 dialog units; a thin title band with the greeting.
    w, h = 564, 320
    img = canvas(w, h)
    vgradient(img, (10, 40, 92), BAND, 0, 17)
    hline(img, 17, 0, w, (120, 170, 230))
    vgradient(img, (186, 211, 252), (120, 160, 222), 18, h)
    return img


def password_skin():
    # 150 x 56 dialog units; black prompt text on a light field.
    w, h = 225, 92
    img = canvas(w, h)
    vgradient(img, (236, 244, 255), (186, 211, 252), 0, h)
    for x in range(w):
        img[0][x] = img[h - 1][x] = (108, 136, 211)
    for y in range(h):
        img[y][0] = img[y][w - 1] = (108, 136, 211)
    return img


def button(pressed):
    w, h = 75, 24
    img = canvas(w, h, (40, 90, 160))
    if pressed:
        rounded_rect(img, 0, 0, w, h, 2, (150, 195, 250), (236, 246, 255), (40, 80, 150))
    else:
        rounded_rect(img, 0, 0, w, h, 2, (250, 252, 255), (170, 205, 245), (40, 80, 150))
    return img


def close_button(hover):
    w, h = 15, 15
    img = canvas(w, h, BAND)
    if hover:
        rounded_rect(img, 0, 0, w, h, 3, (230, 90, 80), (180, 40, 30))
    for i in range(4, 11):
        for d in (0, 1):
            for x, y in ((i, i + d - 0), (i, 14 - i - d)):
                if 0 <= y < h:
                    img[y][x] = (255, 255, 255)
    return img


def program_icon(size):
    img = canvas(size, size, (0, 0, 0))
    alpha = [[0] * size for _ in range(size)]
    r = size // 5
    inside = canvas(size, size, (0, 0, 0))
    rounded_rect(inside, 0, 0, size, size, r, (80, 150, 235), (16, 60, 140))
    for y in range(size):
        for x in range(size):
            if inside[y][x] != (0, 0, 0):
                img[y][x] = inside[y][x]
                alpha[y][x] = 255
    # A white video camera: a body and a lens cone.
    s = size / 32.0
    body = (int(5 * s), int(10 * s), int(20 * s), int(22 * s))
    for y in range(body[1], body[3]):
        for x in range(body[0], body[2]):
            img[y][x] = (255, 255, 255)
    for y in range(int(10 * s), int(22 * s)):
        half = abs(y - 16 * s)
        for x in range(int(20 * s), int(27 * s)):
            if half <= (x - 20 * s) * 0.9 + 1.5 * s:
                img[y][x] = (255, 255, 255)
    return img, alpha


HAND = [
    "     ##",
    "    #..#",
    "    #..#",
    "    #..#",
    "    #..#",
    "    #..###",
    "    #..#..###",
    "    #..#..#..##",
    " ## #..#..#..#.#",
    "#..##........#.#",
    "#...#..........#",
    " #..#..........#",
    "  #............#",
    "  #...........#",
    "   #..........#",
    "   #.........#",
    "    #........#",
    "    #........#",
    "    ##########",
]


def main():
    out = sys.argv[1]
    skin = os.path.join(out, "skin")
    os.makedirs(skin, exist_ok=True)
    with open(os.path.join(skin, "login.jpg"), "wb") as f:
        f.write(jpeg_bytes(login_skin()))
    with open(os.path.join(skin, "conf_list.jpg"), "wb") as f:
        f.write(jpeg_bytes(list_skin()))
    with open(os.path.join(skin, "bkimage.jpg"), "wb") as f:
        f.write(jpeg_bytes(password_skin()))
    for name, img in (("button_normal.bmp", button(False)), ("button_down.bmp", button(True)),
                      ("close_normal.bmp", close_button(False)), ("close_hover.bmp", close_button(True))):
        with open(os.path.join(out, name), "wb") as f:
            f.write(bmp_bytes(img))
    with open(os.path.join(out, "ridure.ico"), "wb") as f:
        f.write(ico_bytes([program_icon(32), program_icon(16)]))
    with open(os.path.join(out, "hand.cur"), "wb") as f:
        f.write(cur_bytes(HAND, (5, 0)))


if __name__ == "__main__":
    main()
