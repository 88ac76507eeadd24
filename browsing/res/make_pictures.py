"""Writes the tool bar's bitmap: twelve 21 x 15 pictures in a row (open,
save as, back, forward, stop, refresh, home, search, favourites, history,
font, address), drawn as simple glyphs on the button face colour."""
import struct
import sys

W, H, N = 21, 15, 12
FACE = (192, 192, 192)
INK = (40, 70, 140)
RED = (190, 40, 40)
GREEN = (30, 130, 50)
GOLD = (200, 150, 20)

pixels = [[FACE] * (W * N) for _ in range(H)]


def put(i, x, y, colour):
    if 0 <= x < W and 0 <= y < H:
        pixels[y][i * W + x] = colour


def glyph(i, colour, rows):
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c == '#':
                put(i, x + 3, y + 1, colour)


ARROW_LEFT = ["      #      ", "     ##      ", "    ###      ", "   ##########", "  ###########",
              " ############", "  ###########", "   ##########", "    ###      ", "     ##      ", "      #      "]
BOX = ["#############", "#           #", "#  #######  #", "#           #", "#  #######  #", "#           #",
       "#  #######  #", "#           #", "#############"]
CROSS = ["##         ##", " ##       ## ", "  ##     ##  ", "   ##   ##   ", "    ## ##    ", "     ###     ",
         "    ## ##    ", "   ##   ##   ", "  ##     ##  ", " ##       ## ", "##         ##"]
RING = ["    #####    ", "  ##     ##  ", " #         # ", "#           #", "#           #", "#           #",
        "#          ###", " #          # ", "  ##     ##  ", "    #####    "]
HOUSE = ["      #      ", "     ###     ", "    #####    ", "   #######   ", "  #########  ", " ########### ",
         "  #########  ", "  ###   ###  ", "  ###   ###  ", "  ###   ###  ", "  #########  "]
STAR = ["      #      ", "     ###     ", "     ###     ", "#############", " ########### ", "  #########  ",
        "   #######   ", "  ####2####  ", "  ###   ###  ", " ##       ## "]
LENS = ["   #####     ", "  #     #    ", " #       #   ", " #       #   ", " #       #   ", "  #     #    ",
        "   ######    ", "        ##   ", "         ##  ", "          ## "]
LETTER = ["     ###     ", "    ## ##    ", "   ##   ##   ", "   ##   ##   ", "  #########  ", "  ##     ##  ",
          " ##       ## ", " ##       ## ", "###       ###"]

glyph(0, INK, BOX)
glyph(1, INK, BOX)
glyph(2, GREEN, ARROW_LEFT)
glyph(3, GREEN, [r[::-1] for r in ARROW_LEFT])
glyph(4, RED, CROSS)
glyph(5, GREEN, RING)
glyph(6, INK, HOUSE)
glyph(7, INK, LENS)
glyph(8, GOLD, STAR)
glyph(9, INK, RING)
glyph(10, INK, LETTER)
glyph(11, INK, BOX)

width = W * N
stride = (width * 3 + 3) & ~3
data = bytearray()
for y in range(H - 1, -1, -1):
    row = bytearray()
    for (r, g, b) in pixels[y]:
        row += bytes((b, g, r))
    row += b"\0" * (stride - len(row))
    data += row
header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, width, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
with open(sys.argv[1], "wb") as f:
    f.write(header + info + data)
