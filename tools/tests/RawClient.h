// A tiny terminal for the simulator's own tests: raw sockets, whole
// messages, nothing of a real terminal's logic.
#pragma once

#include "KivSim.h"
#include "Socket.h"

#include <optional>

namespace kivsim {
namespace test {

struct Message {
  Header header;
  std::string body;
  ParamGroups groups;
  std::string Item(std::size_t g, std::size_t i) const {
    return g < groups.size() && i < groups[g].size() ? groups[g][i] : std::string();
  }
};

class RawClient {
 public:
  bool Connect(std::uint16_t port) { return socket_.ConnectTcp("127.0.0.1", port); }

  bool Send(std::uint32_t msgId, std::uint32_t senderId, const ParamGroups& groups,
            std::uint32_t extra = 0) {
    return SendRaw(msgId, senderId, BuildBody(groups), extra);
  }
  bool SendEmpty(std::uint32_t msgId, std::uint32_t senderId) {
    return SendRaw(msgId, senderId, std::string(), 0);
  }
  bool SendRaw(std::uint32_t msgId, std::uint32_t senderId, const std::string& body,
               std::uint32_t extra) {
    const std::string bytes = EncodeMessage(msgId, senderId, extra, body);
    return socket_.SendAll(bytes.data(), bytes.size());
  }
  bool SendBytes(const std::string& bytes) { return socket_.SendAll(bytes.data(), bytes.size()); }

  // The next whole message within the time-out, or nothing (time-out or
  // close; Closed() tells which).
  std::optional<Message> Read(milliseconds timeout = milliseconds(5000)) {
    std::uint8_t head[kHeaderSize];
    const auto deadline = Clock::now() + timeout;
    if (!ReadExactly(head, kHeaderSize, deadline)) return std::nullopt;
    Message m;
    m.header = DecodeHeader(head);
    m.body.assign(m.header.bodyLength, '\0');
    if (m.header.bodyLength && !ReadExactly(&m.body[0], m.body.size(), deadline))
      return std::nullopt;
    ParseBody(m.body, m.groups);
    return m;
  }

  // An accepted signal opening is followed at once by the server's leave
  // to open shared pages: empty, from the server. True when that is the
  // next message.
  bool ReadBrowsingLeave(milliseconds timeout = milliseconds(5000)) {
    auto m = Read(timeout);
    return m && m->header.msgId == e_msg_allow_create_collaborative_viewing && m->header.senderId == 0 &&
           m->header.extraParam == 0 && m->body.empty();
  }

  // Reads until a message with that id comes (others are skipped).
  std::optional<Message> ReadUntil(std::uint32_t msgId, milliseconds timeout = milliseconds(5000)) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      auto m = Read(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
      if (!m) return std::nullopt;
      if (m->header.msgId == msgId) return m;
    }
    return std::nullopt;
  }

  // True once the peer has closed the connection (waits up to the time-out).
  bool WaitClosed(milliseconds timeout = milliseconds(5000)) {
    const auto deadline = Clock::now() + timeout;
    // Whatever was still in flight is skipped a buffer at a time: a byte at
    // a time, the answers to a login took the whole time on a busy machine.
    char skipped[4096];
    while (Clock::now() < deadline) {
      if (socket_.WaitReadable(20) == 0) continue;
      const int n = socket_.Recv(skipped, sizeof skipped);
      if (n <= 0) return true;
    }
    return false;
  }

  bool Closed() const { return closed_; }
  void Close() { socket_.Close(); }

 private:
  bool ReadExactly(void* data, std::size_t length, Clock::time_point deadline) {
    char* p = static_cast<char*>(data);
    while (length > 0) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      const int ready = socket_.WaitReadable(static_cast<int>(left));
      if (ready == 0) return false;
      const int n = ready < 0 ? -1 : socket_.Recv(p, length);
      if (n <= 0) {
        closed_ = true;
        return false;
      }
      p += n;
      length -= static_cast<std::size_t>(n);
    }
    return true;
  }

  Socket socket_;
  bool closed_ = false;
};

// A UDP socket on an ephemeral port of 127.0.0.1.
class RawUdp {
 public:
  bool Open() { return socket_.BindUdp("127.0.0.1", 0); }
  std::uint16_t Port() const { return socket_.LocalPort(); }
  bool SendTo(std::uint16_t port, const std::string& bytes) {
    return socket_.SendTo(bytes.data(), bytes.size(), "127.0.0.1", port);
  }
  std::optional<std::string> Receive(milliseconds timeout) {
    if (socket_.WaitReadable(static_cast<int>(timeout.count())) <= 0) return std::nullopt;
    std::string buffer(65536, '\0');
    const int n = socket_.RecvFrom(&buffer[0], buffer.size(), nullptr, nullptr);
    if (n < 0) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
  }

 private:
  Socket socket_;
};

inline std::string U32Bytes(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  std::string out;
  for (std::uint32_t v : {a, b, c})
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  return out;
}

}  // namespace test
}  // namespace kivsim
