/*
 * Turns address texts into an IP address and port, hands out local ports from the endpoint's
 * ranges, and opens the TCP and UDP sockets under the transports. A TCP transport gets its peer
 * from SetPeer; ConnectPeer then connects from a port of the TCP range, puts the socket under the
 * indirect channel, and AfterConnect reads back both ends and sets the socket options. A UDP
 * transport binds in its constructor, and its ConnectPeer only fixes where datagrams go. Each bind
 * or connect loop holds the range's mutex throughout, so the ports it draws from the range come
 * one after another.
 */
#include "KIVTransports.h"

namespace {

const WORD kDefaultTcpPort = 1720;
const WORD kDefaultUdpPort = 20000;
const PTimeInterval kConnectTimeout(5000);
const int kLingerSeconds = 3;

// Whether a failed bind or connect may be tried again from another local
// port of the range.
bool IsLocalAddressError(int error)
{
  // Only these two errors mean this local port is unusable and another port may work; any other
  // error ends the caller's loop at once.
  return error == PSocket::AddressInUseError || error == PSocket::AddressNotAvailableError;
}

} // namespace

// ---------------------------------------------------------------------------
// CH323TransportAddress

CH323TransportAddress::CH323TransportAddress()
  : m_version(4)
{
}

CH323TransportAddress::CH323TransportAddress(const char* text)
  : PString(text), m_version(4)
{
  Init();
}

CH323TransportAddress::CH323TransportAddress(const PString& text)
  : PString(text), m_version(4)
{
  Init();
}

CH323TransportAddress::CH323TransportAddress(const PIPSocket::Address& ip, WORD port)
  : m_version(ip.GetVersion() == 6 ? 6 : 4)
{
  PString host = ip.AsString();
  if (m_version == 6)
    host = "[" + host + "]";
  // The IPv6 host is bracketed so that the port's colon stays apart from the address's colons: ::1
  // and 1720 give "ip$[::1]:1720".
  PString::operator=(PString("ip$") + host + ":" + PString(static_cast<unsigned>(port)));
}

void CH323TransportAddress::Init()
{
  if (Find('$') == P_MAX_INDEX)
    PString::operator=(PString("ip$") + *this);
  // Any ']' in the text makes the version 6.
  m_version = Find(']') != P_MAX_INDEX ? 6 : 4;
}

bool CH323TransportAddress::GetIpAndPort(PIPSocket::Address& ip, WORD& port,
                                         const char* protocol) const
{
  if (Left(3) != "ip$") {
    PTRACE(1, "H323\tUse of non IP transport address: \"" << *this << '"');
    return false;
  }

  PString text = Mid(3);
  PString host = text;
  PString service;
  bool hasPort = false;
  PINDEX colon = text.FindLast(':');
  PINDEX bracket = text.FindLast(']');
  // The last colon is taken as the port separator only when it comes after the last ']'. So
  // "[::1]" keeps its colons in the host, and "[::1]:5" splits into host "[::1]" and service "5".
  if (colon != P_MAX_INDEX && (bracket == P_MAX_INDEX || colon > bracket)) {
    host = text.Left(colon);
    service = text.Mid(colon + 1);
    // One trailing "+" is dropped, so "1720+" reads as "1720".
    if (service.GetLength() > 0 && service[service.GetLength() - 1] == '+')
      service = service.Left(service.GetLength() - 1);
    hasPort = true;
  }

  if (host.IsEmpty()) {
    PTRACE(1, "H323\tIllegal IP transport address: \"" << *this << '"');
    return false;
  }

  // Starts from the caller's port, so a text without a port leaves it unchanged.
  WORD newPort = port;
  if (hasPort) {
    if (service == "*")
      newPort = 0;
    else {
      // A port number or service name that yields 0 here counts as illegal.
      newPort = PSocket::GetPortByService(protocol, service);
      if (newPort == 0) {
        PTRACE(1, "H323\tIllegal IP transport port/service: \"" << *this << '"');
        return false;
      }
    }
  }

  PIPSocket::Address resolved;
  if (host == "*")
    resolved = PIPSocket::Address::GetAny(m_version);
  else {
    bool found = PIPSocket::GetHostAddress(host, resolved, m_version);
    // If an IPv6 text's host has no IPv6 address, it is tried again as IPv4 before failing.
    if (!found && m_version == 6) {
      PTRACE(3, "H323\tCould not resolve IPv6 Address for : " << *this);
      found = PIPSocket::GetHostAddress(host, resolved, 4);
    }
    if (!found) {
      PTRACE(1, "H323\tCould not find host : \"" << *this << '"');
      return false;
    }
  }

  // Both outputs are written only here, so every false return leaves the caller's values as they
  // were.
  ip = resolved;
  port = newPort;
  return true;
}

// ---------------------------------------------------------------------------
// CKIVEndpoint

void CKIVEndpoint::PortInfo::Set(WORD newFirst, WORD newLast)
{
  PWaitAndSignal lock(mutex);
  first = newFirst;
  last = newLast;
  // Setting a range starts the next GetNext at first.
  next = newFirst;
}

WORD CKIVEndpoint::PortInfo::GetNext()
{
  PWaitAndSignal lock(mutex);
  // The casts to int make last - 1 equal -1 when last is 0. For first 5000 and last 5003, the
  // calls give 5000, 5001 and 5002; next is then 5003, which is above 5002, so it wraps back to
  // 5000.
  if (static_cast<int>(next) < static_cast<int>(first) ||
      static_cast<int>(next) > static_cast<int>(last) - 1)
    next = first;
  // When first is 0, every call returns 0 (any port) and next stays 0.
  if (next == 0)
    return 0;
  return next++;
}

CKIVEndpoint::CKIVEndpoint()
{
}

CKIVEndpoint::~CKIVEndpoint()
{
}

void CKIVEndpoint::OnTransportCreated()
{
}

// ---------------------------------------------------------------------------
// CH323Transport

CH323Transport::CH323Transport(CKIVEndpoint& endpoint)
  : m_endpoint(endpoint)
{
}

CH323Transport::~CH323Transport()
{
}

bool CH323Transport::Close()
{
  PTRACE(3, "H323\tCH323Transport::Close");
  // The indirect channel closes the socket under its own lock; a thread
  // blocked in a read or write of it returns with an error.
  return PIndirectChannel::Close();
}

// ---------------------------------------------------------------------------
// CH323TransportIP

CH323TransportIP::CH323TransportIP(CKIVEndpoint& endpoint,
                                   const PIPSocket::Address& localInterface, WORD remotePort)
  : CH323Transport(endpoint),
    m_localAddress(localInterface),
    m_localPort(0),
    m_remoteAddress(PIPSocket::Address::GetAny()),
    m_remotePort(remotePort)
{
}

PString CH323TransportIP::LocalAddressText() const
{
  return CH323TransportAddress(m_localAddress, m_localPort);
}

PString CH323TransportIP::RemoteAddressText() const
{
  return CH323TransportAddress(m_remoteAddress, m_remotePort);
}

// ---------------------------------------------------------------------------
// CH323TransportTCP

CH323TransportTCP::CH323TransportTCP(CKIVEndpoint& endpoint,
                                     const PIPSocket::Address& localInterface)
  : CH323TransportIP(endpoint, localInterface, kDefaultTcpPort)
{
}

bool CH323TransportTCP::SetPeer(const CH323TransportAddress& address)
{
  return address.GetIpAndPort(m_remoteAddress, m_remotePort, "tcp");
}

bool CH323TransportTCP::ConnectPeer()
{
  if (IsOpen())
    return false;

  PTCPSocket* socket = nullptr;
  {
    CKIVEndpoint::PortInfo& range = m_endpoint.GetTCPPorts();
    // Holding the range lock over the whole loop means the start port and the wrap check refer to
    // one unbroken run of GetNext.
    PWaitAndSignal lock(range.mutex);

    WORD localPort = range.GetNext();
    // Reaching this port again means every port of the range has been tried.
    const WORD firstPort = localPort;
    for (;;) {
      // Each attempt uses a new socket, and a socket whose connect failed is deleted before the
      // next attempt.
      socket = new PTCPSocket(m_remotePort);
      socket->SetReadTimeout(kConnectTimeout);
      PTRACE(4, "H323TCP\tConnecting to " << m_remoteAddress << ':' << m_remotePort
                << " (local port=" << localPort << ')');
      if (socket->Connect(m_localAddress, localPort, m_remoteAddress))
        break;

      const int error = socket->GetErrorNumber();
      const PString errorText = socket->GetErrorText();
      delete socket;
      socket = nullptr;

      // Local port 0 lets the system choose, so trying another port cannot help.
      if (localPort == 0 || !IsLocalAddressError(error)) {
        PTRACE(1, "H323TCP\tCould not connect to " << m_remoteAddress << ':' << m_remotePort
                  << " (local port=" << localPort << ") - " << errorText << '(' << error << ')');
        return false;
      }
      localPort = range.GetNext();
      // For range 5000 to 5003 starting at 5001 with all ports in use, the tries are 5001, 5002
      // and 5000; the next port, 5001 again, stops the loop.
      if (localPort == firstPort) {
        PTRACE(1, "H323TCP\tCould not bind to any port in range " << range.first << " to "
                  << range.last);
        return false;
      }
    }
    // Puts back an unlimited read time-out, so the 5-second connect limit does not carry over to
    // later reads.
    socket->SetReadTimeout(PMaxTimeInterval);
  }

  // The indirect channel takes the socket; the transport reads and writes through it from here on.
  Open(socket);
  return AfterConnect();
}

bool CH323TransportTCP::AfterConnect()
{
  // Succeeds only when the channel under the transport is a TCP socket.
  PTCPSocket* socket = dynamic_cast<PTCPSocket*>(GetReadChannel());
  if (socket == nullptr)
    return false;

  // The addresses read back replace the requested ones, so m_localPort becomes the real port even
  // when 0 was asked for.
  if (!socket->GetPeerAddress(m_remoteAddress, m_remotePort)) {
    PTRACE(1, "H323TCP\tGetPeerAddress() failed: " << socket->GetErrorText());
    return false;
  }
  if (!socket->GetLocalAddress(m_localAddress, m_localPort)) {
    PTRACE(1, "H323TCP\tGetLocalAddress() failed: " << socket->GetErrorText());
    return false;
  }
  // Signalling is many small messages: send each at once.
  if (!socket->SetNoDelay(true))
    PTRACE(1, "H323TCP\tSetOption(TCP_NODELAY) failed: " << socket->GetErrorText());
  // With linger on, a close waits up to 3 seconds for unsent data. A failure here fails the
  // connect, while a failed TCP_NODELAY is only traced.
  if (!socket->SetLinger(true, kLingerSeconds)) {
    PTRACE(1, "H323TCP\tSetOption(SO_LINGER) failed: " << socket->GetErrorText());
    return false;
  }

  PTRACE(2, "H323TCP\tStarted connection:  host=" << m_remoteAddress << ':' << m_remotePort
            << ", if=" << m_localAddress << ':' << m_localPort);
  return true;
}

// ---------------------------------------------------------------------------
// CH323TransportUDP

CH323TransportUDP::CH323TransportUDP(CKIVEndpoint& endpoint,
                                     const PIPSocket::Address& localInterface, WORD localPort)
  : CH323TransportIP(endpoint, localInterface, kDefaultUdpPort),
    m_socket(nullptr)
{
  PUDPSocket* socket = new PUDPSocket;
  bool bound = false;
  // A local port given by the caller is tried once, with no fallback to the range.
  if (localPort != 0) {
    bound = socket->Listen(localInterface, 0, localPort);
    if (!bound)
      PTRACE(1, "H323UDP\tCould not bind to " << localInterface << ':' << localPort << " - "
                << socket->GetErrorText());
  }
  else {
    CKIVEndpoint::PortInfo& range = endpoint.GetUDPPorts();
    PWaitAndSignal lock(range.mutex);
    WORD port = range.GetNext();
    const WORD firstPort = port;
    for (;;) {
      if (socket->Listen(localInterface, 0, port)) {
        bound = true;
        break;
      }
      const int error = socket->GetErrorNumber();
      // Same rule as the TCP connect: only an address error on a chosen port moves on to the next
      // port of the range.
      if (port == 0 || !IsLocalAddressError(error)) {
        PTRACE(1, "H323UDP\tCould not bind to " << localInterface << ':' << port << " - "
                  << socket->GetErrorText() << '(' << error << ')');
        break;
      }
      port = range.GetNext();
      if (port == firstPort) {
        PTRACE(1, "H323UDP\tCould not bind to any port in range " << range.first << " to "
                  << range.last);
        break;
      }
    }
  }

  // The channel stays unopened and m_socket stays null, so ConnectPeer fails later.
  if (!bound) {
    delete socket;
    return;
  }

  // GetPort gives the port actually bound, which is the system's choice when 0 was asked for.
  m_localPort = socket->GetPort();
  m_socket = socket;
  Open(socket);
  PTRACE(3, "H323UDP\tBinding to interface: " << localInterface << ':' << m_localPort);
}

bool CH323TransportUDP::AfterConnect()
{
  // A datagram socket has no connection to finish.
  return true;
}

bool CH323TransportUDP::SetPeer(const CH323TransportAddress& address)
{
  return address.GetIpAndPort(m_remoteAddress, m_remotePort, "udp");
}

bool CH323TransportUDP::ConnectPeer()
{
  if (m_socket == nullptr || !IsOpen())
    return false;
  if (m_remoteAddress.IsAny() || m_remotePort == 0)
    return false;
  // This sets only where writes go; reads take datagrams from any sender.
  m_socket->SetSendAddress(m_remoteAddress, m_remotePort);
  return true;
}
