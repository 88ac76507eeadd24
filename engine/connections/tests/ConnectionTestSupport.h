// Helpers of the connection tests: trace capture, a raw TCP server over
// PTLib sockets that speaks the envelope as the documented format gives it,
// and receivers of what the connection manager hands over.
#pragma once

#include "ConnectionMgr.h"
#include "MsgWrapper.h"
#include "TraceCapture.h"

#include <KivSimWire.h>

#include <ptlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace conntest {

// Waits until `done` holds, for state that tells no one when it changes
// (the connection manager's flags, the simulator's event list): looks again
// every few milliseconds; false when the deadline passed first.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline)
{
  // The steady clock keeps a wall-clock change from stretching or cutting the wait.
  const auto until = std::chrono::steady_clock::now() + deadline;
  // done() is checked before the deadline, so a condition already true returns true even with a
  // zero deadline.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until)
      return false;
    // Polls every 10 ms, since the watched state gives no signal when it changes.
    PThread::Sleep(PTimeInterval(10));
  }
  return true;
}

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using kivtest::TraceCapture;

// The 16 header bytes of the envelope, big-endian, written out here from
// the documented layout.
inline std::string EnvelopeHeader(uint32_t msgId, uint32_t senderId, uint32_t extraParam,
                                  uint16_t bodyLength, uint16_t version = 0x0100)
{
  // Layout: version 16 bits, then msgId, senderId and extraParam at 32 bits each, then body length
  // 16 bits: 2 + 4 + 4 + 4 + 2 = 16 bytes.
  std::string bytes;
  auto put16 = [&](uint16_t v) {
    bytes += static_cast<char>(v >> 8);
    bytes += static_cast<char>(v & 0xFF);
  };
  // Writes the high half first, so 0x01020304 comes out as bytes 01 02 03 04.
  auto put32 = [&](uint32_t v) {
    put16(static_cast<uint16_t>(v >> 16));
    put16(static_cast<uint16_t>(v & 0xFFFF));
  };
  put16(version);
  put32(msgId);
  put32(senderId);
  put32(extraParam);
  put16(bodyLength);
  return bytes;
}

struct RawMessage
{
  uint16_t version = 0;
  uint32_t msgId = 0;
  uint32_t senderId = 0;
  uint32_t extraParam = 0;
  std::string body;
};

// Read can return fewer bytes than asked, so this loops on the last read count until `count` bytes
// arrive; false as soon as one Read fails.
inline bool ReadExactly(PChannel& channel, char* out, size_t count)
{
  size_t done = 0;
  while (done < count) {
    if (!channel.Read(out + done, static_cast<PINDEX>(count - done)))
      return false;
    done += static_cast<size_t>(channel.GetLastReadCount());
  }
  return true;
}

inline bool ReadRawMessage(PChannel& channel, RawMessage& message)
{
  unsigned char header[16];
  if (!ReadExactly(channel, reinterpret_cast<char*>(header), 16))
    return false;
  // The offsets 0, 2, 6, 10 and 14 follow the field order EnvelopeHeader writes; u32 joins two
  // big-endian halves.
  auto u16 = [&](int at) { return static_cast<uint16_t>(header[at] << 8 | header[at + 1]); };
  auto u32 = [&](int at) { return static_cast<uint32_t>(u16(at)) << 16 | u16(at + 2); };
  message.version = u16(0);
  message.msgId = u32(2);
  message.senderId = u32(6);
  message.extraParam = u32(10);
  message.body.assign(u16(14), '\0');
  // A zero-length body reads nothing more, and &body[0] is only taken when the body is not empty.
  return message.body.empty() || ReadExactly(channel, &message.body[0], message.body.size());
}

inline bool WriteRawMessage(PChannel& channel, uint32_t msgId, uint32_t senderId,
                            uint32_t extraParam, const std::string& body)
{
  // The length field takes body.size() cut to 16 bits, so callers keep bodies below 65536 bytes.
  const std::string bytes =
      EnvelopeHeader(msgId, senderId, extraParam, static_cast<uint16_t>(body.size())) + body;
  return channel.Write(bytes.data(), static_cast<PINDEX>(bytes.size()));
}

// A TCP server on 127.0.0.1 and an ephemeral port. Serve() runs a script on
// its own thread for each accepted connection, in order.
class RawServer
{
public:
  typedef std::function<void(PTCPSocket& connection)> Script;

  // Port 0 lets the system pick the port; GetPort reads back the chosen one for Port() and
  // Address().
  RawServer()
  {
    m_listener.Listen(PIPSocket::Address("127.0.0.1"), 5, 0, PSocket::CanReuseAddress);
    m_port = m_listener.GetPort();
  }
  ~RawServer() { Stop(); }

  WORD Port() const { return m_port; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }

  // Call Serve once per server: assigning over a still-joinable std::thread calls std::terminate.
  void Serve(std::vector<Script> scripts)
  {
    // The scripts are captured by copy, so the caller's vector need not outlive the thread. Each
    // waits up to 20 s for its connection; a failed Accept ends the thread and skips the remaining
    // scripts.
    m_thread = std::thread([this, scripts] {
      for (const Script& script : scripts) {
        std::unique_ptr<PTCPSocket> connection(new PTCPSocket);
        m_listener.SetReadTimeout(PTimeInterval(20000));
        if (!connection->Accept(m_listener))
          return;
        connection->SetReadTimeout(PTimeInterval(20000));
        script(*connection);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Finished connections are kept rather than destroyed, so the manager's side is not closed
        // while the test goes on.
        m_done.push_back(std::move(connection));
      }
    });
  }

  void Stop()
  {
    // The listener is closed before the join; the thread returns once its Accept fails.
    m_listener.Close();
    if (m_thread.joinable())
      m_thread.join();
  }

private:
  PTCPSocket m_listener;
  WORD m_port = 0;
  std::thread m_thread;
  std::mutex m_mutex;
  std::vector<std::unique_ptr<PTCPSocket>> m_done;  // kept open until the server ends
};

// A port on 127.0.0.1 where nothing listens.
inline WORD UnusedTcpPort()
{
  // Listening on port 0 takes a free port from the system; closing at once leaves it with no
  // listener.
  PTCPSocket probe;
  probe.Listen(PIPSocket::Address("127.0.0.1"), 1, 0);
  const WORD port = probe.GetPort();
  probe.Close();
  return port;
}

// What the receive threads hand over.
class MessageRecorder : public CReceivedMessageSink
{
public:
  struct Entry
  {
    uint32_t msgId;
    uint32_t senderId;
    uint32_t extraParam;
    std::string body;
    std::string thread;
  };

  // Runs on the manager's receive threads, so the entry is stored under the mutex and waiters are
  // woken; the thread name lets tests check which thread delivered it, empty when
  // PThread::Current() is null.
  void OnMessageReceived(CMsgBuf& msg) override
  {
    PThread* current = PThread::Current();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back({ msg.msgId, msg.senderId, msg.extraParam,
                          std::string(msg.GetBody(), msg.GetBodyLength()),
                          current != nullptr ? std::string(current->GetThreadName()) : "" });
    m_changed.notify_all();
  }

  std::vector<Entry> Entries() const
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
  }

  bool WaitFor(uint32_t msgId, milliseconds timeout, Entry* found = nullptr) const
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is checked before the first wait, so an entry that arrived earlier is found at
    // once; the first match is copied into `found`.
    return m_changed.wait_for(lock, timeout, [&] {
      for (const Entry& entry : m_entries)
        if (entry.msgId == msgId) {
          if (found != nullptr)
            *found = entry;
          return true;
        }
      return false;
    });
  }

private:
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::vector<Entry> m_entries;
};

class AudioRecorder : public CAudioDatagramSink
{
public:
  // Each datagram is stored as its own string of exactly `length` bytes.
  void OnAudioDatagram(const BYTE* data, PINDEX length) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_datagrams.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    m_changed.notify_all();
  }

  bool WaitFor(const std::string& bytes, milliseconds timeout) const
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Matches whole datagrams byte for byte; a datagram that only contains `bytes` does not count.
    return m_changed.wait_for(lock, timeout, [&] {
      for (const std::string& d : m_datagrams)
        if (d == bytes)
          return true;
      return false;
    });
  }

  size_t Count() const
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_datagrams.size();
  }

private:
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::vector<std::string> m_datagrams;
};

// Big-endian 32-bit fields as datagram bytes.
inline std::string BigEndianWords(std::initializer_list<uint32_t> words)
{
  // Each word goes high byte first, e.g. {0x01020304} gives bytes 01 02 03 04.
  std::string bytes;
  for (uint32_t w : words) {
    bytes += static_cast<char>(w >> 24);
    bytes += static_cast<char>((w >> 16) & 0xFF);
    bytes += static_cast<char>((w >> 8) & 0xFF);
    bytes += static_cast<char>(w & 0xFF);
  }
  return bytes;
}

} // namespace conntest
