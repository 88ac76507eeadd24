// TCP sockets: connecting, listening, accepting, reading and writing.
#include <ptlib/sockets.h>

#include "SocketSystem.h"

using namespace SocketSystem;

// ---- PTCPSocket -----------------------------------------------------------

PTCPSocket::PTCPSocket(WORD port) : PIPSocket("tcp", port) {}

PTCPSocket::~PTCPSocket() = default;

// A failed name lookup reports NotFound and returns before the socket is closed or opened.
bool PTCPSocket::Connect(const PString& host)
{
  Address addr;
  if (!GetHostAddress(host, addr))
    return SetErrorValues(NotFound, 0);
  return Connect(addr);
}

bool PTCPSocket::Connect(const Address& addr)
{
  // Passes the any-address of the peer's IP version with local port 0, so the full overload binds
  // only if InterfaceFor turns it into a specific address.
  return Connect(Address::GetAny(addr.GetVersion()), 0, addr);
}

bool PTCPSocket::Connect(const Address& iface, const Address& addr)
{
  return Connect(iface, 0, addr);
}

bool PTCPSocket::Connect(const Address& iface, WORD localPort, const Address& addr)
{
  Close();
  // m_port is the remote port here. Close runs first, so even a rejected call leaves the socket
  // closed.
  if (!addr.IsValid() || addr.IsAny() || m_port == 0)
    return SetErrorValues(BadParameter, 0);
  const unsigned version = addr.GetVersion();
  if (!OpenSocket(SOCK_STREAM, version))
    return false;
  const Address local = InterfaceFor(iface, version);
  // Binds only when a local port or a specific interface is asked for; otherwise the system picks
  // both during connect. A bind failure closes the socket but keeps the bind's error.
  if ((localPort != 0 || !local.IsAny()) && !Bind(local, localPort, AddressIsExclusive)) {
    return CloseKeepingError();
  }

  // Every path after a successful BeginUse goes through ok and reaches EndUse, which is why the
  // branches below set ok instead of returning.
  const Handle h = BeginUse(LastGeneralError);
  if (h == InvalidHandle)
    return false;
  sockaddr_storage sa;
  const SockLen len = ToSockAddr(addr, m_port, sa);
  bool ok = true;
  // When connect reports that it is still in progress, the code waits for writability within the
  // read timeout, then reads SO_ERROR to learn whether the connection was made.
  if (::connect(Sys(h), reinterpret_cast<sockaddr*>(&sa), len) != 0) {
    const int err = LastSocketError();
    if (!InProgress(err)) {
      ok = SetOSError(err, LastGeneralError);
    } else if (!WaitForIO(h, true, GetReadTimeout(), LastGeneralError)) {
      ok = false;  // time-out, or closed meanwhile
    } else {
      int soError = 0;
      SockLen soLen = sizeof(soError);
      if (::getsockopt(Sys(h), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &soLen) != 0)
        ok = ConvertOSError(LastGeneralError);
      else if (soError != 0)
        ok = SetOSError(soError, LastGeneralError);
    }
  }
  EndUse();
  if (!ok) {
    return CloseKeepingError();
  }
  return SetErrorValues(NoError, 0);
}

bool PTCPSocket::Listen(unsigned queueSize, WORD port, Reusability reuse)
{
  // Uses the IPv4 any-address, so this overload never listens on IPv6.
  return Listen(Address::GetAny(4), queueSize, port, reuse);
}

bool PTCPSocket::Listen(const Address& iface, unsigned queueSize, WORD port, Reusability reuse)
{
  Close();
  if (!iface.IsValid())
    return SetErrorValues(BadParameter, 0);
  if (!OpenSocket(SOCK_STREAM, iface.GetVersion()) || !Bind(iface, port, reuse)) {
    return CloseKeepingError();
  }
  const Handle h = BeginUse(LastGeneralError);
  if (h == InvalidHandle)
    return false;
  // A queueSize of 0 becomes a backlog of 5. On failure the error is recorded and ok takes
  // ConvertOSError's result.
  const bool ok = ::listen(Sys(h), static_cast<int>(queueSize > 0 ? queueSize : 5)) == 0 ||
                  ConvertOSError(LastGeneralError);
  EndUse();
  Address bound;
  WORD boundPort = 0;
  // Reading back the bound address makes m_port the real port, so Listen(5, 0) bound by the system
  // to 49152 leaves m_port at 49152.
  if (!ok || !GetLocalAddress(bound, boundPort)) {
    return CloseKeepingError();
  }
  m_port = boundPort;
  return true;
}

bool PTCPSocket::Accept(PSocket& listener)
{
  Close();
  // The listener's handle stays in use for the whole wait-and-accept loop and is released just
  // after it.
  const Handle lh = listener.BeginUse(LastGeneralError);
  if (lh == InvalidHandle)
    return SetErrorValues(NotOpen, 0);
  bool ok = false;
  SysSocket s = 0;
  const auto waitForPeer = [&] {
    if (listener.WaitForIO(lh, false, listener.GetReadTimeout(), LastGeneralError))
      return true;
    // A failed or timed-out wait copies the listener's error onto this socket.
    SetErrorValues(listener.GetErrorCode(), listener.GetErrorNumber());
    return false;
  };
  // AfterError decides whether an accept error retries (after waiting again) or ends the loop;
  // only an ending error is recorded.
  TryUntilFinished(true, waitForPeer, [&] {
    s = ::accept(Sys(lh), nullptr, nullptr);
#ifdef _WIN32
    ok = s != INVALID_SOCKET;
#else
    ok = s >= 0;
#endif
    if (ok)
      return Attempt::Finished;
    const int err = LastSocketError();
    const Attempt next = AfterError(err);
    if (next == Attempt::Finished)
      SetOSError(err, LastGeneralError);
    return next;
  });
  listener.EndUse();
  if (!ok)
    return false;
  // The new socket is made non-blocking before SetHandle takes it, so on failure it is closed here
  // by hand.
  if (!SetNonBlocking(s)) {
    const int err = LastSocketError();
    CloseSystemSocket(s);
    return SetOSError(err, LastGeneralError);
  }
  SetHandle(static_cast<Handle>(s));
  Address peer;
  WORD peerPort = 0;
  // m_port becomes the peer's port; if that lookup fails the accept still succeeds and m_port
  // keeps its value.
  if (GetPeerAddress(peer, peerPort))
    m_port = peerPort;
  return SetErrorValues(NoError, 0);
}

bool PTCPSocket::Read(void* buf, PINDEX len)
{
  // Reset first so every failure path reports zero bytes read.
  SetLastReadCount(0);
  if (buf == nullptr || len < 0)
    return SetErrorValues(BadParameter, 0, LastReadError);
  const Handle h = BeginUse(LastReadError);
  if (h == InvalidHandle)
    return false;
  bool ok = false;
  const auto waitForData = [&] { return WaitForIO(h, false, GetReadTimeout(), LastReadError); };
  TryUntilFinished(false, waitForData, [&] {
    // Returns after the first chunk received, which may be shorter than len.
    const auto n = ::recv(Sys(h), static_cast<char*>(buf), static_cast<int>(len), 0);
    if (n > 0) {
      SetLastReadCount(static_cast<PINDEX>(n));
      ok = SetErrorValues(NoError, 0, LastReadError);
      return Attempt::Finished;
    }
    if (n == 0) {
      // The end of the stream (or a closed socket) fails the read.
      if (!IsOpen())
        SetErrorValues(Interrupted, 0, LastReadError);
      else
        SetErrorValues(NoError, 0, LastReadError);
      // Only a zero-length request succeeds here; Read(buf, 0) returns true, while the end of the
      // stream with len > 0 returns false.
      ok = len == 0;
      return Attempt::Finished;
    }
    const int err = LastSocketError();
    const Attempt next = AfterError(err);
    if (next == Attempt::Finished)
      SetOSError(err, LastReadError);
    return next;
  });
  EndUse();
  return ok;
}

bool PTCPSocket::Write(const void* buf, PINDEX len)
{
  SetLastWriteCount(0);
  if ((buf == nullptr && len > 0) || len < 0)
    return SetErrorValues(BadParameter, 0, LastWriteError);
  const Handle h = BeginUse(LastWriteError);
  if (h == InvalidHandle)
    return false;
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, so the whole write, across all partial sends, fits in one timeout;
  // a negative timeout becomes 0.
  const bool endless = GetWriteTimeout() >= PMaxTimeInterval;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(std::max(0LL, GetWriteTimeout().GetMilliSeconds()));
  PINDEX done = 0;
  bool failed = false;
  const auto waitForRoom = [&] {
    // The wait is recomputed each time: with a 5000 ms timeout and 3000 ms already gone it waits
    // 2000 ms, and after the deadline it waits 0.
    long long remaining = PMaxTimeInterval.GetMilliSeconds();
    if (!endless)
      remaining = std::max(0LL, static_cast<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    return WaitForIO(h, true, PTimeInterval(remaining), LastWriteError);
  };
  // A partly sent buffer waits for room before the rest goes.
  const bool sent = len == 0 || TryUntilFinished(false, waitForRoom, [&] {
    const auto n = ::send(Sys(h), static_cast<const char*>(buf) + done, static_cast<int>(len - done),
                          MSG_NOSIGNAL);
    if (n >= 0) {
      done += static_cast<PINDEX>(n);
      // With len 1000 and a first send of 600, done becomes 600 and the loop waits for room before
      // sending the remaining 400.
      return done < len ? Attempt::WaitAndRetry : Attempt::Finished;
    }
    const int err = LastSocketError();
    const Attempt next = AfterError(err);
    if (next == Attempt::Finished) {
      failed = true;
      // A socket closed by another thread fails as interrupted, as it would
      // have in the wait.
      if (IsOpen())
        SetOSError(err, LastWriteError);
      else
        SetErrorValues(Interrupted, 0, LastWriteError);
    }
    return next;
  });
  EndUse();
  // Bytes already sent are reported even when the write times out or fails.
  SetLastWriteCount(done);
  // sent is false when the loop ended without finishing; failed marks a send error. Both must be
  // clear for success.
  return sent && !failed ? SetErrorValues(NoError, 0, LastWriteError) : false;
}

bool PTCPSocket::SetOption(int level, int name, const void* value, int size)
{
  const Handle h = BeginUse(LastGeneralError);
  if (h == InvalidHandle)
    return false;
  const bool ok = ::setsockopt(Sys(h), level, name, static_cast<const char*>(value),
                               static_cast<SockLen>(size)) == 0 || ConvertOSError(LastGeneralError);
  EndUse();
  return ok;
}

bool PTCPSocket::SetNoDelay(bool on)
{
  int value = on ? 1 : 0;
  return SetOption(IPPROTO_TCP, TCP_NODELAY, &value, sizeof(value));
}

bool PTCPSocket::SetLinger(bool on, int seconds)
{
  linger value;
  value.l_onoff = on ? 1 : 0;
  // The cast fits seconds into the platform's own l_linger type.
  value.l_linger = static_cast<decltype(value.l_linger)>(seconds);
  return SetOption(SOL_SOCKET, SO_LINGER, &value, sizeof(value));
}

bool PTCPSocket::ShutdownWrite()
{
  const Handle h = BeginUse(LastGeneralError);
  if (h == InvalidHandle)
    return false;
#ifdef _WIN32
  // Only the sending direction is shut down; the socket can still read what the peer sends until
  // its end of stream.
  const bool ok = ::shutdown(Sys(h), SD_SEND) == 0 || ConvertOSError(LastGeneralError);
#else
  const bool ok = ::shutdown(Sys(h), SHUT_WR) == 0 || ConvertOSError(LastGeneralError);
#endif
  EndUse();
  return ok;
}
