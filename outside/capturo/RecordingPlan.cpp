/*
 * Does the recorder's arithmetic: it clamps the quality and frame rate, scales the screen size,
 * and counts the frames and samples due from the elapsed time.
 */
#include "RecordingPlan.h"

namespace capturo {

FrameSize PictureSize(int screenWidth, int screenHeight, int quality)
{
  static const int kWidths[] = {800, 640, 480};
  // Quality is clamped to 0..2.
  const int limit = kWidths[quality < 0 ? 0 : quality > 2 ? 2 : quality];
  if (screenWidth < 2 || screenHeight < 2)
    return FrameSize{2, 2};
  int width = screenWidth;
  int height = screenHeight;
  if (width > limit) {
    // The product is taken in 64 bits, e.g. 1600x1000 at limit 640 gives a height of 400.
    height = static_cast<int>(static_cast<int64_t>(height) * limit / width);
    width = limit;
  }
  // Odd sides are rounded down, e.g. 333x201 becomes 332x200.
  width &= ~1;
  height &= ~1;
  return FrameSize{width < 2 ? 2 : width, height < 2 ? 2 : height};
}

int RecordedFrameRate(int requested)
{
  return requested < 1 ? 1 : requested > 30 ? 30 : requested;
}

int64_t FramesDue(int64_t elapsedMs, int frameRate)
{
  if (elapsedMs < 0 || frameRate <= 0)
    return 0;
  // The +1 counts the frame at 0 ms, e.g. 1000 ms at 20 fps gives 21.
  return elapsedMs * frameRate / 1000 + 1;
}

int64_t SamplesDue(int64_t elapsedMs)
{
  // This is 16 samples per millisecond.
  return elapsedMs < 0 ? 0 : elapsedMs * kAudioRate / 1000;
}

}  // namespace capturo
