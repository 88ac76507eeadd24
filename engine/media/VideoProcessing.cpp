/*
 * Changes a received picture in place, with three effects on pixels of four bytes each: blue,
 * green, red, unused. Only the three colour bytes are ever written. Noise reduction keeps
 * unchanged copies of the source rows in m_rows, so each output pixel is worked out from the
 * original values.
 */
#include "VideoProcessing.h"

#include <algorithm>
#include <cstring>

namespace {

uint8_t Clamp(int v)
{
  // Keeps a result in 0 to 255 after the arithmetic has gone past either end.
  return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

void CVideoProcessing::EnhanceColour(uint8_t* picture, int width, int height)
{
  if (picture == nullptr || width <= 0 || height <= 0)
    return;
  const size_t pixels = size_t(width) * height;
  for (size_t i = 0; i < pixels; ++i, picture += 4) {
    // The weights 29 + 150 + 77 make 256, so the shift gives a weighted grey. For blue 100, green
    // 200, red 50, grey is 36750 >> 8 = 143, and the colours become 79, 228 and 4.
    const int grey = (picture[0] * 29 + picture[1] * 150 + picture[2] * 77) >> 8;
    for (int c = 0; c < 3; ++c)
      picture[c] = Clamp(grey + (picture[c] - grey) * 3 / 2);
  }
}

void CVideoProcessing::ReduceNoise(uint8_t* picture, int width, int height)
{
  if (picture == nullptr || width <= 0 || height <= 0)
    return;
  const size_t row = size_t(width) * 4;
  m_rows.resize(row * 2);
  uint8_t* above = m_rows.data();      // the source row above the current one
  uint8_t* current = above + row;      // the current row before it was changed
  // Rows below are read straight from the picture, which is not yet written there; rows above come
  // from the copy, because they are already changed.
  std::memcpy(above, picture, row);
  for (int y = 0; y < height; ++y) {
    uint8_t* out = picture + size_t(y) * row;
    std::memcpy(current, out, row);
    // At the edges the missing neighbour is the pixel itself, so border pixels are averaged only
    // with those that exist.
    const uint8_t* up = y > 0 ? above : current;
    const uint8_t* down = y + 1 < height ? out + row : current;
    for (int x = 0; x < width; ++x) {
      const size_t at = size_t(x) * 4;
      const size_t left = x > 0 ? at - 4 : at;
      const size_t right = x + 1 < width ? at + 4 : at;
      for (int c = 0; c < 3; ++c)
        out[at + c] = uint8_t((4 * current[at + c] + current[left + c] + current[right + c] +
                               up[at + c] + down[at + c] + 4) >> 3);
    }
    // The untouched copy of this row becomes the row above for the next one.
    std::swap(above, current);
  }
}

void CVideoProcessing::Brighten(uint8_t* picture, int width, int height, int brightness)
{
  if (picture == nullptr || width <= 0 || height <= 0)
    return;
  // Brightness 150 lifts by 75; 250 is capped at 200 and lifts by 100; a negative value lifts by
  // nothing.
  const int lift = std::min(std::max(brightness, 0), kBrightnessLimit) / 2;
  const size_t pixels = size_t(width) * height;
  for (size_t i = 0; i < pixels; ++i, picture += 4)
    for (int c = 0; c < 3; ++c)
      picture[c] = Clamp(picture[c] + lift);
}
