// Test helpers to listen to what a speaker played: a WAV reader and the
// Goertzel power of one frequency, compared across candidate tones.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tonetest {

// A file name of this process's own in the temporary folder: several runs
// of the tests (two checkouts, say) may share one folder at the same time.
inline std::string OwnTempPath(const std::string& folder, const std::string& name)
{
#if defined(_WIN32)
  const long pid = _getpid();
#else
  const long pid = static_cast<long>(getpid());
#endif
  return folder + std::to_string(pid) + "_" + name;
}

struct WavSamples
{
  bool valid = false;
  int sampleRate = 0;
  std::vector<int16_t> samples;
};

inline uint32_t LittleEndian(const unsigned char* p, int bytes)
{
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = value << 8 | p[i];
  return value;
}

// Reads a 16-bit mono PCM WAV with the canonical 44-byte header (as the
// layout of RIFF/WAVE/fmt /data documents it), up to its declared size.
inline WavSamples ReadWav(const std::string& path)
{
  WavSamples wav;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return wav;
  std::vector<unsigned char> bytes;
  unsigned char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
      std::string(bytes.begin() + 8, bytes.begin() + 16) != "WAVEfmt " ||
      LittleEndian(&bytes[20], 2) != 1 || LittleEndian(&bytes[22], 2) != 1 ||
      LittleEndian(&bytes[34], 2) != 16 || std::string(bytes.begin() + 36, bytes.begin() + 40) != "data")
    return wav;
  wav.sampleRate = static_cast<int>(LittleEndian(&bytes[24], 4));
  std::size_t size = LittleEndian(&bytes[40], 4);
  if (size > bytes.size() - 44)
    size = bytes.size() - 44;
  for (std::size_t i = 0; i + 1 < size; i += 2)
    wav.samples.push_back(static_cast<int16_t>(LittleEndian(&bytes[44 + i], 2)));
  wav.valid = true;
  return wav;
}

// Power of one frequency over samples [first, first + count) (Goertzel).
inline double GoertzelPower(const std::vector<int16_t>& samples, std::size_t first,
                            std::size_t count, double frequency, int sampleRate)
{
  const double coefficient = 2 * std::cos(2 * 3.14159265358979323846 * frequency / sampleRate);
  double s1 = 0, s2 = 0;
  for (std::size_t i = first; i < first + count && i < samples.size(); ++i) {
    const double s0 = samples[i] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// The strongest of the candidate frequencies in the window, or 0 when the
// window is silent (no candidate above 'floor').
inline double StrongestTone(const std::vector<int16_t>& samples, std::size_t first,
                            std::size_t count, int sampleRate, const std::vector<double>& candidates,
                            double floor = 1e9)
{
  double best = 0, bestPower = floor;
  for (double frequency : candidates) {
    const double power = GoertzelPower(samples, first, count, frequency, sampleRate);
    if (power > bestPower) {
      bestPower = power;
      best = frequency;
    }
  }
  return best;
}

}  // namespace tonetest
