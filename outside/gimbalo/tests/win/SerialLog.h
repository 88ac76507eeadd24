// The serial line a test runs with (outside/gimbalo/tests/serial_line.py):
// its COM port number and the log of what was written on it, read under
// Wine through the Z: drive.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace serialtest {

struct LineRead
{
  long ms = 0;                 // since the line was made
  std::vector<uint8_t> bytes;
  int baud = 0, dataBits = 0, stopBits = 0;
  char parity = '?';
};

// The port number of the line; 0 when the test runs without one.
inline int LinePort()
{
  const char* port = std::getenv("KIV_TEST_COM");
  return port != nullptr ? std::atoi(port) : 0;
}

// The log's Windows path; empty when the test runs without a line.
inline std::string LogPath()
{
  const char* path = std::getenv("KIV_TEST_SERIAL_LOG");
  if (path == nullptr)
    return std::string();
  std::string windowsPath = std::string("Z:") + path;
  for (char& c : windowsPath)
    if (c == '/')
      c = '\\';
  return windowsPath;
}

inline std::vector<LineRead> ReadLog()
{
  std::vector<LineRead> reads;
  const std::string path = LogPath();
  if (path.empty())
    return reads;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    LineRead read;
    std::string hex;
    if (!(fields >> read.ms >> hex >> read.baud >> read.dataBits >> read.parity >> read.stopBits))
      continue;  // a line still being written
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      read.bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    reads.push_back(read);
  }
  return reads;
}

// Every byte of the log, in order.
inline std::vector<uint8_t> AllBytes(const std::vector<LineRead>& reads)
{
  std::vector<uint8_t> bytes;
  for (const LineRead& r : reads)
    bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
  return bytes;
}

// Waits until at least `count` bytes were written on the line.
inline bool WaitForBytes(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (AllBytes(ReadLog()).size() < count) {
    if (std::chrono::steady_clock::now() >= until)
      return false;
    ::Sleep(20);
  }
  return true;
}

}  // namespace serialtest
