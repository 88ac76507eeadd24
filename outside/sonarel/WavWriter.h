// A 16-bit mono PCM WAV file written as it plays: the header is written at
// open with zero sizes and the sizes are filled in at every flush and at
// close, so that the file reads as a valid WAV while it grows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "VoiceCodecs.h"

namespace sonarel {

class CWavWriter
{
public:
  CWavWriter() = default;
  ~CWavWriter() { Close(); }
  CWavWriter(const CWavWriter&) = delete;
  CWavWriter& operator=(const CWavWriter&) = delete;

  bool Open(const std::string& path, int sampleRate);
  void Write(const Frame& frame);
  void Close();
  bool IsOpen() const { return m_file != nullptr; }

private:
  void WriteSizes();

  std::FILE* m_file = nullptr;
  uint32_t m_dataBytes = 0;
  int m_framesSinceFlush = 0;
};

}  // namespace sonarel
