/*
 * Binds a UDP socket for one media server and runs a thread that logs every datagram it receives.
 * It answers only those of exactly 12 bytes, looking up the server's delay and silent flag in the
 * configuration on each probe. A reply is sent at once from the thread, or later through
 * state_.scheduler. sendMutex_ makes the close in Stop and every reply exclusive, and stopping_ is
 * checked under that lock, so a scheduled reply that runs after Stop sends nothing.
 */
#include "MediaResponder.h"

namespace kivsim {

namespace {
constexpr int kStepMs = 50;
constexpr std::size_t kProbeSize = 12;
}  // namespace

MediaResponder::MediaResponder(SimState& state, std::uint32_t serverId)
    : state_(state), serverId_(serverId) {}

MediaResponder::~MediaResponder() { Stop(); }

// port_ takes the socket's reported local port rather than the requested one.
bool MediaResponder::Start(const std::string& address, std::uint16_t port, std::string* error) {
  if (!socket_.BindUdp(address, port)) {
    if (error)
      *error = "media server " + std::to_string(serverId_) + ": cannot bind the probe port " +
               address + ":" + std::to_string(port);
    return false;
  }
  port_ = socket_.LocalPort();
  stopping_ = false;
  thread_ = std::thread([this] { Loop(); });
  return true;
}

// The thread is joined before the close, and the close happens under sendMutex_, so no reply is
// mid-send on a closing socket.
void MediaResponder::Stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(sendMutex_);
  socket_.Close();
}

// Responder thread.
void MediaResponder::Loop() {
  // Large enough for any UDP datagram. Every datagram received is logged, probe or not.
  std::string buffer(65536, '\0');
  while (!stopping_) {
    if (socket_.WaitReadable(kStepMs) <= 0) continue;
    std::string address;
    std::uint16_t port = 0;
    const int n = socket_.RecvFrom(&buffer[0], buffer.size(), &address, &port);
    if (n < 0) continue;
    ReceivedDatagram d;
    d.probe = true;
    d.serverId = serverId_;
    d.bytes.assign(buffer.data(), static_cast<std::size_t>(n));
    d.fromAddress = address;
    d.fromPort = port;
    d.arrival = Clock::now();
    // Copied before d is moved into the log.
    const std::string bytes = d.bytes;
    state_.log.AddDatagram(std::move(d));
    if (bytes.size() != kProbeSize) continue;  // not a probe: no answer

    std::uint32_t delayMs = 0;
    bool silent = false;
    {
      std::lock_guard<std::mutex> lock(state_.mutex);
      // Read on every probe, so a changed delay applies to the next probe. A server id missing
      // from the configuration means no delay and a reply.
      for (const MediaServer& m : state_.config.mediaServers) {
        if (m.id == serverId_) {
          delayMs = m.replyDelayMs;
          silent = m.silent;
          break;
        }
      }
    }
    if (silent) continue;
    if (delayMs == 0) {
      Reply(bytes, address, port);
    } else {
      // The responder's lifetime covers the scheduler's: the simulator
      // stops the scheduler before its responders.
      state_.scheduler.RunAfter(milliseconds(delayMs),
                                [this, bytes, address, port] { Reply(bytes, address, port); });
    }
  }
}

// Overwrites the first four bytes with the big-endian value 1 and echoes the rest. Only 12-byte
// probes reach here, so indexes 0 to 3 exist.
void MediaResponder::Reply(const std::string& probe, const std::string& address,
                           std::uint16_t port) {
  std::string reply = probe;
  reply[0] = 0;
  reply[1] = 0;
  reply[2] = 0;
  reply[3] = 1;
  std::lock_guard<std::mutex> lock(sendMutex_);
  if (stopping_ || !socket_.IsValid()) return;
  socket_.SendTo(reply.data(), reply.size(), address, port);
}

}  // namespace kivsim
