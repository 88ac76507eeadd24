#!/usr/bin/env python3
"""Draws the client's pictures: the program icon (ICO), the chat buttons'
skins and the member list's pictures (BMP) and the forty emoticons faces/00.gif to faces/39.gif.

    make_pictures.py OUTDIR

Standard library only. Each face is a 24 x 24 two-frame animated GIF (the
second frame blinks), a yellow face on white with a ring whose colour and a
mouth whose shape tell the faces apart. The GIF writer below is a plain
encoder: a 16-colour global palette and LZW codes of fixed width, with a
clear code often enough that the code width never grows.
"""
import math
import os
import struct
import sys

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
YELLOW = (255, 204, 0)
RINGS = [(220, 40, 40), (40, 160, 40), (40, 80, 220), (200, 100, 0), (150, 40, 180),
         (0, 150, 160), (120, 120, 120), (200, 0, 120), (90, 60, 20), (0, 0, 0)]
PALETTE = [WHITE, BLACK, YELLOW] + RINGS + [(255, 128, 128), (128, 0, 0), (0, 0, 128)]
PALETTE = PALETTE[:16]


def bmp_bytes(pixels):
    h = len(pixels)
    w = len(pixels[0])
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for (r, g, b) in pixels[y]:
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def ico_bytes(pixels):
    size = len(pixels)
    xor = bytearray()
    for y in range(size - 1, -1, -1):
        for (r, g, b) in pixels[y]:
            xor += bytes((b, g, r, 255))
    mask = b"\0" * (((size + 31) // 32) * 4 * size)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + bytes(xor) + mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    return header + entry + image


def cur_bytes(pixels, hotspot):
    """A 32-bit cursor; None pixels are transparent."""
    size = len(pixels)
    xor = bytearray()
    mask = bytearray()
    row_bytes = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):
        bits = bytearray(row_bytes)
        for x, p in enumerate(pixels[y]):
            if p is None:
                xor += bytes((0, 0, 0, 0))
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                r, g, b = p
                xor += bytes((b, g, r, 255))
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + bytes(xor) + bytes(mask)
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return header + entry + image


def canvas(w, h, colour):
    return [[colour] * w for _ in range(h)]


def button(w, h, top, bottom, mark):
    img = canvas(w, h, top)
    for y in range(h):
        t = y / max(1, h - 1)
        c = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
        img[y] = [c] * w
    for x in range(w):
        img[0][x] = img[h - 1][x] = (60, 80, 140)
    for y in range(h):
        img[y][0] = img[y][w - 1] = (60, 80, 140)
    if mark == "A":
        for y in range(4, h - 4):
            d = (y - 4) * (w // 2 - 5) // max(1, h - 9)
            img[y][w // 2 - d] = img[y][w // 2 + d] = BLACK
        for x in range(w // 2 - 3, w // 2 + 4):
            img[h // 2 + 2][x] = BLACK
    elif mark == "F":
        cx, cy, r = w // 2, h // 2, min(w, h) // 2 - 3
        for y in range(h):
            for x in range(w):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    img[y][x] = YELLOW
    return img


def face_frame(n, blink):
    img = [[0] * 24 for _ in range(24)]
    ring = 3 + n % 10
    cx = cy = 11.5
    for y in range(24):
        for x in range(24):
            d = math.hypot(x - cx, y - cy)
            if d <= 10.5:
                img[y][x] = 2 if d < 9.2 else ring
    # eyes
    for ex in (8, 15):
        if blink:
            img[9][ex - 1] = img[9][ex] = img[9][ex + 1] = 1
        else:
            for y in (8, 9, 10):
                img[y][ex] = 1
    # mouth: one of four shapes, by the face's row in the picker
    kind = n // 10
    for x in range(7, 17):
        t = (x - 11.5) / 5.0
        if kind == 0:
            y = int(round(15 + 2.5 * (1 - t * t)))
        elif kind == 1:
            y = int(round(17 - 2.5 * (1 - t * t)))
        elif kind == 2:
            y = 16
        else:
            y = 15 + (x % 2)
        img[y][x] = 1
    return img


def lzw(indices, min_size=4):
    clear = 1 << min_size
    end = clear + 1
    width = min_size + 1
    codes = []
    for i, v in enumerate(indices):
        if i % 12 == 0:
            codes.append(clear)
        codes.append(v)
    codes.append(end)
    out = bytearray()
    acc = 0
    bits = 0
    for c in codes:
        acc |= c << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    blocks = bytearray([min_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks.append(len(chunk))
        blocks += chunk
    blocks.append(0)
    return bytes(blocks)


def gif_bytes(frames, delay_cs=60):
    w = len(frames[0][0])
    h = len(frames[0])
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", w, h, 0xF3, 0, 0)  # global table of 16 colours
    for c in PALETTE:
        data += bytes(c)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for frame in frames:
        data += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 0x04, delay_cs, 0, 0)
        data += struct.pack("<BHHHHB", 0x2C, 0, 0, w, h, 0)
        data += lzw([v for row in frame for v in row])
    data += b"\x3B"
    return bytes(data)


def icon():
    img = canvas(32, 32, (108, 136, 211))
    for y in range(32):
        for x in range(32):
            if 6 <= x <= 25 and 9 <= y <= 22:
                img[y][x] = (186, 211, 252)
            if 8 <= x <= 23 and 11 <= y <= 20:
                img[y][x] = (40, 60, 120)
    return img


MAGENTA = (255, 0, 255)

# The member list's pictures (20 x 20 on the magenta mask colour): a
# person (grey for a member, gold for the chairman), a data mark (green when
# held, grey when not), a speaking mark (grey silent, red speaking) and a
# camera (grey closed, blue open).
MEMBER_PICTURES = [
    ("member.bmp", "person", (120, 120, 120)),
    ("chairman.bmp", "person", (230, 170, 0)),
    ("data_on.bmp", "square", (0, 160, 60)),
    ("data_off.bmp", "square", (150, 150, 150)),
    ("speak_off.bmp", "disc", (150, 150, 150)),
    ("speak_on.bmp", "disc", (220, 30, 30)),
    ("video_off.bmp", "camera", (150, 150, 150)),
    ("video_on.bmp", "camera", (30, 90, 220)),
]


def member_picture(shape, colour):
    img = canvas(20, 20, MAGENTA)
    for y in range(20):
        for x in range(20):
            inside = False
            if shape == "person":
                inside = (x - 10) ** 2 + (y - 6) ** 2 <= 16 or (y >= 12 and abs(x - 10) <= 6 and y <= 18)
            elif shape == "square":
                inside = 4 <= x <= 15 and 4 <= y <= 15
            elif shape == "disc":
                inside = (x - 10) ** 2 + (y - 10) ** 2 <= 36
            elif shape == "camera":
                inside = (3 <= x <= 13 and 6 <= y <= 14) or (14 <= x <= 17 and 8 <= y <= 12)
            if inside:
                img[y][x] = colour
    return img


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "faces"), exist_ok=True)

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    write("conference.ico", ico_bytes(icon()))
    light, dark = (150, 230, 255), (108, 136, 211)
    write("font_normal.bmp", bmp_bytes(button(20, 20, light, dark, "A")))
    write("font_down.bmp", bmp_bytes(button(20, 20, dark, light, "A")))
    write("face_normal.bmp", bmp_bytes(button(20, 20, light, dark, "F")))
    write("face_down.bmp", bmp_bytes(button(20, 20, dark, light, "F")))
    write("send_normal.bmp", bmp_bytes(button(60, 22, light, dark, "")))
    write("send_down.bmp", bmp_bytes(button(60, 22, dark, light, "")))
    for name, shape, colour in MEMBER_PICTURES:
        write(name, bmp_bytes(member_picture(shape, colour)))
    for n in range(40):
        write(os.path.join("faces", "%02d.gif" % n), gif_bytes([face_frame(n, False), face_frame(n, True)]))


if __name__ == "__main__":
    main()
