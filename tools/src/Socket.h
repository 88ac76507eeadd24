// A small socket wrapper over Winsock (Windows) and POSIX sockets, IPv4
// only, enough for the simulator's listeners, connections and datagrams.
// Reads never block without bound: callers wait with WaitReadable in short
// steps so that a stop request is seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kivsim {

class Socket {
 public:
  Socket() = default;
  ~Socket();
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Starts the socket library once per process (Winsock); true elsewhere.
  static bool Startup();
  // The last socket error of this thread as text (for messages).
  static std::string LastErrorText();

  bool IsValid() const { return handle_ != kInvalid; }

  bool ListenTcp(const std::string& address, std::uint16_t port, int backlog = 32);
  bool BindUdp(const std::string& address, std::uint16_t port);
  bool ConnectTcp(const std::string& address, std::uint16_t port);
  // An accepted connection, or an invalid socket.
  Socket Accept(std::string* peerAddress = nullptr, std::uint16_t* peerPort = nullptr);
  std::uint16_t LocalPort() const;

  // 1 readable (or closed), 0 time-out, -1 error.
  int WaitReadable(int timeoutMs) const;
  // Writes everything; false on failure.
  bool SendAll(const void* data, std::size_t length);
  // > 0 bytes read, 0 orderly close, -1 error.
  int Recv(void* data, std::size_t length);
  bool SendTo(const void* data, std::size_t length, const std::string& address,
              std::uint16_t port);
  int RecvFrom(void* data, std::size_t length, std::string* address, std::uint16_t* port);

  // Ends both directions at once (the peer sees the close); the handle
  // stays valid until Close.
  void Shutdown();
  void Close();

 private:
  using Handle = std::intptr_t;
  static constexpr Handle kInvalid = -1;
  explicit Socket(Handle handle) : handle_(handle) {}
  // A new IPv4 socket of the given type in place of any held one.
  bool Open(int type, int protocol);

  Handle handle_ = kInvalid;
};

}  // namespace kivsim
