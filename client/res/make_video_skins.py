#!/usr/bin/env python3
"""Draws the video windows' pictures:

    make_video_skins.py OUTDIR

  skin/title.bmp       32 x 24, the caption strip, stretched across: row y
                       is RGB(150 - 3y, 230 - 3y, 255 - 3y)
  skin/blank2.bmp      64 x 48, a free window: body RGB(58, 74, 110) with a
                       camera mark RGB(120, 140, 180) in the middle (the
                       outer 8 pixels all round are body)
  skin/loading.bmp     64 x 48, a member whose video has not come yet: body
                       RGB(24, 32, 48) with three dots RGB(90, 150, 220) on
                       the middle rows (the outer 8 pixels all round are body)
  (the three are files beside the program, read when a window is made)
  video_close.bmp      bitmap 208   20 x 20 remote strip button: border
  video_close_down.bmp bitmap 209   RGB(60, 80, 140), body RGB(176, 200, 240)
                                    (down RGB(240, 246, 255)), a red
                                    RGB(200, 40, 40) cross from (5, 5) to
                                    (14, 14) and (14, 5) to (5, 14)
  local_running.bmp    bitmap 304   20 x 20 own video running: the same
                                    border and body, two pause bars of
                                    RGB(46, 64, 94) at x 6-8 and 11-13,
                                    rows 5-14
  local_paused.bmp     bitmap 303   20 x 20 own video paused: a green
                                    RGB(0, 150, 70) triangle pointing right,
                                    base x 6 rows 4-16, tip (14, 10)
  video_drag.cur       cursor 180   32 x 32 drag cursor, hot spot (16, 16):
                                    a black four-way arrow outlined in white

Standard library only; the BMP and cursor writers are those of make_pictures.py. The
window tests check these colours at these places.
"""
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_pictures import bmp_bytes, canvas, cur_bytes  # noqa: E402

BORDER = (60, 80, 140)
BODY = (176, 200, 240)
BODY_DOWN = (240, 246, 255)
MARK = (46, 64, 94)
RED = (200, 40, 40)
GREEN = (0, 150, 70)


def title():
    return [[(150 - 3 * y, 230 - 3 * y, 255 - 3 * y)] * 32 for y in range(24)]


def blank():
    img = canvas(64, 48, (58, 74, 110))
    mark = (120, 140, 180)
    for y in range(18, 31):
        for x in range(22, 38):
            img[y][x] = mark
    for y in range(21, 28):
        for x in range(38, 43):
            if abs(y - 24) <= x - 38:
                img[y][x] = mark
    return img


def loading():
    img = canvas(64, 48, (24, 32, 48))
    for cx in (22, 32, 42):
        for y in range(22, 27):
            for x in range(cx - 2, cx + 3):
                img[y][x] = (90, 150, 220)
    return img


def framed(body):
    img = canvas(20, 20, body)
    for i in range(20):
        img[0][i] = img[19][i] = img[i][0] = img[i][19] = BORDER
    return img


def close_button(body):
    img = framed(body)
    for i in range(5, 15):
        for d in (0, 1):
            if i + d <= 14:
                img[i][i + d] = img[i][19 - i - d] = RED
    return img


def running():
    img = framed(BODY)
    for y in range(5, 15):
        for x in list(range(6, 9)) + list(range(11, 14)):
            img[y][x] = MARK
    return img


def paused():
    img = framed(BODY)
    for y in range(4, 17):
        for x in range(6, 15):
            if (x - 6) * 6 <= (6 - abs(y - 10)) * 8:
                img[y][x] = GREEN
    return img


def drag_cursor():
    size = 32
    black = set()
    for i in range(4, 28):
        for w in (-1, 0):
            black.add((16 + w, i))
            black.add((i, 16 + w))
    for d in range(5):
        for w in range(-d, d):
            black.add((16 + w, 4 + d))
            black.add((16 + w, 27 - d))
            black.add((4 + d, 16 + w))
            black.add((27 - d, 16 + w))
    white = set()
    for (x, y) in black:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if (x + dx, y + dy) not in black:
                    white.add((x + dx, y + dy))
    pixels = [[None] * size for _ in range(size)]
    for (x, y) in white:
        pixels[y][x] = (255, 255, 255)
    for (x, y) in black:
        pixels[y][x] = (0, 0, 0)
    return pixels, (16, 16)


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "skin"), exist_ok=True)
    pictures = {
        os.path.join("skin", "title.bmp"): bmp_bytes(title()),
        os.path.join("skin", "blank2.bmp"): bmp_bytes(blank()),
        os.path.join("skin", "loading.bmp"): bmp_bytes(loading()),
        "video_close.bmp": bmp_bytes(close_button(BODY)),
        "video_close_down.bmp": bmp_bytes(close_button(BODY_DOWN)),
        "local_running.bmp": bmp_bytes(running()),
        "local_paused.bmp": bmp_bytes(paused()),
        "video_drag.cur": cur_bytes(*drag_cursor()),
    }
    for name, data in pictures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
