// The stand-in capture device's picture: a moving test pattern that carries
// the engine's instance tag and the frame counter as large black and white
// cells, so that whoever receives the picture (after encoding, stretching
// and drawing) can still read whose frame and which frame it is.
//
// Layout of the code band (the top quarter of the picture): two rows of 12
// cells, each cell 1/12 of the width and 1/8 of the height; white is a 1,
// black a 0, most significant bit first.
//   row 0: the 8 bits of the tag, then bits 15-12 of the counter
//   row 1: bits 11-0 of the counter
#pragma once

#include <cstdint>

namespace lumatrix {

constexpr int kCodeColumns = 12;
constexpr int kCodeRows = 2;
constexpr int kCodeRowDivisor = 8;  // a row is height / 8

// The lower field's colour tells the cameras of one machine apart: camera
// 1 a reddish grey, camera 2 a steel blue (blue well above red).
constexpr int kSecondCameraBlue = 64;  // added to the grey's blue, taken from its red

// Draws one picture (width * height * 4 bytes, see VideoEngine.h) of the
// given camera (1 or 2). A variant other than 0 tints the moving part (a
// second stream).
void DrawTestPattern(uint8_t* picture, int width, int height, uint8_t tag, uint32_t counter,
                     int variant, int camera = 1);

}  // namespace lumatrix
