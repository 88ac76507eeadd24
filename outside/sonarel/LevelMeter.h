// Speech level and voice activity of a stream of 20 ms frames.
#pragma once

#include <cstdint>

#include "VoiceCodecs.h"

namespace sonarel {

// The level 0-9 of the loudest sample over the last ten frames (200 ms):
// 6 dB per step, 9 within 6 dB of full scale, 0 below -54 dBFS.
class CLevelMeter
{
public:
  void Add(const Frame& frame);
  unsigned Level() const { return m_level; }

  static unsigned LevelOfPeak(int peak);

private:
  int m_peak = 0;
  int m_frames = 0;
  unsigned m_level = 0;
};

// A frame is voice when its mean power is above -50 dBFS; a talk spurt
// lasts on for ten frames after the last voiced frame, so that word ends
// are not cut.
class CVoiceActivityDetector
{
public:
  static constexpr int kHangoverFrames = 10;

  // True when the frame belongs to a talk spurt.
  bool Add(const Frame& frame);
  bool Active() const { return m_active; }

  static bool IsVoiced(const Frame& frame);

private:
  int m_hangover = 0;
  bool m_active = false;
};

}  // namespace sonarel
