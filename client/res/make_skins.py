#!/usr/bin/env python3
"""Draws the skins of the client's frame (BMP and ICO, into the resources):

    make_skins.py OUTDIR

  bar.bmp            bitmap 129   260 x 29, the side bars' background tile (the
                                  bars tile it down their left edge) and the
                                  member list header's item background;
                                  row y is RGB(140 - 2y, 170 - 2y, 230 - 2y)
  sort_down.bmp      bitmap 131   the header's descending mark: the bar tile's
  sort_up.bmp        bitmap 132   first row with a white triangle
  title.bmp          bitmap 183   32 x 27, the title bar's background, tiled
                                  across; row y is RGB(70 - 2y, 110 - 2y,
                                  190 - 3y), its first column 8 lighter in
                                  each component (a sheen every 32 pixels)
  title_min.bmp      bitmap 184   20 x 21 minimise button, body RGB(40, 70, 140)
  title_min_hot.bmp  bitmap 185   the same under the cursor, body RGB(80, 120, 200)
  title_close.bmp    bitmap 186   20 x 21 close button, body RGB(40, 70, 140)
  title_close_hot.bmp bitmap 187  the same under the cursor, body RGB(200, 50, 40)
  tab_<name>_<state>.bmp          90 x 30 data tab buttons, see TABS: a 1-pixel
                                  border RGB(60, 80, 140), the body in the
                                  state's colour (normal RGB(176, 200, 240),
                                  over RGB(206, 224, 250), down RGB(240, 246,
                                  255)) and the tab's own 10 x 10 mark at (5, 10)
  full_<set>_<state>.bmp          28 x 26 full-screen button, the same border
                                  and bodies; "enter" (253/254/255) has corner
                                  marks pointing out (pixel (3, 3) is the mark
                                  colour RGB(46, 64, 94)), "leave" (250/251/252)
                                  corner marks pointing in (pixel (3, 3) body)
  panel_<name>_<state>.bmp        100 x 23 control panel buttons, see PANEL:
                                  the same border, the body normal RGB(176,
                                  200, 240) or hot RGB(206, 224, 250) (down
                                  and under the cursor), and the button's own
                                  stripe on rows 19 and 20 from x 3 to 96
  panel_header.bmp   bitmap 272   200 x 25, the member list's header: row y
                                  RGB(150 - 3y, 230 - 3y, 255 - 3y)
  panel_filter.bmp   bitmap 294   20 x 20, the filter's mark: white, a ring
                                  of the mark colour around (8, 8) (pixel
                                  (8, 3) is on it) and its handle to (16, 16)
  meter_<set>_<n>.bmp             20 x 20 level meters, see METERS: body
                                  RGB(186, 211, 252), the device's mark in
                                  the mark colour (microphone: pixel (4, 4);
                                  speaker: pixel (2, 8)), three bars (x 10-11,
                                  13-14, 16-17, bottom row 17, all reaching
                                  row 14) lit RGB(0, 170, 60) or unlit
                                  RGB(150, 160, 180); the muted pictures have
                                  no lit bar and a red RGB(200, 40, 40)
                                  cross (pixel (2, 2) is on it)
  status_network.bmp bitmap 226   20 x 20, the status band's network button:
                                  body RGB(186, 211, 252), bars of the mark
                                  colour from x 4 (pixel (5, 15) is on one)
  menu.ico           icon 275     24 x 24, the menu bar's picture
  hand.cur           cursor 167   32 x 32, the member list's and the
                                  collapsing bars' hand: a pointing hand,
                                  white inside a black outline, the rest
                                  transparent; hot spot (12, 2), the tip of
                                  the finger (pixel (12, 2) black, (12, 5)
                                  white, (0, 0) transparent)
  skin/HSplitter.bmp               32 x 10, the chat's collapsing bar, tiled
                                  across: body RGB(170, 205, 245), its first
                                  column RGB(120, 160, 220) (a notch every 32
                                  pixels)
  skin/VSplitter.bmp               8 x 32, the side columns' collapsing bars,
                                  tiled down: the same body, its first row the
                                  notch colour
  (the two splitter pictures are files beside the program, not resources)

Standard library only; the BMP, ICO and cursor writers are those of
make_pictures.py.
The window tests check these colours at these places.
"""
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_pictures import bmp_bytes, canvas, cur_bytes, ico_bytes  # noqa: E402

WHITE = (255, 255, 255)
BORDER = (60, 80, 140)
MARK = (46, 64, 94)
BODIES = {"normal": (176, 200, 240), "over": (206, 224, 250), "down": (240, 246, 255)}

# Data tabs, in the order of the tab buttons (1074, 1079 to 1083), with their
# marks' colours.
TABS = [
    ("whiteboard", (0, 150, 70)),
    ("browsing", (30, 110, 220)),
    ("desktop", (230, 140, 0)),
    ("files", (150, 90, 40)),
    ("vote", (180, 40, 160)),
    ("media", (200, 40, 40)),
]


def bar_tile():
    return [[(140 - 2 * y, 170 - 2 * y, 230 - 2 * y)] * 260 for y in range(29)]


def sort_mark(up):
    img = [[(140, 170, 230)] * 16 for _ in range(16)]
    for row in range(6):
        y = 5 + row if up else 10 - row
        for x in range(8 - row, 8 + row + 1):
            img[y][x] = WHITE
    return img


def title_tile():
    img = []
    for y in range(27):
        base = (70 - 2 * y, 110 - 2 * y, 190 - 3 * y)
        sheen = tuple(c + 8 for c in base)
        img.append([sheen] + [base] * 31)
    return img


def framed(w, h, body):
    img = canvas(w, h, body)
    for x in range(w):
        img[0][x] = img[h - 1][x] = BORDER
    for y in range(h):
        img[y][0] = img[y][w - 1] = BORDER
    return img


def title_button(body, glyph):
    img = framed(20, 21, body)
    if glyph == "min":
        for y in (14, 15):
            for x in range(5, 15):
                img[y][x] = WHITE
    else:
        for i in range(9):
            for d in (0, 1):
                img[6 + i][5 + i + d] = WHITE
                img[6 + i][14 - i - d] = WHITE
    return img


def tab(state, mark):
    img = framed(90, 30, BODIES[state])
    # a lighter line under the top edge, the tab's own mark at the left
    for x in range(1, 89):
        img[1][x] = tuple(min(255, c + 20) for c in BODIES[state])
    for y in range(10, 20):
        for x in range(5, 15):
            img[y][x] = mark
    return img


def full_screen(state, outward):
    img = framed(28, 26, BODIES[state])
    # four L-shaped corner marks, 6 pixels long
    corners = [(3, 3, 1, 1), (24, 3, -1, 1), (3, 22, 1, -1), (24, 22, -1, -1)]
    for cx, cy, dx, dy in corners:
        if not outward:  # the same marks pulled in towards the centre
            cx, cy = cx + 6 * dx, cy + 5 * dy
        for i in range(6):
            img[cy][cx + i * dx] = MARK
            img[cy + i * dy][cx] = MARK
    return img


SPLITTER_BODY = (170, 205, 245)
SPLITTER_NOTCH = (120, 160, 220)


def splitter(horizontal):
    if horizontal:
        return [[SPLITTER_NOTCH] + [SPLITTER_BODY] * 31 for _ in range(10)]
    return [[SPLITTER_NOTCH] * 8] + [[SPLITTER_BODY] * 8 for _ in range(31)]


# Control panel buttons: name, (normal, hot) bitmaps, the stripe colour.
PANEL = [
    ("speak", (262, 263), (0, 150, 70)),
    ("data", (308, 307), (30, 110, 220)),
    ("record", (260, 261), (200, 40, 40)),
    ("layout", (268, 269), (230, 140, 0)),
    ("video", (266, 267), (150, 90, 40)),
    ("audio", (270, 259), (180, 40, 160)),
]


def panel_button(body, stripe):
    img = framed(100, 23, body)
    for y in (19, 20):
        for x in range(3, 97):
            img[y][x] = stripe
    return img


def panel_header():
    return [[(150 - 3 * y, 230 - 3 * y, 255 - 3 * y)] * 200 for y in range(25)]


def filter_mark():
    img = canvas(20, 20, WHITE)
    for y in range(20):
        for x in range(20):
            d = (x - 8) ** 2 + (y - 8) ** 2
            if 16 <= d <= 30:
                img[y][x] = MARK
    for i in range(12, 17):
        img[i][i] = img[i][i - 1] = MARK
    return img


METER_BODY = (186, 211, 252)
LIT = (0, 170, 60)
UNLIT = (150, 160, 180)
MUTED = (200, 40, 40)

# Level meters: the set, then (bitmap, bars lit) per picture, the muted
# picture last (bars -1).
METERS = {
    "mic": [(205, 0), (206, 1), (220, 2), (221, 3), (224, -1)],
    "speaker": [(203, 0), (204, 1), (222, 2), (223, 3), (225, -1)],
}


def meter(device, lit):
    img = canvas(20, 20, METER_BODY)
    if device == "mic":  # a capsule on a stand
        for y in range(3, 12):
            for x in range(3, 7):
                img[y][x] = MARK
        for x in range(2, 8):
            img[14][x] = MARK
        img[12][4] = img[13][4] = MARK
    else:  # a box and its cone
        for y in range(7, 13):
            for x in range(2, 5):
                img[y][x] = MARK
        for x in range(5, 8):
            for y in range(7 - (x - 4), 13 + (x - 4)):
                img[y][x] = MARK
    for i, x in enumerate((10, 13, 16)):
        top = 12 - 3 * i
        for y in range(top, 18):
            img[y][x] = img[y][x + 1] = LIT if i < lit else UNLIT
    if lit < 0:
        for i in range(2, 18):
            for d in (0, 1):
                img[i][min(19, i + d)] = MUTED
                img[i][max(0, 19 - i - d)] = MUTED
    return img


def network_mark():
    img = canvas(20, 20, METER_BODY)
    for i, x in enumerate((4, 8, 12)):
        for y in range(12 - 4 * i, 17):
            img[y][x] = img[y][x + 1] = MARK
    return img


def menu_icon():
    img = canvas(24, 24, (186, 211, 252))
    for y in range(4, 18):
        for x in range(2, 22):
            img[y][x] = (46, 64, 94) if y in (4, 17) or x in (2, 21) else (108, 136, 211)
    for y in range(18, 21):
        for x in range(10, 14):
            img[y][x] = (46, 64, 94)
    for x in range(6, 18):
        img[21][x] = (46, 64, 94)
    return img

# The hand, outline only: what the outline closes in is white, the rest
# transparent.
HAND = [
    "......XX..........",
    ".....X..X.........",
    ".....X..X.........",
    ".....X..X.........",
    ".....X..X.........",
    ".....X..XXX.......",
    ".....X..X..XXX....",
    ".....X..X..X..XX..",
    ".XX..X..X..X..X.X.",
    "X..X.X........X..X",
    "X...XX...........X",
    ".X...............X",
    "..X..............X",
    "..X.............X.",
    "...X............X.",
    "...X...........X..",
    "....X..........X..",
    "....X..........X..",
    "....XXXXXXXXXXXX..",
]
HAND_AT = (6, 2)


def hand_cursor():
    size = 32
    h, w = len(HAND), len(HAND[0])
    # Outside: every blank reached from the edge without crossing the outline.
    outside = set()
    todo = [(x, y) for y in range(h) for x in range(w) if (x in (0, w - 1) or y in (0, h - 1)) and HAND[y][x] == "."]
    while todo:
        x, y = todo.pop()
        if (x, y) in outside or not (0 <= x < w and 0 <= y < h) or HAND[y][x] != ".":
            continue
        outside.add((x, y))
        todo += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
    pixels = [[None] * size for _ in range(size)]
    for y in range(h):
        for x in range(w):
            if HAND[y][x] == "X":
                pixels[HAND_AT[1] + y][HAND_AT[0] + x] = (0, 0, 0)
            elif (x, y) not in outside:
                pixels[HAND_AT[1] + y][HAND_AT[0] + x] = WHITE
    return pixels, (HAND_AT[0] + 6, HAND_AT[1])


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "skin"), exist_ok=True)

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    write("bar.bmp", bmp_bytes(bar_tile()))
    write("sort_down.bmp", bmp_bytes(sort_mark(False)))
    write("sort_up.bmp", bmp_bytes(sort_mark(True)))
    write("title.bmp", bmp_bytes(title_tile()))
    write("title_min.bmp", bmp_bytes(title_button((40, 70, 140), "min")))
    write("title_min_hot.bmp", bmp_bytes(title_button((80, 120, 200), "min")))
    write("title_close.bmp", bmp_bytes(title_button((40, 70, 140), "close")))
    write("title_close_hot.bmp", bmp_bytes(title_button((200, 50, 40), "close")))
    for name, mark in TABS:
        for state in BODIES:
            write("tab_%s_%s.bmp" % (name, state), bmp_bytes(tab(state, mark)))
    for set_name, outward in (("enter", True), ("leave", False)):
        for state in BODIES:
            write("full_%s_%s.bmp" % (set_name, state), bmp_bytes(full_screen(state, outward)))
    for name, _ids, stripe in PANEL:
        write("panel_%s_normal.bmp" % name, bmp_bytes(panel_button(BODIES["normal"], stripe)))
        write("panel_%s_hot.bmp" % name, bmp_bytes(panel_button(BODIES["over"], stripe)))
    write("panel_header.bmp", bmp_bytes(panel_header()))
    write("panel_filter.bmp", bmp_bytes(filter_mark()))
    for device, pictures in METERS.items():
        for _id, lit in pictures:
            suffix = "muted" if lit < 0 else str(lit)
            write("meter_%s_%s.bmp" % (device, suffix), bmp_bytes(meter(device, lit)))
    write("status_network.bmp", bmp_bytes(network_mark()))
    write("menu.ico", ico_bytes(menu_icon()))
    write("hand.cur", cur_bytes(*hand_cursor()))
    write(os.path.join("skin", "HSplitter.bmp"), bmp_bytes(splitter(True)))
    write(os.path.join("skin", "VSplitter.bmp"), bmp_bytes(splitter(False)))


if __name__ == "__main__":
    main()
