// A media server's UDP probe responder: answers the launcher's 12-byte
// probe {0, server id, sequence} with {1, server id, sequence} (each a
// big-endian u32), after a configurable delay, or stays silent.
#pragma once

#include "SimState.h"
#include "Socket.h"

#include <thread>

namespace kivsim {

class MediaResponder {
 public:
  MediaResponder(SimState& state, std::uint32_t serverId);
  ~MediaResponder();

  bool Start(const std::string& address, std::uint16_t port, std::string* error);
  void Stop();
  std::uint32_t ServerId() const { return serverId_; }
  std::uint16_t Port() const { return port_; }

 private:
  void Loop();
  void Reply(const std::string& bytes, const std::string& address, std::uint16_t port);

  SimState& state_;
  const std::uint32_t serverId_;
  Socket socket_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex sendMutex_;  // guards sends on socket_ and its closing
};

}  // namespace kivsim
