/*
 * Draws the test picture into the pixel buffer for a given frame number, and turns an AVI stream's
 * rate and scale into a timer interval. Draw depends only on the frame number, so any frame can be
 * drawn again without drawing the ones before it.
 */
#include "MovingPattern.h"

const uint32_t CMovingPattern::kBandColours[kBandCount] = {
  0x00202060, 0x00304890, 0x004070C0, 0x00306080, 0x00204868, 0x00183050,
};

// Sizes below one become one, so the buffer always holds at least one pixel.
CMovingPattern::CMovingPattern(int width, int height)
  : m_width(width > 0 ? width : 1),
    m_height(height > 0 ? height : 1),
    m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height))
{
}

void CMovingPattern::Draw(unsigned frame)
{
  const unsigned shift = frame * kStep;
  const unsigned period = static_cast<unsigned>(kBandWidth * kBandCount);
  // The block enters at the left edge and leaves at the right, then again.
  const unsigned travel = static_cast<unsigned>(m_width + kBlockSize);
  // For width 320 at frame 30, shift is 120 and travel is 368, so the block's left edge is at 72.
  // At frame 0 it sits at -48, wholly off the picture.
  const int blockLeft = static_cast<int>(shift % travel) - kBlockSize;
  const int blockTop = (m_height - kBlockSize) / 2;

  for (int y = 0; y < m_height; ++y) {
    uint32_t* row = &m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width)];
    const bool blockRow = y >= blockTop && y < blockTop + kBlockSize;
    for (int x = 0; x < m_width; ++x) {
      if (blockRow && x >= blockLeft && x < blockLeft + kBlockSize) {
        row[x] = kBlockColour;
        continue;
      }
      // Bands run diagonally and move towards the lower right.
      const unsigned position = (static_cast<unsigned>(x + y) + period - shift % period) % period;
      // Subtracting shift % period moves each band 4 pixels a frame, and adding period first keeps
      // the unsigned sum from wrapping. With a period of 192, the bands repeat every 48 frames.
      row[x] = kBandColours[position / kBandWidth];
    }
  }
}

unsigned FrameIntervalMs(uint32_t rate, uint32_t scale)
{
  if (rate == 0 || scale == 0)
    return 40;
  // The sum is taken in 64 bits so scale * 1000 cannot overflow. The rate / 2 rounds to the
  // nearest millisecond: 30000/1001 gives 1016000 / 30000 = 33.
  const uint64_t ms = (static_cast<uint64_t>(scale) * 1000 + rate / 2) / rate;
  if (ms < 10)
    return 10;
  if (ms > 1000)
    return 1000;
  return static_cast<unsigned>(ms);
}
