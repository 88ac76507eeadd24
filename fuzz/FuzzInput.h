// What the fuzz targets share: the fuzzed bytes read as a stream of
// choices, and the bytes written out for the readers that take a file.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzinput {

// The fuzzed bytes, taken from the front; past the end every byte is 0.
class Input
{
public:
  Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Empty() const { return m_pos >= m_size; }
  uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  uint32_t Word()
  {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
      value = value << 8 | Byte();
    return value;
  }
  // Up to `count` bytes, fewer at the end.
  std::string Bytes(size_t count)
  {
    if (count > m_size - m_pos)
      count = m_size - m_pos;
    std::string text(reinterpret_cast<const char*>(m_data + m_pos), count);
    m_pos += count;
    return text;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// The input as the whole of a file of this process's own,
// "/tmp/kiv-fuzz-<name>-<pid>.ini", removed when the process ends; its path.
// A target calls it with one name.
inline const std::string& WriteInputFile(const char* name, const uint8_t* data, size_t size)
{
  static const std::string path = "/tmp/kiv-fuzz-" + std::string(name) + "-" + std::to_string(getpid()) + ".ini";
  static const bool removedAtExit = std::atexit([] { unlink(path.c_str()); }) == 0;
  (void)removedAtExit;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size)
    std::abort();
  std::fclose(file);
  return path;
}

}  // namespace fuzzinput
