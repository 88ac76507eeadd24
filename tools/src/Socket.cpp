/*
 * Wraps one IPv4 socket handle, kept as an integer wide enough for either platform's native type,
 * in a move-only owner that closes it on destruction. ListenTcp, BindUdp and ConnectTcp each go
 * through Open, which closes any held handle and runs the once-only library start, then build the
 * address with MakeAddress; on any failure they close the handle, so the object ends invalid.
 * WaitReadable lets callers wait with a timeout before reading, and on POSIX Recv and SendAll
 * retry calls interrupted by a signal. Shutdown ends traffic but keeps the handle; Close releases
 * it.
 */
#include "Socket.h"

#include <cstring>
#include <mutex>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kivsim {

namespace {

#ifdef _WIN32
using NativeHandle = SOCKET;
// Winsock keeps its error code per thread, as POSIX does with errno, so this reads the failure of
// this thread's last call.
int LastError() { return WSAGetLastError(); }
#else
using NativeHandle = int;
int LastError() { return errno; }
#endif

// kInvalid (-1) turns into INVALID_SOCKET on Windows, since that value is all bits set.
NativeHandle Native(std::intptr_t h) { return static_cast<NativeHandle>(h); }

bool MakeAddress(const std::string& address, std::uint16_t port, sockaddr_in& out) {
  // Zeroing clears sin_zero and any platform-specific fields that bind and connect might otherwise
  // read as garbage.
  std::memset(&out, 0, sizeof(out));
  out.sin_family = AF_INET;
  out.sin_port = htons(port);
  if (address.empty() || address == "*" || address == "0.0.0.0") {
    out.sin_addr.s_addr = htonl(INADDR_ANY);
    return true;
  }
  return inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1;
}

std::string AddressText(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, const_cast<in_addr*>(&address.sin_addr), text, sizeof(text));
  return text;
}

}  // namespace

// call_once makes concurrent first calls start Winsock exactly once, and all of them see that one
// result; a failed start is not retried.
bool Socket::Startup() {
#ifdef _WIN32
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    WSADATA data;
    ok = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return ok;
#else
  return true;
#endif
}

std::string Socket::LastErrorText() { return "socket error " + std::to_string(LastError()); }

Socket::~Socket() { Close(); }

// The source is left invalid so its destructor does not close the handle this object now owns.
Socket::Socket(Socket&& other) noexcept : handle_(other.handle_) { other.handle_ = kInvalid; }

Socket& Socket::operator=(Socket&& other) noexcept {
  // Without this check a self-move would close the handle and then take the invalid value.
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = kInvalid;
  }
  return *this;
}

bool Socket::Open(int type, int protocol) {
  // Closing first keeps a reused object from leaking the handle it held.
  Close();
  if (!Startup()) return false;
  // A failed socket() returns INVALID_SOCKET or -1, both of which become kInvalid here, so IsValid
  // reports the failure.
  handle_ = static_cast<Handle>(socket(AF_INET, type, protocol));
  return IsValid();
}

bool Socket::ListenTcp(const std::string& address, std::uint16_t port, int backlog) {
  sockaddr_in addr;
  // Open runs before MakeAddress, so a bad address must still close the fresh handle.
  if (!Open(SOCK_STREAM, IPPROTO_TCP) || !MakeAddress(address, port, addr)) {
    Close();
    return false;
  }
  const NativeHandle s = Native(handle_);
#ifndef _WIN32
  // A fixed port can be taken again at once after a restart of the demo.
  int on = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
#endif
  // Short-circuit order means listen runs only after bind succeeds.
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(s, backlog) != 0) {
    Close();
    return false;
  }
  return true;
}

// With port 0 the system picks a free port, which LocalPort reads back.
bool Socket::BindUdp(const std::string& address, std::uint16_t port) {
  sockaddr_in addr;
  if (!Open(SOCK_DGRAM, IPPROTO_UDP) || !MakeAddress(address, port, addr)) {
    Close();
    return false;
  }
  const NativeHandle s = Native(handle_);
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    Close();
    return false;
  }
  return true;
}

bool Socket::ConnectTcp(const std::string& address, std::uint16_t port) {
  sockaddr_in addr;
  if (!Open(SOCK_STREAM, IPPROTO_TCP) || !MakeAddress(address, port, addr)) {
    Close();
    return false;
  }
  const NativeHandle s = Native(handle_);
  // This is a blocking connect with no timeout of its own.
  if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    Close();
    return false;
  }
  // Disables Nagle's delay so small messages leave at once; a failure here is ignored.
  int on = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
  return true;
}

// If accept fails, the invalid Socket is returned and the peer outputs are left untouched.
Socket Socket::Accept(std::string* peerAddress, std::uint16_t* peerPort) {
  sockaddr_in addr;
  std::memset(&addr, 0, sizeof(addr));
#ifdef _WIN32
  int size = sizeof(addr);
#else
  socklen_t size = sizeof(addr);
#endif
  NativeHandle s = accept(Native(handle_), reinterpret_cast<sockaddr*>(&addr), &size);
  Socket accepted(static_cast<Handle>(s));
  if (!accepted.IsValid()) return accepted;
  int on = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
  if (peerAddress) *peerAddress = AddressText(addr);
  if (peerPort) *peerPort = ntohs(addr.sin_port);
  return accepted;
}

// Returns 0 when getsockname fails.
std::uint16_t Socket::LocalPort() const {
  sockaddr_in addr;
  std::memset(&addr, 0, sizeof(addr));
#ifdef _WIN32
  int size = sizeof(addr);
#else
  socklen_t size = sizeof(addr);
#endif
  if (getsockname(Native(handle_), reinterpret_cast<sockaddr*>(&addr), &size) != 0) return 0;
  return ntohs(addr.sin_port);
}

int Socket::WaitReadable(int timeoutMs) const {
  if (!IsValid()) return -1;
#ifdef _WIN32
  fd_set set;
  FD_ZERO(&set);
  FD_SET(Native(handle_), &set);
  timeval tv;
  // Converts milliseconds for select: 1500 gives 1 s and 500000 µs.
  tv.tv_sec = timeoutMs / 1000;
  tv.tv_usec = (timeoutMs % 1000) * 1000;
  const int r = select(0, &set, nullptr, nullptr, &tv);
  return r > 0 ? 1 : (r == 0 ? 0 : -1);
#else
  pollfd p;
  p.fd = Native(handle_);
  p.events = POLLIN;
  p.revents = 0;
  int r;
  // Each retry after a signal restarts the full timeout, so the total wait can exceed timeoutMs.
  do {
    r = poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  return r > 0 ? 1 : (r == 0 ? 0 : -1);
#endif
}

// A zero length returns true without a call. Treating 0 bytes written as failure keeps the loop
// from spinning.
bool Socket::SendAll(const void* data, std::size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
#ifdef _WIN32
    // Winsock's send takes an int length, so each call sends at most 0x10000 bytes.
    const int chunk = length > 0x10000 ? 0x10000 : static_cast<int>(length);
    const int n = send(Native(handle_), p, chunk, 0);
#else
    // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising SIGPIPE.
    const ssize_t n = send(Native(handle_), p, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
#endif
    if (n <= 0) return false;
    p += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

int Socket::Recv(void* data, std::size_t length) {
#ifdef _WIN32
  const int n = recv(Native(handle_), static_cast<char*>(data), static_cast<int>(length), 0);
#else
  ssize_t n;
  do {
    n = recv(Native(handle_), data, length, 0);
  } while (n < 0 && errno == EINTR);
#endif
  return n < 0 ? -1 : static_cast<int>(n);
}

// A datagram goes out in a single call, so a short count counts as failure just as an error does.
bool Socket::SendTo(const void* data, std::size_t length, const std::string& address,
                    std::uint16_t port) {
  sockaddr_in addr;
  if (!MakeAddress(address, port, addr)) return false;
#ifdef _WIN32
  const int n = sendto(Native(handle_), static_cast<const char*>(data), static_cast<int>(length),
                       0, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
#else
  const ssize_t n = sendto(Native(handle_), data, length, MSG_NOSIGNAL,
                           reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
#endif
  return n >= 0 && static_cast<std::size_t>(n) == length;
}

// Unlike Recv, an interrupted POSIX call is not retried; the sender outputs are filled only on
// success.
int Socket::RecvFrom(void* data, std::size_t length, std::string* address, std::uint16_t* port) {
  sockaddr_in addr;
  std::memset(&addr, 0, sizeof(addr));
#ifdef _WIN32
  int size = sizeof(addr);
  const int n = recvfrom(Native(handle_), static_cast<char*>(data), static_cast<int>(length), 0,
                         reinterpret_cast<sockaddr*>(&addr), &size);
#else
  socklen_t size = sizeof(addr);
  const ssize_t n =
      recvfrom(Native(handle_), data, length, 0, reinterpret_cast<sockaddr*>(&addr), &size);
#endif
  if (n < 0) return -1;
  if (address) *address = AddressText(addr);
  if (port) *port = ntohs(addr.sin_port);
  return static_cast<int>(n);
}

// The peer sees the end of the stream, but the handle stays open until Close.
void Socket::Shutdown() {
  if (!IsValid()) return;
#ifdef _WIN32
  shutdown(Native(handle_), SD_BOTH);
#else
  shutdown(Native(handle_), SHUT_RDWR);
#endif
}

void Socket::Close() {
  if (!IsValid()) return;
#ifdef _WIN32
  closesocket(Native(handle_));
#else
  close(Native(handle_));
#endif
  // Resetting makes a second Close, and the destructor after it, do nothing.
  handle_ = kInvalid;
}

}  // namespace kivsim
