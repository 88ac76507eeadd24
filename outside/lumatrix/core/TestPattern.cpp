/*
 * Paints the test pattern into a picture of 4 bytes per pixel as three horizontal bands: code
 * cells at the top, colour bars below them, then a tinted field crossed by a white square. The
 * bars and the square move with the counter. Fill does all the writing and clips each rectangle to
 * the picture.
 */
#include "TestPattern.h"

#include <algorithm>

namespace lumatrix {

namespace {

void Fill(uint8_t* picture, int width, int height, int x0, int y0, int x1, int y1, uint8_t b,
          uint8_t g, uint8_t r)
{
  // Clipping lets callers pass rectangles that run past the edges. An empty or inverted rectangle
  // writes nothing.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width);
  y1 = std::min(y1, height);
  for (int y = y0; y < y1; ++y) {
    uint8_t* p = picture + (size_t(y) * width + x0) * 4;
    for (int x = x0; x < x1; ++x, p += 4) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
      p[3] = 0;
    }
  }
}

}  // namespace

void DrawTestPattern(uint8_t* picture, int width, int height, uint8_t tag, uint32_t counter,
                     int variant, int camera)
{
  if (picture == nullptr || width <= 0 || height <= 0)
    return;
  // Example: tag 0x3C with counter 0x12345 gives 0x3C2345, because counter bits above 15 are
  // dropped.
  const uint32_t code = (uint32_t(tag) << 16) | (counter & 0xFFFF);  // 24 bits
  // Integer division: at height 144 a row is 18 pixels, so the code band ends at 36.
  const int rowHeight = height / kCodeRowDivisor;
  for (int row = 0; row < kCodeRows; ++row) {
    for (int column = 0; column < kCodeColumns; ++column) {
      // Cell (row 0, column 0) carries bit 23 and cell (row 1, column 11) carries bit 0.
      const int bit = 23 - (row * kCodeColumns + column);
      const uint8_t v = ((code >> bit) & 1) ? 255 : 0;
      // Edges computed as column * width / 12 make the cells cover the whole width even when it is
      // not a multiple of 12.
      Fill(picture, width, height, column * width / kCodeColumns, row * rowHeight,
           (column + 1) * width / kCodeColumns, (row + 1) * rowHeight, v, v, v);
    }
  }
  const int bandEnd = kCodeRows * rowHeight;

  // Colour bars sliding to the right, two pixels a frame.
  static const uint8_t kBars[8][3] = { { 255, 255, 255 }, { 0, 255, 255 }, { 255, 255, 0 },
                                       { 0, 255, 0 },     { 255, 0, 255 }, { 0, 0, 255 },
                                       { 255, 0, 0 },     { 40, 40, 40 } };
  const int barsEnd = bandEnd + (height - bandEnd) / 2;
  const int barWidth = std::max(1, width / 8);
  // Example: width 176 and counter 100 give a shift of 200 % 176 = 24.
  const int shift = int((counter * 2) % uint32_t(width));
  for (int y = bandEnd; y < barsEnd; ++y) {
    uint8_t* p = picture + size_t(y) * width * 4;
    for (int x = 0; x < width; ++x, p += 4) {
      // x + width - shift stays positive because shift is below width. The final % 8 keeps
      // leftover columns on the eight bars.
      const uint8_t* c = kBars[((x + width - shift) % width) / barWidth % 8];
      p[0] = c[0];
      p[1] = c[1];
      p[2] = variant ? uint8_t(c[2] / 2) : c[2];
      p[3] = 0;
    }
  }

  // A square crossing a grey field, four pixels a frame.
  const uint8_t grey = variant ? 96 : 128;
  // With grey 128, camera 2 gets blue 192 and red 64; any other camera gets blue 128 and red 144.
  if (camera == 2)
    Fill(picture, width, height, 0, barsEnd, width, height, uint8_t(grey + kSecondCameraBlue), grey,
         uint8_t(grey - kSecondCameraBlue));
  else
    Fill(picture, width, height, 0, barsEnd, width, height, grey, grey, uint8_t(grey + 16));
  // With the max calls, side is at least 4 and span at least 1, so the modulo below never divides
  // by zero, even when the square is wider than the picture.
  const int side = std::max(4, (height - barsEnd) / 2);
  const int span = std::max(1, width - side);
  // Example at 176 x 144: bars end at 90, side is 27, span is 149, and counter 40 puts the square
  // at x = 160 % 149 = 11, y = 103.
  const int x = int((counter * 4) % uint32_t(span));
  const int y = barsEnd + (height - barsEnd - side) / 2;
  Fill(picture, width, height, x, y, x + side, y + side, 255, 255, 255);
}

}  // namespace lumatrix
