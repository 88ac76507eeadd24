// Reads the tag and frame counter back from a picture of the stand-in's test
// pattern, however it was stretched: the cell centres of the code band are
// found from the picture's size alone.
#pragma once

#include "TestPattern.h"

#include <cstdint>

namespace lumatrix {

struct PatternCode
{
  bool valid = false;
  uint8_t tag = 0;
  uint16_t counter = 0;
};

// picture: rows of four bytes a pixel (blue, green, red, unused), 'stride'
// bytes apart. A cell must be clearly black or white to count.
inline PatternCode ReadPatternCode(const uint8_t* picture, int width, int height, int stride)
{
  PatternCode code;
  uint32_t bits = 0;
  for (int row = 0; row < kCodeRows; ++row) {
    const int y = (2 * row + 1) * height / (2 * kCodeRowDivisor);
    for (int column = 0; column < kCodeColumns; ++column) {
      const int x = (2 * column + 1) * width / (2 * kCodeColumns);
      const uint8_t* p = picture + size_t(y) * stride + size_t(x) * 4;
      const int level = (p[0] + p[1] + p[2]) / 3;
      if (level > 64 && level < 192)
        return code;  // neither black nor white: not a code cell
      bits = (bits << 1) | (level >= 192 ? 1u : 0u);
    }
  }
  code.valid = true;
  code.tag = uint8_t(bits >> 16);
  code.counter = uint16_t(bits);
  return code;
}

// Which camera drew the picture (1 or 2), read from the top of the lower
// field, above the moving square and the captions a renderer writes at the
// foot; 0 when most of that row is neither camera's colour.
inline int ReadCamera(const uint8_t* picture, int width, int height, int stride)
{
  const int band = kCodeRows * (height / kCodeRowDivisor);
  const int fieldTop = band + (height - band) / 2;
  const int y = fieldTop + (height - fieldTop) / 8;
  int votes[3] = { 0, 0, 0 };
  const int samples = 16;
  for (int i = 0; i < samples; ++i) {
    const uint8_t* p = picture + size_t(y) * stride + size_t((2 * i + 1) * width / (2 * samples)) * 4;
    const int blueOverRed = int(p[0]) - int(p[2]);
    if (blueOverRed > kSecondCameraBlue)
      ++votes[2];
    else if (blueOverRed <= -8 && blueOverRed >= -32)
      ++votes[1];
    else
      ++votes[0];
  }
  for (int camera = 1; camera <= 2; ++camera)
    if (votes[camera] * 4 >= samples * 3)
      return camera;
  return 0;
}

}  // namespace lumatrix
