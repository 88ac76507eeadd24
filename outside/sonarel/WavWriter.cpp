/*
 * Writes audio as a 16-bit mono PCM WAV in three steps. Open lays down a 44-byte header whose two
 * size fields are zero, and Write appends each sample little-endian. WriteSizes runs on every
 * tenth Write and again in Close; it seeks back to patch the two sizes and returns to the end.
 */
#include "WavWriter.h"

namespace sonarel {

namespace {

void PutU16(std::FILE* file, uint32_t value)
{
  std::fputc(static_cast<int>(value & 0xFF), file);
  std::fputc(static_cast<int>((value >> 8) & 0xFF), file);
}

void PutU32(std::FILE* file, uint32_t value)
{
  PutU16(file, value & 0xFFFF);
  PutU16(file, value >> 16);
}

}  // namespace

bool CWavWriter::Open(const std::string& path, int sampleRate)
{
  Close();
  m_file = std::fopen(path.c_str(), "wb");
  if (m_file == nullptr)
    return false;
  m_dataBytes = 0;
  std::fwrite("RIFF", 1, 4, m_file);
  // 36 is the header's length after this field with no data; WriteSizes later adds the data bytes
  // to it.
  PutU32(m_file, 36);
  std::fwrite("WAVEfmt ", 1, 8, m_file);
  PutU32(m_file, 16);
  PutU16(m_file, 1);  // PCM
  PutU16(m_file, 1);  // mono
  PutU32(m_file, static_cast<uint32_t>(sampleRate));
  // This is the byte rate: two bytes per mono sample, so 16000 Hz gives 32000.
  PutU32(m_file, static_cast<uint32_t>(sampleRate) * 2);
  PutU16(m_file, 2);
  PutU16(m_file, 16);
  std::fwrite("data", 1, 4, m_file);
  PutU32(m_file, 0);
  std::fflush(m_file);
  return true;
}

void CWavWriter::Write(const Frame& frame)
{
  if (m_file == nullptr)
    return;
  for (int16_t sample : frame)
    PutU16(m_file, static_cast<uint16_t>(sample));
  m_dataBytes += static_cast<uint32_t>(frame.size() * 2);
  // Sizes brought up to date every 200 ms, so a reader sees what played.
  if (++m_framesSinceFlush >= 10) {
    WriteSizes();
    m_framesSinceFlush = 0;
  }
}

void CWavWriter::WriteSizes()
{
  const long end = std::ftell(m_file);
  std::fseek(m_file, 4, SEEK_SET);
  PutU32(m_file, 36 + m_dataBytes);
  // Offset 40 holds the data chunk's size field, right after the "data" tag.
  std::fseek(m_file, 40, SEEK_SET);
  PutU32(m_file, m_dataBytes);
  std::fseek(m_file, end, SEEK_SET);
  std::fflush(m_file);
}

void CWavWriter::Close()
{
  if (m_file == nullptr)
    return;
  WriteSizes();
  std::fclose(m_file);
  m_file = nullptr;
}

}  // namespace sonarel
