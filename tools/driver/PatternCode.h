// Reads the video stand-in's picture code (whose camera, which frame) from
// what the screen shows of a video window. The code band is the top quarter
// of the picture: two rows of 12 black or white cells, the first holding
// the 8 bits of the engine's tag and bits 15-12 of the frame counter, the
// second bits 11-0, most significant first.
#pragma once

#include <cstdint>

#include "WindowProbe.h"

namespace patterncode {

struct Code
{
  bool valid = false;
  uint8_t tag = 0;
  uint16_t counter = 0;
};

inline Code Read(const windowprobe::Picture& picture)
{
  const int kColumns = 12, kRows = 2, kRowDivisor = 8;
  Code code;
  if (picture.width < 2 * kColumns || picture.height < 2 * kRowDivisor)
    return code;
  uint32_t bits = 0;
  for (int row = 0; row < kRows; ++row) {
    const int y = (2 * row + 1) * picture.height / (2 * kRowDivisor);
    for (int column = 0; column < kColumns; ++column) {
      const int x = (2 * column + 1) * picture.width / (2 * kColumns);
      const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + x) * 4];
      const int level = (p[0] + p[1] + p[2]) / 3;
      if (level > 64 && level < 192)
        return code;   // neither black nor white: no code cell here
      bits = (bits << 1) | (level >= 192 ? 1u : 0u);
    }
  }
  code.valid = true;
  code.tag = uint8_t(bits >> 16);
  code.counter = uint16_t(bits);
  return code;
}

}  // namespace patterncode
