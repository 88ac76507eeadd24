// UDP sockets: listening, send addresses, datagrams.
#include <ptlib/sockets.h>

#include "SocketSystem.h"

using namespace SocketSystem;

// ---- PUDPSocket -----------------------------------------------------------

PUDPSocket::PUDPSocket(WORD port) : PIPSocket("udp", port)
{
  // The constructor's port is also the default destination port for Write.
  m_sendPort = port;
}

PUDPSocket::~PUDPSocket() = default;

bool PUDPSocket::Listen(unsigned queueSize, WORD port, Reusability reuse)
{
  // With no interface given, it binds the IPv4 any-address.
  return Listen(Address::GetAny(4), queueSize, port, reuse);
}

// The queue size is ignored, since datagram sockets have no accept queue.
bool PUDPSocket::Listen(const Address& iface, unsigned, WORD port, Reusability reuse)
{
  // Closing first lets a second Listen reopen the socket with the version of the new interface.
  Close();
  if (!iface.IsValid())
    return SetErrorValues(BadParameter, 0);
  Address bound;
  WORD boundPort = 0;
  if (!OpenSocket(SOCK_DGRAM, iface.GetVersion()) || !Bind(iface, port, reuse) ||
      !GetLocalAddress(bound, boundPort)) {
    return CloseKeepingError();
  }
  // A port of 0 gets an ephemeral port from the system. Reading it back makes GetPort report the
  // real number.
  m_port = boundPort;
  return true;
}

// This lets WriteTo send from a socket that never listened, opening it with the destination's IP
// version.
bool PUDPSocket::EnsureOpen(unsigned version)
{
  if (IsOpen())
    return true;
  return OpenSocket(SOCK_DGRAM, version);
}

void PUDPSocket::SetSendAddress(const Address& addr, WORD port)
{
  // One mutex guards both the send address and the last receive address, because other threads may
  // read them.
  std::lock_guard<std::mutex> lock(m_addressMutex);
  m_sendAddress = addr;
  m_sendPort = port;
}

void PUDPSocket::GetSendAddress(Address& addr, WORD& port) const
{
  std::lock_guard<std::mutex> lock(m_addressMutex);
  addr = m_sendAddress;
  port = m_sendPort;
}

void PUDPSocket::GetLastReceiveAddress(Address& addr, WORD& port) const
{
  std::lock_guard<std::mutex> lock(m_addressMutex);
  addr = m_lastReceiveAddress;
  port = m_lastReceivePort;
}

bool PUDPSocket::Read(void* buf, PINDEX len)
{
  Address addr;
  WORD port = 0;
  // The source is thrown away here, but ReadFrom still records it as the last receive address.
  return ReadFrom(buf, len, addr, port);
}

bool PUDPSocket::Write(const void* buf, PINDEX len)
{
  Address addr;
  WORD port = 0;
  GetSendAddress(addr, port);
  // If no send address was ever set, WriteTo's checks reject the default address with
  // BadParameter.
  return WriteTo(buf, len, addr, port);
}

bool PUDPSocket::ReadFrom(void* buf, PINDEX len, Address& addr, WORD& port)
{
  SetLastReadCount(0);
  // A null buffer is allowed only with a length of zero.
  if ((buf == nullptr && len > 0) || len < 0)
    return SetErrorValues(BadParameter, 0, LastReadError);
  const Handle h = BeginUse(LastReadError);
  if (h == InvalidHandle)
    return false;
  bool ok = false;
  const auto waitForDatagram = [&] { return WaitForIO(h, false, GetReadTimeout(), LastReadError); };
  // The attempt lambda returns Finished to stop. Any other value comes from AfterError and leads
  // to another try, with waitForDatagram as the wait step.
  TryUntilFinished(false, waitForDatagram, [&] {
    sockaddr_storage sa;
    std::memset(&sa, 0, sizeof(sa));
    SockLen saLen = sizeof(sa);
#ifdef _WIN32
    const int n = ::recvfrom(Sys(h), static_cast<char*>(buf), static_cast<int>(len), 0,
                             reinterpret_cast<sockaddr*>(&sa), &saLen);
    const int err = n < 0 ? LastSocketError() : 0;
    // Windows reports a datagram larger than the buffer as WSAEMSGSIZE. The buffer holds its first
    // len bytes, the rest is lost, and the read counts len bytes with BufferTooSmall.
    if (n < 0 && err == WSAEMSGSIZE) {
      FromSockAddr(sa, addr, port);
      SetLastReadCount(len);
      SetErrorValues(BufferTooSmall, err, LastReadError);
      return Attempt::Finished;
    }
#else
    // MSG_TRUNC makes the call tell the datagram's whole length.
    const ssize_t n = ::recvfrom(Sys(h), buf, static_cast<size_t>(len), MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&sa), &saLen);
    const int err = n < 0 ? LastSocketError() : 0;
    // With MSG_TRUNC, n is the datagram's full size. A 10-byte datagram read into a 4-byte buffer
    // gives n = 10 > 4, so the count is 4 and the error is BufferTooSmall.
    if (n > static_cast<ssize_t>(len)) {
      FromSockAddr(sa, addr, port);
      SetLastReadCount(len);
      SetErrorValues(BufferTooSmall, EMSGSIZE, LastReadError);
      return Attempt::Finished;
    }
#endif
    if (n >= 0) {
      // A receive that completes after the socket was closed is reported as Interrupted, not as
      // data.
      if (!IsOpen()) {
        SetErrorValues(Interrupted, 0, LastReadError);
        return Attempt::Finished;
      }
      FromSockAddr(sa, addr, port);
      SetLastReadCount(static_cast<PINDEX>(n));
      ok = SetErrorValues(NoError, 0, LastReadError);
      return Attempt::Finished;
    }
    const Attempt next = AfterError(err);
    if (next == Attempt::Finished)
      SetOSError(err, LastReadError);
    return next;
  });
  EndUse();
  // The source is recorded for truncated reads, where the count is above 0 but ok is false. It is
  // also recorded for zero-length datagrams, where ok is true with a count of 0.
  if (GetLastReadCount() > 0 || ok) {
    std::lock_guard<std::mutex> lock(m_addressMutex);
    m_lastReceiveAddress = addr;
    m_lastReceivePort = port;
  }
  return ok;
}

bool PUDPSocket::WriteTo(const void* buf, PINDEX len, const Address& addr, WORD port)
{
  SetLastWriteCount(0);
  // Destinations with the any-address or port 0 are refused before any socket is opened.
  if ((buf == nullptr && len > 0) || len < 0 || !addr.IsValid() || addr.IsAny() || port == 0)
    return SetErrorValues(BadParameter, 0, LastWriteError);
  if (!EnsureOpen(addr.GetVersion())) {
    // Copies the failure from opening into the write error slot, where callers look after a write.
    SetErrorValues(GetErrorCode(), GetErrorNumber(), LastWriteError);
    return false;
  }
  const Handle h = BeginUse(LastWriteError);
  if (h == InvalidHandle)
    return false;
  sockaddr_storage sa;
  const SockLen saLen = ToSockAddr(addr, port, sa);
  bool ok = false;
  const auto waitForRoom = [&] { return WaitForIO(h, true, GetWriteTimeout(), LastWriteError); };
  TryUntilFinished(true, waitForRoom, [&] {
    const auto n = ::sendto(Sys(h), static_cast<const char*>(buf), static_cast<int>(len), MSG_NOSIGNAL,
                            reinterpret_cast<sockaddr*>(&sa), saLen);
    if (n >= 0) {
      SetLastWriteCount(static_cast<PINDEX>(n));
      ok = SetErrorValues(NoError, 0, LastWriteError);
      return Attempt::Finished;
    }
    const int err = LastSocketError();
    const Attempt next = AfterError(err);
    if (next == Attempt::Finished)
      SetOSError(err, LastWriteError);
    return next;
  });
  EndUse();
  return ok;
}
