"""Draws the test program's icon: 16 x 16 pixels of one opaque colour, so
that a test finds it in a window's caption pixel for pixel."""
import struct
import sys

# The colour, as red, green, blue; the tests look for exactly this.
RED, GREEN, BLUE = 20, 200, 60
SIZE = 16

pixels = bytes([BLUE, GREEN, RED, 255]) * (SIZE * SIZE)
mask = bytes(4 * SIZE)  # rows of 32 bits, all shown
header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
image = header + pixels + mask
directory = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, 1, 32, len(image), 22)
with open(sys.argv[1], 'wb') as out:
    out.write(directory + image)
