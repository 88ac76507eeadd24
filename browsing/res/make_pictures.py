"""Writes the tool bar's bitmap: twelve 21 x 15 pictures in a row (open,
save as, back, forward, stop, refresh, home, search, favourites, history,
font, address), drawn as simple glyphs on the button face colour; and the
tab strip's two: its tabs' 14 x 14 page picture, and its buttons' 16 x 16
pictures (scroll left, scroll right, menu, close), on magenta, the colour
left out when they are drawn.
    make_pictures.py TOOLBAR.bmp TABIMAGES.bmp TABBUTTONS.bmp"""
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



def write_bmp(path, rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for (r, g, b) in rows[y]:
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def strip_pictures(size, glyphs):
    """Pictures of size x size in a row, each glyph centred, on magenta."""
    rows = [[MASK] * (size * len(glyphs)) for _ in range(size)]
    for i, (colour, glyph_rows) in enumerate(glyphs):
        top = (size - len(glyph_rows)) // 2
        for y, row in enumerate(glyph_rows):
            left = (size - len(row)) // 2
            for x, c in enumerate(row):
                if c == '#':
                    rows[top + y][i * size + left + x] = colour
    return rows


MASK = (255, 0, 255)
# The strip's lists hold 16 colours: colours of that palette keep their look.
NAVY = (0, 0, 128)
MAROON = (128, 0, 0)
PAGE = ["#######   ", "#     ##  ", "#     # # ", "#     ####", "#  ###   #", "#        #", "#  ####  #",
        "#        #", "#  ####  #", "#        #", "##########"]
SMALL_LEFT = ["    #", "   ##", "  ###", " ####", "#####", " ####", "  ###", "   ##", "    #"]
SMALL_DOWN = ["#########", " ####### ", "  #####  ", "   ###   ", "    #    "]
SMALL_CROSS = ["##     ##", " ##   ## ", "  ## ##  ", "   ###   ", "  ## ##  ", " ##   ## ", "##     ##"]

write_bmp(sys.argv[1], pixels)
if len(sys.argv) > 3:
    write_bmp(sys.argv[2], strip_pictures(14, [(NAVY, PAGE)]))
    write_bmp(sys.argv[3], strip_pictures(16, [(NAVY, SMALL_LEFT), (NAVY, [r[::-1] for r in SMALL_LEFT]),
                                               (NAVY, SMALL_DOWN), (MAROON, SMALL_CROSS)]))
