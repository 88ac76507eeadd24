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

// Whether at least `count` bytes were written on the line before the moment
// `until` (a look at the log that began after it does not count); woken
// whenever the line's reader writes to its log.
inline bool WaitForBytesUntil(size_t count, std::chrono::steady_clock::time_point until)
{
  const std::string log = LogPath();
  const std::string folder = log.substr(0, log.find_last_of('\\'));
  HANDLE written = ::FindFirstChangeNotificationA(folder.c_str(), FALSE,
                                                  FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
  bool arrived = false;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= until)
      break;
    if (AllBytes(ReadLog()).size() >= count) {
      arrived = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
    if (written == INVALID_HANDLE_VALUE) {
      ::Sleep(static_cast<DWORD>(left < 20 ? left : 20));  // no notification: look again shortly
      continue;
    }
    ::WaitForSingleObject(written, static_cast<DWORD>(left));
    ::FindNextChangeNotification(written);
  }
  if (written != INVALID_HANDLE_VALUE)
    ::FindCloseChangeNotification(written);
  return arrived;
}

inline bool WaitForBytes(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
  return WaitForBytesUntil(count, std::chrono::steady_clock::now() + timeout);
}

}  // namespace serialtest
