#!/usr/bin/env python3
"""Draws plax.dll's pictures: the toolbar strip (16 x 15 per button, in the
order of the toolbar resource), the pen's and eraser's cursors, the
navigation bar's button skins, zoom icon and background, the tab icon and
the wait dialog's printer.
Usage: make_pictures.py OUTPUT_FOLDER"""
import os
import struct
import sys

W, H = 16, 15
GREY = (192, 192, 192)  # the toolbar's background colour (made transparent)
BLACK, RED, BLUE, GREEN = (0, 0, 0), (220, 0, 0), (0, 0, 200), (0, 140, 0)


def blank():
    return [[GREY] * W for _ in range(H)]


def line(p, x0, y0, x1, y1, c):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        p[y0 + (y1 - y0) * i // n][x0 + (x1 - x0) * i // n] = c


def rect(p, x0, y0, x1, y1, c, fill=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = y in (y0, y1) or x in (x0, x1)
            if edge:
                p[y][x] = c
            elif fill:
                p[y][x] = fill


def ellipse(p, x0, y0, x1, y1, c, fill=None):
    cx, cy, rx, ry = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
            if 0.7 <= d <= 1.05:
                p[y][x] = c
            elif d < 0.7 and fill:
                p[y][x] = fill


def button(kind):
    p = blank()
    if kind == "line":
        line(p, 2, 12, 13, 2, BLACK)
    elif kind == "pen":
        for x in range(2, 14):
            p[7 + int(3 * ((x % 6) - 3) / 3)][x] = BLUE
    elif kind in ("rect", "filled rect"):
        rect(p, 2, 3, 13, 11, BLACK, RED if kind == "filled rect" else None)
    elif kind in ("round", "filled round"):
        rect(p, 2, 3, 13, 11, BLACK, GREEN if kind == "filled round" else None)
        for x, y in ((2, 3), (13, 3), (2, 11), (13, 11)):
            p[y][x] = GREY
    elif kind in ("ellipse", "filled ellipse"):
        ellipse(p, 2, 2, 13, 12, BLACK, BLUE if kind == "filled ellipse" else None)
    elif kind == "text":
        line(p, 4, 3, 11, 3, BLACK)
        line(p, 7, 3, 7, 12, BLACK)
        line(p, 8, 3, 8, 12, BLACK)
    elif kind == "select":
        rect(p, 2, 2, 13, 12, BLACK)
        for x in range(3, 13, 2):
            p[2][x] = GREY
            p[12][x] = GREY
    elif kind == "eraser":
        rect(p, 3, 5, 12, 10, BLACK, (255, 200, 200))
    elif kind == "colour":
        rect(p, 2, 2, 13, 12, BLACK, RED)
    elif kind == "width":
        for i, y in enumerate((3, 7, 11)):
            for t in range(i + 1):
                line(p, 2, y + t - i // 2, 13, y + t - i // 2, BLACK)
    elif kind == "picture":
        rect(p, 1, 2, 14, 12, BLACK, (255, 255, 255))
        line(p, 2, 11, 6, 6, GREEN)
        line(p, 6, 6, 13, 11, GREEN)
    elif kind == "save":
        rect(p, 2, 2, 13, 12, BLACK, BLUE)
        rect(p, 4, 2, 11, 6, BLACK, (255, 255, 255))
    return p


def write_bmp(path, pixels):
    h, w = len(pixels), len(pixels[0])
    stride = (w * 3 + 3) & ~3
    data = b""
    for row in reversed(pixels):
        line_bytes = b"".join(struct.pack("BBB", b, g, r) for r, g, b in row)
        data += line_bytes + b"\0" * (stride - len(line_bytes))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_cur(path, art, hotspot):
    """A monochrome 32 x 32 cursor file from text art: '#' black, '.' white,
    ' ' transparent (image rows bottom-up: the XOR mask, then the AND mask)."""
    w = h = 32
    info = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    xor_rows, and_rows = [], []
    for y in range(h - 1, -1, -1):
        text = art[y] if y < len(art) else ""
        xor_row, and_row = bytearray(4), bytearray(4)
        for x in range(w):
            ch = text[x] if x < len(text) else " "
            if ch == " ":
                and_row[x // 8] |= 0x80 >> (x % 8)
            elif ch == ".":
                xor_row[x // 8] |= 0x80 >> (x % 8)
        xor_rows.append(bytes(xor_row))
        and_rows.append(bytes(and_row))
    blob = info + palette + b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", w, h, 2, 0, hotspot[0], hotspot[1], len(blob), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + blob)


PEN = ["            ##",
       "           #..#",
       "          #...#",
       "         #...#",
       "        #...#",
       "       #...#",
       "      #...#",
       "     #...#",
       "    #...#",
       "   #...#",
       "  ##..#",
       "  #.##",
       " ###",
       " #"]
ERASER = ["     ##########",
          "    #........##",
          "   #........#.#",
          "  #........#..#",
          " #........#..#",
          "##########..#",
          "#........#.#",
          "#........##",
          "##########"]

KINDS = ["line", "pen", "rect", "filled rect", "round", "filled round", "ellipse", "filled ellipse",
         "text", "select", "eraser", "colour", "width", "picture", "save"]

BAND = (186, 211, 252)
NAV_FACE, NAV_DOWN, NAV_EDGE, NAV_ARROW = (226, 236, 254), (150, 182, 238), (90, 120, 190), (30, 60, 140)


def nav_button(glyph, pressed):
    """An 18 x 18 skin: a rounded face with an arrow glyph ('first',
    'previous', 'next', 'last')."""
    n = 18
    p = [[BAND] * n for _ in range(n)]
    rect(p, 0, 0, n - 1, n - 1, NAV_EDGE, NAV_DOWN if pressed else NAV_FACE)
    for x, y in ((0, 0), (n - 1, 0), (0, n - 1), (n - 1, n - 1)):
        p[y][x] = BAND
    shift = 1 if pressed else 0
    left = glyph in ("first", "previous")
    for i in range(5):  # a triangle 5 wide, 9 high
        for y in range(4 + i, 14 - i):
            x = (11 - i if left else 6 + i) + shift  # the tip points the way
            p[y + shift][x] = NAV_ARROW
    if glyph in ("first", "last"):
        x = (4 if glyph == "first" else 13) + shift
        for y in range(4, 13):
            p[y + shift][x] = NAV_ARROW
    return p


def zoom_icon():
    n = 22
    p = [[BAND] * n for _ in range(n)]
    ellipse(p, 3, 3, 14, 14, NAV_ARROW, (255, 255, 255))
    for i in range(6):
        for t in range(2):
            p[13 + i][13 + i + t] = NAV_ARROW
    return p


def background():
    """A 16 x 26 strip that tiles the bar: light at the top, the band colour below."""
    rows = []
    for y in range(26):
        k = max(0, 12 - y) * 5
        c = tuple(min(255, v + k) for v in BAND)
        rows.append([c] * 16)
    return rows


def tab_icon():
    """14 x 14, magenta where the tab shows through: a page with lines."""
    magenta = (255, 0, 255)
    p = [[magenta] * 14 for _ in range(14)]
    rect(p, 2, 1, 11, 12, NAV_EDGE, (255, 255, 255))
    for y in (4, 6, 8, 10):
        line(p, 4, y, 9, y, NAV_ARROW)
    return p


def printer():
    """32 x 32: a printer with a sheet coming out, on the dialog's blue."""
    blue = (135, 189, 254)
    p = [[blue] * 32 for _ in range(32)]
    rect(p, 8, 2, 23, 12, (80, 80, 80), (255, 255, 255))
    rect(p, 3, 11, 28, 22, (50, 50, 50), (170, 170, 170))
    rect(p, 8, 19, 23, 30, (80, 80, 80), (255, 255, 255))
    for y in (22, 25, 28):
        line(p, 10, y, 21, y, NAV_ARROW)
    p[14][25] = (0, 200, 0)
    return p


out = sys.argv[1]
os.makedirs(out, exist_ok=True)
buttons = [button(k) for k in KINDS]
strip = [sum((b[y] for b in buttons), []) for y in range(H)]
write_bmp(os.path.join(out, "toolbar.bmp"), strip)
write_cur(os.path.join(out, "pen.cur"), PEN, (1, 13))
write_cur(os.path.join(out, "eraser.cur"), ERASER, (1, 7))
for name, glyph in (("first", "first"), ("previous", "previous"), ("next", "next"), ("last", "last")):
    write_bmp(os.path.join(out, "nav_%s.bmp" % name), nav_button(glyph, False))
    write_bmp(os.path.join(out, "nav_%s_down.bmp" % name), nav_button(glyph, True))
write_bmp(os.path.join(out, "nav_zoom.bmp"), zoom_icon())
write_bmp(os.path.join(out, "nav_background.bmp"), background())
write_bmp(os.path.join(out, "tab_icon.bmp"), tab_icon())
write_bmp(os.path.join(out, "printer.bmp"), printer())
