/*
 * Measures 20 ms frames in two ways. CLevelMeter keeps the largest absolute sample over ten frames
 * and turns it into a 0-9 level. The voice detector tests each frame's mean power and holds a talk
 * spurt open through a countdown.
 */
#include "LevelMeter.h"

#include <cmath>
#include <cstdlib>

namespace sonarel {

unsigned CLevelMeter::LevelOfPeak(int peak)
{
  if (peak <= 0)
    return 0;
  const double dbfs = 20.0 * std::log10(peak / 32768.0);
  // Example: a peak of 1000 is about -30.3 dBFS, and 29.7 / 6 = 4.95 gives level 4; a half-scale
  // peak of 16384 gives 8.997, still level 8.
  const double steps = (dbfs + 60.0) / 6.0;
  if (steps < 1.0)
    return 0;
  return steps >= 9.0 ? 9u : static_cast<unsigned>(steps);
}

void CLevelMeter::Add(const Frame& frame)
{
  for (int16_t sample : frame) {
    const int magnitude = std::abs(static_cast<int>(sample));
    if (magnitude > m_peak)
      m_peak = magnitude;
  }
  if (++m_frames >= 10) {
    m_level = LevelOfPeak(m_peak);
    m_peak = 0;
    m_frames = 0;
  }
}

bool CVoiceActivityDetector::IsVoiced(const Frame& frame)
{
  if (frame.empty())
    return false;
  double power = 0;
  for (int16_t sample : frame)
    power += static_cast<double>(sample) * sample;
  power /= static_cast<double>(frame.size());
  // -50 dBFS of a full-scale sine's power (32768^2 / 2).
  const double threshold = 32768.0 * 32768.0 / 2.0 * 1e-5;
  return power > threshold;
}

bool CVoiceActivityDetector::Add(const Frame& frame)
{
  if (IsVoiced(frame)) {
    m_hangover = kHangoverFrames;
    m_active = true;
  }
  else if (m_hangover > 0) {
    --m_hangover;
    m_active = true;
  }
  else {
    m_active = false;
  }
  return m_active;
}

}  // namespace sonarel
