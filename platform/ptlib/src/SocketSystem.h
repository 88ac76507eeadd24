// The system side shared by the socket units (Sockets.cpp: the socket base,
// addresses and IP sockets; TCPSocket.cpp; UDPSocket.cpp): the system's
// socket calls, error codes and socket addresses on Winsock and POSIX.
#pragma once

#include <ptlib/sockets.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ostream>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif
typedef SOCKET SysSocket;
typedef int SockLen;
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
typedef int SysSocket;
typedef socklen_t SockLen;
#endif

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0
#endif

namespace SocketSystem {

// Every socket is non-blocking: a thread waits only in select/poll, in slices
// of at most this long, and looks between slices whether another thread has
// closed the socket. Close also shuts the socket down, which wakes the waiter
// at once where the system does so.
inline const long long kWaitSliceMs = 200;

#ifdef _WIN32
inline void EnsureWinsock()
{
  struct Startup {
    Startup()
    {
      WSADATA data;
      WSAStartup(MAKEWORD(2, 2), &data);
    }
  };
  static Startup startup;
}

inline int LastSocketError() { return WSAGetLastError(); }
inline bool WouldBlock(int err) { return err == WSAEWOULDBLOCK; }
inline bool InProgress(int err) { return err == WSAEWOULDBLOCK || err == WSAEINPROGRESS; }
inline bool IsInterruptedCall(int) { return false; }
inline const int kTimeoutError = WSAETIMEDOUT;

inline void CloseSystemSocket(SysSocket s)
{
  // A lingering close of a non-blocking socket fails instead of lingering.
  u_long blocking = 0;
  ioctlsocket(s, FIONBIO, &blocking);
  closesocket(s);
}

inline bool SetNonBlocking(SysSocket s)
{
  u_long nonBlocking = 1;
  return ioctlsocket(s, FIONBIO, &nonBlocking) == 0;
}
#else
inline void EnsureWinsock() {}
inline int LastSocketError() { return errno; }
inline bool WouldBlock(int err) { return err == EWOULDBLOCK || err == EAGAIN; }
inline bool InProgress(int err) { return err == EINPROGRESS; }
inline bool IsInterruptedCall(int err) { return err == EINTR; }
inline const int kTimeoutError = ETIMEDOUT;

inline void CloseSystemSocket(SysSocket s)
{
  ::close(s);
}

inline bool SetNonBlocking(SysSocket s)
{
  const int flags = fcntl(s, F_GETFL, 0);
  return flags >= 0 && fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}
#endif

// One try of a non-blocking call: finished (its result or error recorded), to
// be tried again once the socket is ready, or to be tried again at once (a
// call a signal interrupted).
enum class Attempt { Finished, WaitAndRetry, RetryNow };

// What a failed call's system error asks for: a call that would block waits,
// an interrupted one is tried again at once, anything else is final.
inline Attempt AfterError(int err)
{
  if (IsInterruptedCall(err))
    return Attempt::RetryNow;
  return WouldBlock(err) ? Attempt::WaitAndRetry : Attempt::Finished;
}

// Runs `once` until it finishes. Sockets are non-blocking, so a call is
// tried first and `wait` (false on a time-out or close, its error recorded)
// runs only when the system had nothing yet, or before the first try when
// asked. False when a wait failed.
template <class Wait, class Once>
bool TryUntilFinished(bool waitFirst, Wait wait, Once once)
{
  bool waitNow = waitFirst;
  for (;;) {
    if (waitNow && !wait())
      return false;
    const Attempt attempt = once();
    if (attempt == Attempt::Finished)
      return true;
    waitNow = attempt == Attempt::WaitAndRetry;
  }
}

inline SysSocket Sys(PSocket::Handle h) { return static_cast<SysSocket>(h); }

// The socket address of an address and port; the length, 0 when invalid.
inline SockLen ToSockAddr(const PIPSocket::Address& addr, WORD port, sockaddr_storage& sa)
{
  std::memset(&sa, 0, sizeof(sa));
  if (addr.GetVersion() == 4) {
    sockaddr_in& in = reinterpret_cast<sockaddr_in&>(sa);
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    std::memcpy(&in.sin_addr, addr.GetBytes(), 4);
    return sizeof(sockaddr_in);
  }
  if (addr.GetVersion() == 6) {
    sockaddr_in6& in6 = reinterpret_cast<sockaddr_in6&>(sa);
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(port);
    std::memcpy(&in6.sin6_addr, addr.GetBytes(), 16);
    return sizeof(sockaddr_in6);
  }
  return 0;
}

inline bool FromSockAddr(const sockaddr_storage& sa, PIPSocket::Address& addr, WORD& port)
{
  if (sa.ss_family == AF_INET) {
    const sockaddr_in& in = reinterpret_cast<const sockaddr_in&>(sa);
    addr = PIPSocket::Address(4, reinterpret_cast<const BYTE*>(&in.sin_addr));
    port = ntohs(in.sin_port);
    return true;
  }
  if (sa.ss_family == AF_INET6) {
    const sockaddr_in6& in6 = reinterpret_cast<const sockaddr_in6&>(sa);
    addr = PIPSocket::Address(16, reinterpret_cast<const BYTE*>(&in6.sin6_addr));
    port = ntohs(in6.sin6_port);
    return true;
  }
  return false;
}

inline bool AllDigits(const PString& text)
{
  if (text.IsEmpty())
    return false;
  for (PINDEX i = 0; i < text.GetLength(); ++i)
    if (text[i] < '0' || text[i] > '9')
      return false;
  return true;
}

// The any-address of the version when the interface is of another version.
inline PIPSocket::Address InterfaceFor(const PIPSocket::Address& iface, unsigned version)
{
  if (iface.IsValid() && iface.GetVersion() == version)
    return iface;
  return PIPSocket::Address::GetAny(version);
}

}  // namespace SocketSystem
