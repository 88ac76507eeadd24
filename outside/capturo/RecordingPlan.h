// What the recorder decides without a window: the picture size of a quality
// and how many frames and audio samples are due after a time, so that the
// two streams of a file stay together however late the worker wakes.
#pragma once

#include <cstdint>

namespace capturo {

constexpr int kAudioRate = 16000;  // the voice engine's mix: 16 kHz mono, 16-bit

struct FrameSize
{
  int width, height;
};

// The screen scaled so that its width is at most 800 (quality 0, high), 640
// (1, medium) or 480 (2, low) pixels, never enlarged, both sides even and at
// least 2.
FrameSize PictureSize(int screenWidth, int screenHeight, int quality);

// The frames a second of a recording: the rate asked for, within 1 to 30
// (callers pass on what their users chose).
int RecordedFrameRate(int requested);

// Frames due after `elapsedMs` at `frameRate` frames per second, counting
// the first frame at 0 ms.
int64_t FramesDue(int64_t elapsedMs, int frameRate);
// Audio samples due after `elapsedMs`.
int64_t SamplesDue(int64_t elapsedMs);

}  // namespace capturo
