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

// Every socket is non-blocking: a thread waits only in select/poll, in slices
// of at most this long, and looks between slices whether another thread has
// closed the socket. Close also shuts the socket down, which wakes the waiter
// at once where the system does so.
static const long long kWaitSliceMs = 200;

namespace {

#ifdef _WIN32
void EnsureWinsock()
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

int LastSocketError() { return WSAGetLastError(); }
bool WouldBlock(int err) { return err == WSAEWOULDBLOCK; }
bool InProgress(int err) { return err == WSAEWOULDBLOCK || err == WSAEINPROGRESS; }
bool IsInterruptedCall(int) { return false; }
const int kTimeoutError = WSAETIMEDOUT;

void CloseSystemSocket(SysSocket s)
{
  // A lingering close of a non-blocking socket fails instead of lingering.
  u_long blocking = 0;
  ioctlsocket(s, FIONBIO, &blocking);
  closesocket(s);
}

bool SetNonBlocking(SysSocket s)
{
  u_long nonBlocking = 1;
  return ioctlsocket(s, FIONBIO, &nonBlocking) == 0;
}
#else
void EnsureWinsock() {}
int LastSocketError() { return errno; }
bool WouldBlock(int err) { return err == EWOULDBLOCK || err == EAGAIN; }
bool InProgress(int err) { return err == EINPROGRESS; }
bool IsInterruptedCall(int err) { return err == EINTR; }
const int kTimeoutError = ETIMEDOUT;

void CloseSystemSocket(SysSocket s)
{
  ::close(s);
}

bool SetNonBlocking(SysSocket s)
{
  const int flags = fcntl(s, F_GETFL, 0);
  return flags >= 0 && fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}
#endif

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0
#endif

SysSocket Sys(PSocket::Handle h) { return static_cast<SysSocket>(h); }

// The socket address of an address and port; the length, 0 when invalid.
SockLen ToSockAddr(const PIPSocket::Address& addr, WORD port, sockaddr_storage& sa)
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

bool FromSockAddr(const sockaddr_storage& sa, PIPSocket::Address& addr, WORD& port)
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

bool AllDigits(const PString& text)
{
  if (text.IsEmpty())
    return false;
  for (PINDEX i = 0; i < text.GetLength(); ++i)
    if (text[i] < '0' || text[i] > '9')
      return false;
  return true;
}

// The any-address of the version when the interface is of another version.
PIPSocket::Address InterfaceFor(const PIPSocket::Address& iface, unsigned version)
{
  if (iface.IsValid() && iface.GetVersion() == version)
    return iface;
  return PIPSocket::Address::GetAny(version);
}

} // namespace

// ---- PSocket --------------------------------------------------------------

PSocket::PSocket(const char* protocolName, WORD port)
  : m_protocolName(protocolName), m_port(port)
{
  EnsureWinsock();
}

PSocket::~PSocket()
{
  // Nobody may use a socket that is being destroyed, so the handle goes now.
  std::lock_guard<std::mutex> lock(m_handleMutex);
  if (m_handle != InvalidHandle)
    CloseSystemSocket(Sys(m_handle));
  if (m_pendingClose != InvalidHandle)
    CloseSystemSocket(Sys(m_pendingClose));
  m_handle = m_pendingClose = InvalidHandle;
}

bool PSocket::IsOpen() const
{
  std::lock_guard<std::mutex> lock(m_handleMutex);
  return m_handle != InvalidHandle;
}

PSocket::Handle PSocket::GetHandle() const
{
  std::lock_guard<std::mutex> lock(m_handleMutex);
  return m_handle;
}

bool PSocket::Close()
{
  std::lock_guard<std::mutex> lock(m_handleMutex);
  if (m_handle == InvalidHandle)
    return SetErrorValues(NotOpen, 0);
  const Handle handle = m_handle;
  m_handle = InvalidHandle;
  if (m_users == 0) {
    CloseSystemSocket(Sys(handle));
  } else {
    // Another thread waits in this socket: wake it, and let the last one out
    // release the handle so that its number cannot be reused under it.
#ifdef _WIN32
    ::shutdown(Sys(handle), SD_BOTH);
#else
    ::shutdown(Sys(handle), SHUT_RDWR);
#endif
    m_pendingClose = handle;
  }
  return true;
}

bool PSocket::CloseKeepingError()
{
  const Errors code = GetErrorCode();
  const int number = GetErrorNumber();
  Close();
  return SetErrorValues(code, number);
}

PSocket::Handle PSocket::BeginUse(ErrorGroup group)
{
  std::lock_guard<std::mutex> lock(m_handleMutex);
  if (m_handle == InvalidHandle) {
    SetErrorValues(NotOpen, 0, group);
    return InvalidHandle;
  }
  ++m_users;
  return m_handle;
}

void PSocket::EndUse()
{
  std::lock_guard<std::mutex> lock(m_handleMutex);
  if (--m_users == 0 && m_pendingClose != InvalidHandle) {
    CloseSystemSocket(Sys(m_pendingClose));
    m_pendingClose = InvalidHandle;
  }
}

void PSocket::SetHandle(Handle handle)
{
  std::lock_guard<std::mutex> lock(m_handleMutex);
  if (m_handle != InvalidHandle)
    CloseSystemSocket(Sys(m_handle));
  m_handle = handle;
}

bool PSocket::ConvertOSError(ErrorGroup group)
{
  return SetOSError(LastSocketError(), group);
}

bool PSocket::SetOSError(int osError, ErrorGroup group)
{
  SetErrorValues(ErrorFromOSError(osError), osError, group);
  return false;
}

bool PSocket::WaitForIO(Handle handle, bool forWrite, const PTimeInterval& timeout, ErrorGroup group)
{
  using Clock = std::chrono::steady_clock;
  const bool endless = timeout >= PMaxTimeInterval;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(std::max(0LL, timeout.GetMilliSeconds()));
  for (;;) {
    if (!IsOpen())
      return SetErrorValues(Interrupted, 0, group);  // closed by another thread
    long long waitMs = kWaitSliceMs;
    bool lastSlice = false;
    if (!endless) {
      const long long remaining =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (remaining <= waitMs) {
        waitMs = std::max(0LL, remaining);
        lastSlice = true;
      }
    }
#ifdef _WIN32
    fd_set ioSet, errorSet;
    FD_ZERO(&ioSet);
    FD_ZERO(&errorSet);
    FD_SET(Sys(handle), &ioSet);
    FD_SET(Sys(handle), &errorSet);  // a failed connect shows here
    timeval tv;
    tv.tv_sec = static_cast<long>(waitMs / 1000);
    tv.tv_usec = static_cast<long>((waitMs % 1000) * 1000);
    const int r = ::select(0, forWrite ? nullptr : &ioSet, forWrite ? &ioSet : nullptr, &errorSet, &tv);
#else
    pollfd pfd;
    pfd.fd = Sys(handle);
    pfd.events = forWrite ? POLLOUT : POLLIN;
    pfd.revents = 0;
    const int r = ::poll(&pfd, 1, static_cast<int>(waitMs));
#endif
    if (r > 0) {
      if (!IsOpen())
        return SetErrorValues(Interrupted, 0, group);
      return true;  // ready, or failed: the call that follows tells
    }
    if (r < 0) {
      const int err = LastSocketError();
      if (IsInterruptedCall(err))
        continue;
      return SetOSError(err, group);
    }
    if (lastSlice)
      return SetErrorValues(Timeout, kTimeoutError, group);
  }
}

WORD PSocket::GetPortByService(const char* protocol, const PString& service)
{
  EnsureWinsock();
  const PString name = service.Trim();
  if (AllDigits(name)) {
    const unsigned long port = name.AsUnsigned();
    return port <= 65535 ? static_cast<WORD>(port) : 0;
  }
  if (name.IsEmpty())
    return 0;
  const servent* entry = ::getservbyname(name, protocol);
  return entry != nullptr ? ntohs(static_cast<unsigned short>(entry->s_port)) : 0;
}

WORD PSocket::GetPortByService(const PString& service) const
{
  return GetPortByService(m_protocolName, service);
}

PString PSocket::GetServiceByPort(const char* protocol, WORD port)
{
  EnsureWinsock();
  const servent* entry = ::getservbyport(static_cast<int>(htons(port)), protocol);
  return entry != nullptr ? PString(entry->s_name) : PString(static_cast<unsigned>(port));
}

// ---- PIPSocket::Address ---------------------------------------------------

PIPSocket::Address::Address() : m_version(4) {}

PIPSocket::Address::Address(const PString& text)
{
  FromString(text);
}

PIPSocket::Address::Address(const char* text)
{
  FromString(PString(text));
}

PIPSocket::Address::Address(PINDEX len, const BYTE* bytes)
{
  if (bytes != nullptr && (len == 4 || len == 16)) {
    m_version = len == 4 ? 4 : 6;
    std::memcpy(m_bytes, bytes, static_cast<size_t>(len));
  }
}

PIPSocket::Address::Address(BYTE b1, BYTE b2, BYTE b3, BYTE b4) : m_version(4)
{
  m_bytes[0] = b1;
  m_bytes[1] = b2;
  m_bytes[2] = b3;
  m_bytes[3] = b4;
}

PIPSocket::Address PIPSocket::Address::GetAny(unsigned version)
{
  Address a;
  a.m_version = version == 6 ? 6 : 4;
  return a;
}

PIPSocket::Address PIPSocket::Address::GetLoopback(unsigned version)
{
  if (version == 6) {
    Address a = GetAny(6);
    a.m_bytes[15] = 1;
    return a;
  }
  return Address(127, 0, 0, 1);
}

bool PIPSocket::Address::IsAny() const
{
  if (!IsValid())
    return false;
  for (PINDEX i = 0; i < GetSize(); ++i)
    if (m_bytes[i] != 0)
      return false;
  return true;
}

bool PIPSocket::Address::IsLoopback() const
{
  if (m_version == 4)
    return m_bytes[0] == 127;
  if (m_version == 6)
    return *this == GetLoopback(6);
  return false;
}

DWORD PIPSocket::Address::AsUInt32() const
{
  if (m_version != 4)
    return 0;
  return (DWORD(m_bytes[0]) << 24) | (DWORD(m_bytes[1]) << 16) | (DWORD(m_bytes[2]) << 8) | m_bytes[3];
}

BYTE PIPSocket::Address::operator[](PINDEX index) const
{
  return index >= 0 && index < GetSize() ? m_bytes[index] : 0;
}

PString PIPSocket::Address::AsString() const
{
  EnsureWinsock();
  char text[64] = {};
  if (m_version == 4)
    return psprintf("%u.%u.%u.%u", m_bytes[0], m_bytes[1], m_bytes[2], m_bytes[3]);
  if (m_version == 6 && ::inet_ntop(AF_INET6, const_cast<BYTE*>(m_bytes), text, sizeof(text)) != nullptr)
    return PString(text);
  return PString();
}

bool PIPSocket::Address::FromString(const PString& input)
{
  EnsureWinsock();
  m_version = 0;
  std::memset(m_bytes, 0, sizeof(m_bytes));
  PString text = input.Trim();
  if (text == "*") {
    m_version = 4;
    return true;
  }
  if (text.GetLength() >= 2 && text[0] == '[' && text[text.GetLength() - 1] == ']')
    text = text.Mid(1, text.GetLength() - 2);
  if (text.Find(':') != P_MAX_INDEX) {
    in6_addr a6;
    if (::inet_pton(AF_INET6, text, &a6) == 1) {
      m_version = 6;
      std::memcpy(m_bytes, &a6, 16);
      return true;
    }
    return false;
  }
  // Only the full dotted form: inet_pton refuses the short forms that
  // would make a number look like an address.
  in_addr a4;
  if (::inet_pton(AF_INET, text, &a4) == 1) {
    m_version = 4;
    std::memcpy(m_bytes, &a4, 4);
    return true;
  }
  return false;
}

bool PIPSocket::Address::operator==(const Address& o) const
{
  return m_version == o.m_version && std::memcmp(m_bytes, o.m_bytes, sizeof(m_bytes)) == 0;
}

bool PIPSocket::Address::operator<(const Address& o) const
{
  if (m_version != o.m_version)
    return m_version < o.m_version;
  return std::memcmp(m_bytes, o.m_bytes, sizeof(m_bytes)) < 0;
}

std::ostream& operator<<(std::ostream& strm, const PIPSocket::Address& addr)
{
  return strm << addr.AsString();
}

// ---- PIPSocket ------------------------------------------------------------

PIPSocket::PIPSocket(const char* protocolName, WORD port) : PSocket(protocolName, port) {}

bool PIPSocket::IsAddressText(const PString& text)
{
  return Address(text).IsValid() && text.Trim() != "*";
}

bool PIPSocket::GetHostAddress(const PString& host, Address& addr, unsigned version)
{
  EnsureWinsock();
  const Address literal(host);
  if (literal.IsValid() && host.Trim() != "*") {
    if (version != 0 && literal.GetVersion() != version)
      return false;
    addr = literal;
    return true;
  }
  const PString name = host.Trim();
  if (name.IsEmpty())
    return false;
  addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  hints.ai_family = version == 6 ? AF_INET6 : (version == 4 ? AF_INET : AF_UNSPEC);
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* results = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &results) != 0 || results == nullptr)
    return false;
  bool found = false;
  for (addrinfo* r = results; r != nullptr && !found; r = r->ai_next) {
    sockaddr_storage sa;
    std::memset(&sa, 0, sizeof(sa));
    std::memcpy(&sa, r->ai_addr, std::min(sizeof(sa), static_cast<size_t>(r->ai_addrlen)));
    WORD port = 0;
    found = FromSockAddr(sa, addr, port);
  }
  ::freeaddrinfo(results);
  return found;
}

PString PIPSocket::GetHostName()
{
  EnsureWinsock();
  char name[256] = {};
  if (::gethostname(name, sizeof(name) - 1) != 0)
    return PString("localhost");
  return PString(name);
}

bool PIPSocket::OpenSocket(int type, unsigned version)
{
  const SysSocket s = ::socket(version == 6 ? AF_INET6 : AF_INET, type, 0);
#ifdef _WIN32
  if (s == INVALID_SOCKET)
#else
  if (s < 0)
#endif
    return ConvertOSError(LastGeneralError);
  if (!SetNonBlocking(s)) {
    const int err = LastSocketError();
    CloseSystemSocket(s);
    return SetOSError(err, LastGeneralError);
  }
#ifdef _WIN32
  if (type == SOCK_DGRAM) {
    // A port-unreachable answer to an earlier datagram must not fail the
    // next read of an unconnected UDP socket.
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(s, SIO_UDP_CONNRESET, &report, sizeof(report), nullptr, 0, &returned, nullptr, nullptr);
  }
#endif
  SetHandle(static_cast<Handle>(s));
  SetErrorValues(NoError, 0);
  return true;
}

bool PIPSocket::Bind(const Address& iface, WORD port, Reusability reuse)
{
  const Handle h = BeginUse(LastGeneralError);
  if (h == InvalidHandle)
    return false;
  bool ok = true;
  if (reuse == CanReuseAddress) {
    int on = 1;
    ::setsockopt(Sys(h), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof(on));
  }
  sockaddr_storage sa;
  const SockLen len = ToSockAddr(iface, port, sa);
  if (len == 0)
    ok = SetErrorValues(BadParameter, 0);
  else if (::bind(Sys(h), reinterpret_cast<sockaddr*>(&sa), len) != 0)
    ok = ConvertOSError(LastGeneralError);
  EndUse();
  return ok;
}

bool PIPSocket::GetAddress(bool peer, Address& addr, WORD& port)
{
  const Handle h = BeginUse(LastGeneralError);
  if (h == InvalidHandle)
    return false;
  sockaddr_storage sa;
  std::memset(&sa, 0, sizeof(sa));
  SockLen len = sizeof(sa);
  sockaddr* const out = reinterpret_cast<sockaddr*>(&sa);
  bool ok = (peer ? ::getpeername(Sys(h), out, &len) : ::getsockname(Sys(h), out, &len)) == 0;
  if (!ok)
    ConvertOSError(LastGeneralError);
  else if (!FromSockAddr(sa, addr, port))
    ok = SetErrorValues(BadParameter, 0);
  EndUse();
  return ok;
}

bool PIPSocket::GetLocalAddress(Address& addr, WORD& port)
{
  return GetAddress(false, addr, port);
}

bool PIPSocket::GetLocalAddress(Address& addr)
{
  WORD port = 0;
  return GetAddress(false, addr, port);
}

bool PIPSocket::GetPeerAddress(Address& addr, WORD& port)
{
  return GetAddress(true, addr, port);
}

bool PIPSocket::GetPeerAddress(Address& addr)
{
  WORD port = 0;
  return GetAddress(true, addr, port);
}

// ---- PTCPSocket -----------------------------------------------------------

PTCPSocket::PTCPSocket(WORD port) : PIPSocket("tcp", port) {}

PTCPSocket::~PTCPSocket() = default;

bool PTCPSocket::Connect(const PString& host)
{
  Address addr;
  if (!GetHostAddress(host, addr))
    return SetErrorValues(NotFound, 0);
  return Connect(addr);
}

bool PTCPSocket::Connect(const Address& addr)
{
  return Connect(Address::GetAny(addr.GetVersion()), 0, addr);
}

bool PTCPSocket::Connect(const Address& iface, const Address& addr)
{
  return Connect(iface, 0, addr);
}

bool PTCPSocket::Connect(const Address& iface, WORD localPort, const Address& addr)
{
  Close();
  if (!addr.IsValid() || addr.IsAny() || m_port == 0)
    return SetErrorValues(BadParameter, 0);
  const unsigned version = addr.GetVersion();
  if (!OpenSocket(SOCK_STREAM, version))
    return false;
  const Address local = InterfaceFor(iface, version);
  if ((localPort != 0 || !local.IsAny()) && !Bind(local, localPort, AddressIsExclusive)) {
    return CloseKeepingError();
  }

  const Handle h = BeginUse(LastGeneralError);
  if (h == InvalidHandle)
    return false;
  sockaddr_storage sa;
  const SockLen len = ToSockAddr(addr, m_port, sa);
  bool ok = true;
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
  const bool ok = ::listen(Sys(h), static_cast<int>(queueSize > 0 ? queueSize : 5)) == 0 ||
                  ConvertOSError(LastGeneralError);
  EndUse();
  Address bound;
  WORD boundPort = 0;
  if (!ok || !GetLocalAddress(bound, boundPort)) {
    return CloseKeepingError();
  }
  m_port = boundPort;
  return true;
}

bool PTCPSocket::Accept(PSocket& listener)
{
  Close();
  const Handle lh = listener.BeginUse(LastGeneralError);
  if (lh == InvalidHandle)
    return SetErrorValues(NotOpen, 0);
  bool ok = false;
  SysSocket s = 0;
  for (;;) {
    if (!listener.WaitForIO(lh, false, listener.GetReadTimeout(), LastGeneralError)) {
      SetErrorValues(listener.GetErrorCode(), listener.GetErrorNumber());
      break;
    }
    s = ::accept(Sys(lh), nullptr, nullptr);
#ifdef _WIN32
    if (s != INVALID_SOCKET) {
#else
    if (s >= 0) {
#endif
      ok = true;
      break;
    }
    const int err = LastSocketError();
    if (!WouldBlock(err) && !IsInterruptedCall(err)) {
      SetOSError(err, LastGeneralError);
      break;
    }
  }
  listener.EndUse();
  if (!ok)
    return false;
  if (!SetNonBlocking(s)) {
    const int err = LastSocketError();
    CloseSystemSocket(s);
    return SetOSError(err, LastGeneralError);
  }
  SetHandle(static_cast<Handle>(s));
  Address peer;
  WORD peerPort = 0;
  if (GetPeerAddress(peer, peerPort))
    m_port = peerPort;
  return SetErrorValues(NoError, 0);
}

bool PTCPSocket::Read(void* buf, PINDEX len)
{
  SetLastReadCount(0);
  if (buf == nullptr || len < 0)
    return SetErrorValues(BadParameter, 0, LastReadError);
  const Handle h = BeginUse(LastReadError);
  if (h == InvalidHandle)
    return false;
  bool ok = false;
  for (;;) {
    if (!WaitForIO(h, false, GetReadTimeout(), LastReadError))
      break;
    const auto n = ::recv(Sys(h), static_cast<char*>(buf), static_cast<int>(len), 0);
    if (n > 0) {
      SetLastReadCount(static_cast<PINDEX>(n));
      ok = SetErrorValues(NoError, 0, LastReadError);
      break;
    }
    if (n == 0) {
      // The end of the stream (or a closed socket) fails the read.
      if (!IsOpen())
        SetErrorValues(Interrupted, 0, LastReadError);
      else
        SetErrorValues(NoError, 0, LastReadError);
      ok = len == 0;
      break;
    }
    const int err = LastSocketError();
    if (WouldBlock(err) || IsInterruptedCall(err))
      continue;
    SetOSError(err, LastReadError);
    break;
  }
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
  const bool endless = GetWriteTimeout() >= PMaxTimeInterval;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(std::max(0LL, GetWriteTimeout().GetMilliSeconds()));
  PINDEX done = 0;
  bool ok = true;
  while (done < len) {
    long long remaining = PMaxTimeInterval.GetMilliSeconds();
    if (!endless)
      remaining = std::max(0LL, static_cast<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    if (!WaitForIO(h, true, PTimeInterval(remaining), LastWriteError)) {
      ok = false;
      break;
    }
    const auto n = ::send(Sys(h), static_cast<const char*>(buf) + done, static_cast<int>(len - done),
                          MSG_NOSIGNAL);
    if (n >= 0) {
      done += static_cast<PINDEX>(n);
      continue;
    }
    const int err = LastSocketError();
    if (WouldBlock(err) || IsInterruptedCall(err))
      continue;
    ok = SetOSError(err, LastWriteError);
    break;
  }
  EndUse();
  SetLastWriteCount(done);
  return ok ? SetErrorValues(NoError, 0, LastWriteError) : false;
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
  value.l_linger = static_cast<decltype(value.l_linger)>(seconds);
  return SetOption(SOL_SOCKET, SO_LINGER, &value, sizeof(value));
}

bool PTCPSocket::ShutdownWrite()
{
  const Handle h = BeginUse(LastGeneralError);
  if (h == InvalidHandle)
    return false;
#ifdef _WIN32
  const bool ok = ::shutdown(Sys(h), SD_SEND) == 0 || ConvertOSError(LastGeneralError);
#else
  const bool ok = ::shutdown(Sys(h), SHUT_WR) == 0 || ConvertOSError(LastGeneralError);
#endif
  EndUse();
  return ok;
}

// ---- PUDPSocket -----------------------------------------------------------

PUDPSocket::PUDPSocket(WORD port) : PIPSocket("udp", port)
{
  m_sendPort = port;
}

PUDPSocket::~PUDPSocket() = default;

bool PUDPSocket::Listen(unsigned queueSize, WORD port, Reusability reuse)
{
  return Listen(Address::GetAny(4), queueSize, port, reuse);
}

bool PUDPSocket::Listen(const Address& iface, unsigned, WORD port, Reusability reuse)
{
  Close();
  if (!iface.IsValid())
    return SetErrorValues(BadParameter, 0);
  Address bound;
  WORD boundPort = 0;
  if (!OpenSocket(SOCK_DGRAM, iface.GetVersion()) || !Bind(iface, port, reuse) ||
      !GetLocalAddress(bound, boundPort)) {
    return CloseKeepingError();
  }
  m_port = boundPort;
  return true;
}

bool PUDPSocket::EnsureOpen(unsigned version)
{
  if (IsOpen())
    return true;
  return OpenSocket(SOCK_DGRAM, version);
}

void PUDPSocket::SetSendAddress(const Address& addr, WORD port)
{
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
  return ReadFrom(buf, len, addr, port);
}

bool PUDPSocket::Write(const void* buf, PINDEX len)
{
  Address addr;
  WORD port = 0;
  GetSendAddress(addr, port);
  return WriteTo(buf, len, addr, port);
}

bool PUDPSocket::ReadFrom(void* buf, PINDEX len, Address& addr, WORD& port)
{
  SetLastReadCount(0);
  if ((buf == nullptr && len > 0) || len < 0)
    return SetErrorValues(BadParameter, 0, LastReadError);
  const Handle h = BeginUse(LastReadError);
  if (h == InvalidHandle)
    return false;
  bool ok = false;
  for (;;) {
    if (!WaitForIO(h, false, GetReadTimeout(), LastReadError))
      break;
    sockaddr_storage sa;
    std::memset(&sa, 0, sizeof(sa));
    SockLen saLen = sizeof(sa);
#ifdef _WIN32
    const int n = ::recvfrom(Sys(h), static_cast<char*>(buf), static_cast<int>(len), 0,
                             reinterpret_cast<sockaddr*>(&sa), &saLen);
    const int err = n < 0 ? LastSocketError() : 0;
    if (n < 0 && err == WSAEMSGSIZE) {
      FromSockAddr(sa, addr, port);
      SetLastReadCount(len);
      SetErrorValues(BufferTooSmall, err, LastReadError);
      break;
    }
#else
    // MSG_TRUNC makes the call tell the datagram's whole length.
    const ssize_t n = ::recvfrom(Sys(h), buf, static_cast<size_t>(len), MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&sa), &saLen);
    const int err = n < 0 ? LastSocketError() : 0;
    if (n > static_cast<ssize_t>(len)) {
      FromSockAddr(sa, addr, port);
      SetLastReadCount(len);
      SetErrorValues(BufferTooSmall, EMSGSIZE, LastReadError);
      break;
    }
#endif
    if (n >= 0) {
      if (!IsOpen()) {
        SetErrorValues(Interrupted, 0, LastReadError);
        break;
      }
      FromSockAddr(sa, addr, port);
      SetLastReadCount(static_cast<PINDEX>(n));
      ok = SetErrorValues(NoError, 0, LastReadError);
      break;
    }
    if (WouldBlock(err) || IsInterruptedCall(err))
      continue;
    SetOSError(err, LastReadError);
    break;
  }
  EndUse();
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
  if ((buf == nullptr && len > 0) || len < 0 || !addr.IsValid() || addr.IsAny() || port == 0)
    return SetErrorValues(BadParameter, 0, LastWriteError);
  if (!EnsureOpen(addr.GetVersion())) {
    SetErrorValues(GetErrorCode(), GetErrorNumber(), LastWriteError);
    return false;
  }
  const Handle h = BeginUse(LastWriteError);
  if (h == InvalidHandle)
    return false;
  sockaddr_storage sa;
  const SockLen saLen = ToSockAddr(addr, port, sa);
  bool ok = false;
  for (;;) {
    if (!WaitForIO(h, true, GetWriteTimeout(), LastWriteError))
      break;
    const auto n = ::sendto(Sys(h), static_cast<const char*>(buf), static_cast<int>(len), MSG_NOSIGNAL,
                            reinterpret_cast<sockaddr*>(&sa), saLen);
    if (n >= 0) {
      SetLastWriteCount(static_cast<PINDEX>(n));
      ok = SetErrorValues(NoError, 0, LastWriteError);
      break;
    }
    const int err = LastSocketError();
    if (WouldBlock(err) || IsInterruptedCall(err))
      continue;
    SetOSError(err, LastWriteError);
    break;
  }
  EndUse();
  return ok;
}
