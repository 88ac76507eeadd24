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

inline std::vector<LineRead> ReadLog(const std::string& path = LogPath())
{
  std::vector<LineRead> reads;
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

// Whether at least `count` bytes were on the line before the moment `until`,
// as far as looks at the line's log can tell; woken whenever the line's
// reader writes to its log. A look reads the log between two readings of
// the clock: bytes it found were there before its second reading, and
// bytes it did not find were not there (not yet logged) at its first.
//   Arrived:    a look that ended before `until` found them;
//   NotArrived: a look that began at or after `until` did not;
//   Unseen:     the first look to end after `until` found them: this thread
//               was kept from looking until past the moment, and only the
//               reader's own times (ReaderMsBetween) can tell.
enum class LineBy { Arrived, NotArrived, Unseen };

// The same on the log at `log` (a Windows path), with the clock `now`.
template <class Now>
LineBy BytesByOn(const std::string& log, size_t count, std::chrono::steady_clock::time_point until, Now now)
{
  const std::string folder = log.substr(0, log.find_last_of('\\'));
  HANDLE written = ::FindFirstChangeNotificationA(folder.c_str(), FALSE,
                                                  FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
  LineBy result;
  for (;;) {
    const std::chrono::steady_clock::time_point before = now();
    const bool there = AllBytes(ReadLog(log)).size() >= count;
    const std::chrono::steady_clock::time_point after = now();
    if (there) {
      result = after < until ? LineBy::Arrived : LineBy::Unseen;
      break;
    }
    if (before >= until) {
      result = LineBy::NotArrived;
      break;
    }
    // Until the moment (then one more look, which begins after it).
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - after).count() + 1;
    if (left <= 0)
      continue;
    if (written == INVALID_HANDLE_VALUE) {
      ::Sleep(static_cast<DWORD>(left < 20 ? left : 20));  // no notification: look again shortly
      continue;
    }
    ::WaitForSingleObject(written, static_cast<DWORD>(left));
    ::FindNextChangeNotification(written);
  }
  if (written != INVALID_HANDLE_VALUE)
    ::FindCloseChangeNotification(written);
  return result;
}

inline LineBy BytesBy(size_t count, std::chrono::steady_clock::time_point until)
{
  return BytesByOn(LogPath(), count, until, [] { return std::chrono::steady_clock::now(); });
}

// The milliseconds between the reads that brought byte `from` and byte `to`
// (counted from 0) by the line reader's clock; -1 when the log lacks one.
inline long ReaderMsBetween(const std::vector<LineRead>& reads, size_t from, size_t to)
{
  long at[2] = {-1, -1};
  const size_t wanted[2] = {from, to};
  size_t seen = 0;
  for (const LineRead& r : reads) {
    for (int i = 0; i < 2; ++i)
      if (at[i] < 0 && wanted[i] < seen + r.bytes.size())
        at[i] = r.ms;
    seen += r.bytes.size();
  }
  return at[0] < 0 || at[1] < 0 ? -1 : at[1] - at[0];
}

inline bool WaitForBytes(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
  return BytesBy(count, std::chrono::steady_clock::now() + timeout) != LineBy::NotArrived;
}

}  // namespace serialtest
