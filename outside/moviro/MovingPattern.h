// The picture the player shows when it has nothing to play: diagonal colour
// bands that drift by a few pixels each frame and a white block crossing
// from left to right, so that a viewer sees at once that the window is
// alive. Platform-neutral.
#pragma once

#include <cstdint>
#include <vector>

class CMovingPattern
{
public:
  static constexpr int kBandWidth = 32;   // pixels across a band, along x
  static constexpr int kStep = 4;         // pixels the bands and the block move per frame
  static constexpr int kBlockSize = 48;
  static constexpr int kBandCount = 6;
  static const uint32_t kBandColours[kBandCount];  // 0x00RRGGBB
  static constexpr uint32_t kBlockColour = 0x00FFFFFF;

  CMovingPattern(int width, int height);

  // Draws frame number 'frame' into Pixels().
  void Draw(unsigned frame);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // Rows top-down, one 0x00RRGGBB value per pixel.
  const std::vector<uint32_t>& Pixels() const { return m_pixels; }

private:
  int m_width;
  int m_height;
  std::vector<uint32_t> m_pixels;
};

// Milliseconds between two frames of a stream of 'rate' / 'scale' frames per
// second (an AVI stream's header values), kept within 10 ms and 1 s; 40 ms
// (25 frames a second) when the header gives no rate.
unsigned FrameIntervalMs(uint32_t rate, uint32_t scale);
