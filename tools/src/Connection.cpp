#include "Connection.h"

#include <algorithm>
#include <cstring>

namespace kivsim {

namespace {
constexpr int kPollStepMs = 50;
constexpr std::size_t kReadBufferSize = 65536;
constexpr std::size_t kMaxPending = 65536;
}

Connection::Connection(Socket socket, std::uint64_t id, std::string peerAddress,
                       std::uint16_t peerPort)
    : id_(id),
      peerAddress_(std::move(peerAddress)),
      peerPort_(peerPort),
      socket_(std::move(socket)),
      lastSend_(Clock::now()) {}

Connection::~Connection() { Close(); }

// Bytes come out of a buffer filled by as large reads as the socket has
// ready: a channel of small messages costs a few calls per burst rather than
// two per message (each is a round trip to the Wine server there).
bool Connection::ReadExactly(void* data, std::size_t length) {
  char* p = static_cast<char*>(data);
  while (length > 0) {
    if (closed_) return false;
    if (readAt_ == readEnd_) {
      const int ready = socket_.WaitReadable(kPollStepMs);
      if (ready == 0) continue;
      if (ready < 0 || closed_) return false;
      if (readBuffer_.empty()) readBuffer_.resize(kReadBufferSize);
      const int n = socket_.Recv(readBuffer_.data(), readBuffer_.size());
      if (n <= 0) return false;
      readAt_ = 0;
      readEnd_ = static_cast<std::size_t>(n);
    }
    const std::size_t take = std::min(length, readEnd_ - readAt_);
    std::memcpy(p, readBuffer_.data() + readAt_, take);
    readAt_ += take;
    p += take;
    length -= take;
  }
  return true;
}

Connection::ReadResult Connection::Read(Header& header, std::string& body) {
  std::uint8_t head[kHeaderSize];
  if (!ReadExactly(head, sizeof(head))) return ReadResult::Closed;
  header = DecodeHeader(head);
  if (header.bodyLength > kMaxBodyLength) return ReadResult::Invalid;
  body.assign(header.bodyLength, '\0');
  if (header.bodyLength != 0 && !ReadExactly(&body[0], body.size())) return ReadResult::Closed;
  return ReadResult::Message;
}

bool Connection::Send(std::uint32_t msgId, std::uint32_t senderId, std::uint32_t extraParam,
                      const std::string& body) {
  const std::string bytes = EncodeMessage(msgId, senderId, extraParam, body);
  return SendEncoded(bytes);
}

bool Connection::SendEncoded(const std::string& bytes) {
  if (bytes.empty()) return false;
  {
    std::lock_guard<std::mutex> lock(pendingMutex_);
    if (closed_) return false;
    const bool leave = writing_ && pending_.size() < kMaxPending;
    pending_ += bytes;
    if (leave) return true;  // the writing thread takes it on
  }
  // Everything pending is written, this caller's bytes among it (unless the
  // thread before has already written them).
  std::lock_guard<std::mutex> lock(writeMutex_);
  std::string out;
  for (;;) {
    {
      std::lock_guard<std::mutex> pending(pendingMutex_);
      out.clear();
      out.swap(pending_);
      writing_ = !out.empty();
    }
    if (out.empty()) return true;
    if (closed_ || !socket_.SendAll(out.data(), out.size())) {
      std::lock_guard<std::mutex> pending(pendingMutex_);
      pending_.clear();  // the connection is broken: nothing more goes out
      writing_ = false;
      return false;
    }
    lastSend_ = Clock::now();
  }
}

void Connection::Close() {
  std::lock_guard<std::mutex> lock(writeMutex_);
  if (closed_.exchange(true)) return;
  // Shutdown alone: the owner may be waiting on the handle; it is released
  // with the object.
  socket_.Shutdown();
}

Clock::time_point Connection::LastSend() const {
  std::lock_guard<std::mutex> lock(writeMutex_);
  return lastSend_;
}

}  // namespace kivsim
