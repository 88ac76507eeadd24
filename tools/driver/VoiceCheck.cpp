/*
 * Reads a 16-bit mono PCM WAV file that may still be growing and reports how long it plays and
 * which of three fixed tones is strongest at its end. The file is read whole, its chunks are
 * walked to find the sample rate and where the samples start, and Goertzel powers at 440, 660 and
 * 880 Hz over the final window are compared.
 */
#include "VoiceCheck.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace voicecheck {

namespace {

// The top byte is widened to uint32_t before the shift, so shifting it by 24 stays unsigned.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

std::vector<uint8_t> ReadShared(const std::wstring& path)
{
  std::vector<uint8_t> bytes;
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return bytes;
  LARGE_INTEGER size = {};
  // Empty files, and files of 64 MiB or more, are not read and give an empty result.
  if (::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (64 << 20)) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
      read = 0;
    bytes.resize(read);
  }
  ::CloseHandle(file);
  return bytes;
}

// Goertzel: the power of one frequency in the samples.
double Power(const int16_t* samples, size_t count, double hz, double rate)
{
  const double coefficient = 2 * std::cos(2 * 3.14159265358979323846 * hz / rate);
  double previous = 0, beforePrevious = 0;
  for (size_t i = 0; i < count; ++i) {
    const double now = samples[i] + coefficient * previous - beforePrevious;
    beforePrevious = previous;
    previous = now;
  }
  // This is the squared magnitude, which grows with the span and the amplitude, so only ratios
  // between tones over the same span mean anything.
  return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

}  // namespace

Heard Measure(const std::wstring& wavFile, double window)
{
  Heard heard;
  const std::vector<uint8_t> bytes = ReadShared(wavFile);
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(&bytes[8], "WAVE", 4) != 0)
    return heard;
  // The chunks; the data chunk's size may lag behind a growing file, so
  // its samples run to the end of what is there.
  uint32_t rate = 0;
  size_t data = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = Le32(&bytes[at + 4]);
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && at + 8 + 16 <= bytes.size()) {
      if (Le16(&bytes[at + 8]) != 1 || Le16(&bytes[at + 10]) != 1 || Le16(&bytes[at + 22]) != 16)
        return heard;   // only 16-bit mono PCM is written
      rate = Le32(&bytes[at + 12]);
    } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
      data = at + 8;
      break;
    }
    // A chunk that claims more bytes than remain ends the parse; the data chunk is taken before
    // this check, so its size is never consulted.
    if (size > bytes.size() - at - 8)
      return heard;
    // Chunks are padded to an even length: a 5-byte chunk at 12 moves on to 12 + 8 + 5 + 1 = 26.
    at += 8 + size + (size & 1);
  }
  if (rate == 0 || data == 0)
    return heard;
  const size_t count = (bytes.size() - data) / 2;
  std::vector<int16_t> samples(count);
  if (count != 0)
    std::memcpy(samples.data(), &bytes[data], count * 2);
  heard.seconds = double(count) / rate;
  const size_t span = std::min(count, static_cast<size_t>(window * rate));
  // Under a tenth of a second of samples gives no tone: at 8000 Hz, fewer than 800 samples returns
  // only the seconds.
  if (span < rate / 10)
    return heard;
  const int16_t* last = samples.data() + (count - span);
  const int tones[] = {440, 660, 880};
  double powers[3], total = 0, energy = 0;
  for (int i = 0; i < 3; ++i)
    total += powers[i] = Power(last, span, tones[i], rate);
  for (size_t i = 0; i < span; ++i)
    energy += double(last[i]) * last[i];
  // Silence (or a few stray bits) carries no tone.
  if (energy / span < 100.0 || total <= 0)
    return heard;
  int best = 0;
  for (int i = 1; i < 3; ++i)
    best = powers[i] > powers[best] ? i : best;
  heard.loudestHz = tones[best];
  // For powers 9, 0.5 and 0.5, 440 Hz wins with a share of 0.9.
  heard.share = powers[best] / total;
  return heard;
}

}  // namespace voicecheck
