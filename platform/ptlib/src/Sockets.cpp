// The socket base, IP addresses and IP sockets.
#include <ptlib/sockets.h>

#include "SocketSystem.h"

using namespace SocketSystem;

// ---- PSocket --------------------------------------------------------------

PSocket::PSocket(const char* protocolName, WORD port)
  : m_protocolName(protocolName), m_port(port)
{
  // Starts Winsock once per process on Windows; elsewhere this does nothing.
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

// Marking the handle invalid under the mutex makes every later BeginUse fail at once, while
// threads already inside keep their copy of the handle.
bool PSocket::Close()
{
  std::lock_guard<std::mutex> lock(m_handleMutex);
  // Closing a socket that is not open reports NotOpen.
  if (m_handle == InvalidHandle)
    return SetErrorValues(NotOpen, 0);
  const Handle handle = m_handle;
  m_handle = InvalidHandle;
  // With no thread inside a call, the system socket closes at once.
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
    m_closePending.store(true);
    // The last user may have left between the test above and the flag: it
    // did not see the flag, so the close is finished here.
    if (m_users.load() == 0)
      FinishPendingClose();
  }
  return true;
}

bool PSocket::CloseKeepingError()
{
  // Close can overwrite the error (NotOpen on a socket already closed), so the earlier error is
  // saved and put back.
  const Errors code = GetErrorCode();
  const int number = GetErrorNumber();
  Close();
  return SetErrorValues(code, number);
}

// Every handle this returns must be paired with one EndUse. Until then the system socket stays
// open even if another thread calls Close, because Close defers the release.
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

// fetch_sub returns the count from before the decrement, so 1 means this was the last user.
void PSocket::EndUse()
{
  // The mutex only when a close waits: a call takes it once, in BeginUse.
  // Close sets the flag before it looks at the count again, and this leaves
  // the count before it looks at the flag, so one of the two finishes it.
  if (m_users.fetch_sub(1) == 1 && m_closePending.load()) {
    std::lock_guard<std::mutex> lock(m_handleMutex);
    // Counted again under the mutex, so only a count of zero closes the pending handle.
    if (m_users.load() == 0)
      FinishPendingClose();
  }
}

// Both callers hold m_handleMutex, which guards m_pendingClose.
void PSocket::FinishPendingClose()
{
  if (m_pendingClose != InvalidHandle) {
    CloseSystemSocket(Sys(m_pendingClose));
    m_pendingClose = InvalidHandle;
  }
  m_closePending.store(false);
}

// Takes ownership of handle and closes the handle it replaces.
void PSocket::SetHandle(Handle handle)
{
  std::lock_guard<std::mutex> lock(m_handleMutex);
  if (m_handle != InvalidHandle)
    CloseSystemSocket(Sys(m_handle));
  m_handle = handle;
}

bool PSocket::ConvertOSError(ErrorGroup group)
{
  // Reads the last socket error, so it must run before any other socket call can change it.
  return SetOSError(LastSocketError(), group);
}

bool PSocket::SetOSError(int osError, ErrorGroup group)
{
  // Always returns false, so callers can return its result directly as a failure.
  SetErrorValues(ErrorFromOSError(osError), osError, group);
  return false;
}

// Waits in slices of at most kWaitSliceMs and checks between slices whether another thread has
// closed the socket. A 450 ms timeout runs slices of 200, 200 and then what remains (about 50) as
// the last slice, after which it reports Timeout. A negative timeout makes one zero-length check.
bool PSocket::WaitForIO(Handle handle, bool forWrite, const PTimeInterval& timeout, ErrorGroup group)
{
  using Clock = std::chrono::steady_clock;
  const bool endless = timeout >= PMaxTimeInterval;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(std::max(0LL, timeout.GetMilliSeconds()));
  for (;;) {
    if (!IsOpen())
      return SetErrorValues(Interrupted, 0, group);  // closed by another thread
    // An endless wait runs 200 ms slices until the socket is ready or closed.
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
    // Winsock ignores select's first argument; an error on the socket counts as ready.
    const int r = ::select(0, forWrite ? nullptr : &ioSet, forWrite ? &ioSet : nullptr, &errorSet, &tv);
#else
    pollfd pfd;
    pfd.fd = Sys(handle);
    pfd.events = forWrite ? POLLOUT : POLLIN;
    pfd.revents = 0;
    // poll also reports errors and hang-ups in revents without being asked, so a failed socket
    // ends the wait with r > 0.
    const int r = ::poll(&pfd, 1, static_cast<int>(waitMs));
#endif
    if (r > 0) {
      if (!IsOpen())
        return SetErrorValues(Interrupted, 0, group);
      return true;  // ready, or failed: the call that follows tells
    }
    if (r < 0) {
      const int err = LastSocketError();
      // An interrupted wait goes round again, but the deadline still applies.
      if (IsInterruptedCall(err))
        continue;
      return SetOSError(err, group);
    }
    // A slice that ends with nothing ready and is not the last slice loops for another.
    if (lastSlice)
      return SetErrorValues(Timeout, kTimeoutError, group);
  }
}

// All-digit text is a port number: "8080" gives 8080, while "70000" and a digit string that
// saturates in AsUnsigned both give 0. A sign makes the text a service name. Names are looked up
// in the system's services database, and 0 means unknown.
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
  // s_port is in network byte order.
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
  // A port with no service entry gives its decimal text, e.g. "12345".
  return entry != nullptr ? PString(entry->s_name) : PString(static_cast<unsigned>(port));
}

// ---- PIPSocket::Address ---------------------------------------------------

PIPSocket::Address::Address() : m_version(4) {}

PIPSocket::Address::Address(const PString& text)
{
  // FromString marks the address invalid (version 0) when the text does not parse.
  FromString(text);
}

PIPSocket::Address::Address(const char* text)
{
  FromString(PString(text));
}

PIPSocket::Address::Address(PINDEX len, const BYTE* bytes)
{
  // Only 4 bytes (IPv4) or 16 bytes (IPv6) from a non-null pointer are copied.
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
  // Any version other than 6 gives IPv4.
  a.m_version = version == 6 ? 6 : 4;
  return a;
}

PIPSocket::Address PIPSocket::Address::GetLoopback(unsigned version)
{
  if (version == 6) {
    Address a = GetAny(6);
    // ::1, the IPv6 loopback, is all zero bytes except the last.
    a.m_bytes[15] = 1;
    return a;
  }
  return Address(127, 0, 0, 1);
}

bool PIPSocket::Address::IsAny() const
{
  // An invalid address is never the any-address.
  if (!IsValid())
    return false;
  for (PINDEX i = 0; i < GetSize(); ++i)
    if (m_bytes[i] != 0)
      return false;
  return true;
}

bool PIPSocket::Address::IsLoopback() const
{
  // Every 127.x.x.x address is IPv4 loopback, but only ::1 exactly is IPv6 loopback.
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
  // Out-of-range indexes read as 0.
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
  // An invalid address gives empty text.
  return PString();
}

bool PIPSocket::Address::FromString(const PString& input)
{
  EnsureWinsock();
  // Starts invalid and all zeros, so every failing path below leaves an invalid address.
  m_version = 0;
  std::memset(m_bytes, 0, sizeof(m_bytes));
  PString text = input.Trim();
  // "*" is the IPv4 any-address.
  if (text == "*") {
    m_version = 4;
    return true;
  }
  // Brackets are stripped, so "[::1]" parses as "::1".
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
  // The same bytes under different versions are different addresses.
  return m_version == o.m_version && std::memcmp(m_bytes, o.m_bytes, sizeof(m_bytes)) == 0;
}

bool PIPSocket::Address::operator<(const Address& o) const
{
  // Invalid (version 0) sorts first, then all IPv4, then all IPv6. Bytes compare in network order,
  // which matches numeric order.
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
  // Only a literal address counts; "*" parses as the any-address but is not address text.
  return Address(text).IsValid() && text.Trim() != "*";
}

bool PIPSocket::GetHostAddress(const PString& host, Address& addr, unsigned version)
{
  EnsureWinsock();
  const Address literal(host);
  if (literal.IsValid() && host.Trim() != "*") {
    // A version of 0 accepts either version.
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
  // A single socket type lists each address once, instead of once per socket type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* results = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &results) != 0 || results == nullptr)
    return false;
  bool found = false;
  // The first result of IPv4 or IPv6 family wins.
  for (addrinfo* r = results; r != nullptr && !found; r = r->ai_next) {
    sockaddr_storage sa;
    std::memset(&sa, 0, sizeof(sa));
    // The copy is bounded by both sizes.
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
  // The buffer is zeroed and one byte is held back, so the name ends in a NUL even when truncated;
  // on failure the name is "localhost".
  if (::gethostname(name, sizeof(name) - 1) != 0)
    return PString("localhost");
  return PString(name);
}

// Version 6 makes an IPv6 socket and anything else IPv4; the new non-blocking handle replaces, and
// closes, any earlier one.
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
    // The error is read before the close, which could change it, and the socket is closed so that
    // it does not leak.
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
  // Clears any earlier error once the socket is open.
  SetErrorValues(NoError, 0);
  return true;
}

bool PIPSocket::Bind(const Address& iface, WORD port, Reusability reuse)
{
  // Every path from here reaches EndUse, which a Close waiting on this call needs in order to
  // finish.
  const Handle h = BeginUse(LastGeneralError);
  if (h == InvalidHandle)
    return false;
  bool ok = true;
  if (reuse == CanReuseAddress) {
    // The result of setting SO_REUSEADDR is ignored; only bind's result decides success.
    int on = 1;
    ::setsockopt(Sys(h), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof(on));
  }
  sockaddr_storage sa;
  const SockLen len = ToSockAddr(iface, port, sa);
  // An address that is neither IPv4 nor IPv6, such as an invalid one, reports BadParameter.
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
  // peer asks for the connected remote end, otherwise the locally bound one; addr and port are
  // written only on success.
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
  // The port is fetched and then discarded.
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
