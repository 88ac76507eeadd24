// Transports of the engine's connections: an address text, the local port
// ranges of the endpoint, and TCP and UDP transports over PTLib sockets in
// the shape of an H.323 stack's transports. The framed connection
// (CKIVConnection) reads and writes through them.
#pragma once

#include <ptlib.h>

// An address text "ip$" + host + ":" + port, with the IP version of the
// host (6 when the text holds a bracketed IPv6 host, else 4).
//   host: dotted IPv4, bracketed IPv6, a host name, or "*" (any-address);
//   port: decimal, a service name of the protocol, or "*" (0); one "+"
//         after the port is ignored; without a port the transport keeps
//         its current remote port.
class CH323TransportAddress : public PString
{
public:
  CH323TransportAddress();
  // A text without "$" is taken as an IP address: "ip$" is put before it.
  CH323TransportAddress(const char* text);
  CH323TransportAddress(const PString& text);
  CH323TransportAddress(const PIPSocket::Address& ip, WORD port);

  unsigned GetIpVersion() const { return m_version; }

  // Resolves the host and reads the port for the protocol ("tcp" or
  // "udp"). The port is left as it is when the text has none. False, with
  // a trace line, when the text is not an IP address, has an empty host or
  // an illegal port, or the host cannot be found.
  bool GetIpAndPort(PIPSocket::Address& ip, WORD& port, const char* protocol) const;

private:
  void Init();

  unsigned m_version;
};

// The local port ranges that the transports bind to. In this system every
// range is 0 to 0, so every socket takes an ephemeral port.
class CKIVEndpoint : public PObject
{
public:
  // One range: GetNext hands out first, first + 1, ... last - 1 and then
  // starts at first again; 0 means any port.
  struct PortInfo
  {
    void Set(WORD first, WORD last);
    WORD GetNext();

    PMutex mutex;  // guards the three ports; taken around a whole connect
    WORD first = 0;
    WORD last = 0;
    WORD next = 0;
  };

  CKIVEndpoint();
  ~CKIVEndpoint() override;

  PortInfo& GetTCPPorts() { return m_tcpPorts; }
  PortInfo& GetUDPPorts() { return m_udpPorts; }
  PortInfo& GetMediaPorts() { return m_mediaPorts; }

  WORD GetNextTCPPort() { return m_tcpPorts.GetNext(); }
  WORD GetNextUDPPort() { return m_udpPorts.GetNext(); }
  WORD GetNextMediaPort() { return m_mediaPorts.GetNext(); }

  // Hook for a derived endpoint; nothing happens here.
  virtual void OnTransportCreated();

private:
  PortInfo m_tcpPorts;
  PortInfo m_udpPorts;
  PortInfo m_mediaPorts;
};

// A transport: an indirect channel over the socket it owns. Reading,
// writing, time-outs and error texts are the channel's own; Close may be
// called while another thread is blocked in a read or write (the socket is
// shut down, which wakes that thread).
class CH323Transport : public PIndirectChannel
{
public:
  explicit CH323Transport(CKIVEndpoint& endpoint);
  ~CH323Transport() override;

  bool Close() override;

  virtual bool AfterConnect() = 0;
  virtual PString LocalAddressText() const = 0;
  virtual PString RemoteAddressText() const = 0;
  virtual bool SetPeer(const CH323TransportAddress& address) = 0;
  virtual bool ConnectPeer() = 0;

  CKIVEndpoint& GetEndpoint() const { return m_endpoint; }

protected:
  CKIVEndpoint& m_endpoint;
};

class CH323TransportIP : public CH323Transport
{
public:
  CH323TransportIP(CKIVEndpoint& endpoint, const PIPSocket::Address& localInterface,
                   WORD remotePort);

  PString LocalAddressText() const override;
  PString RemoteAddressText() const override;

  const PIPSocket::Address& GetLocalAddress() const { return m_localAddress; }
  WORD GetLocalPort() const { return m_localPort; }
  const PIPSocket::Address& GetRemoteAddress() const { return m_remoteAddress; }
  WORD GetRemotePort() const { return m_remotePort; }

protected:
  PIPSocket::Address m_localAddress;
  WORD m_localPort;
  PIPSocket::Address m_remoteAddress;
  WORD m_remotePort;
};

class CH323TransportTCP : public CH323TransportIP
{
public:
  // No listening socket; the remote port is 1720 until SetPeer gives one.
  explicit CH323TransportTCP(CKIVEndpoint& endpoint,
                             const PIPSocket::Address& localInterface = PIPSocket::Address::GetAny());

  bool AfterConnect() override;
  bool SetPeer(const CH323TransportAddress& address) override;
  // Connects from the next port of the endpoint's TCP range, waiting at
  // most 5 seconds for the peer; called once per transport.
  bool ConnectPeer() override;
};

class CH323TransportUDP : public CH323TransportIP
{
public:
  // Binds at once: to localPort when it is not 0, else to the next port of
  // the endpoint's UDP range. The remote port is 20000 until SetPeer gives
  // one. The transport is not open when binding failed.
  explicit CH323TransportUDP(CKIVEndpoint& endpoint,
                             const PIPSocket::Address& localInterface = PIPSocket::Address::GetAny(),
                             WORD localPort = 0);

  // Not used for datagrams.
  bool AfterConnect() override;

  bool SetPeer(const CH323TransportAddress& address) override;
  // Makes the remote address the destination of every datagram written;
  // fails for the any-address or port 0. Datagrams are read from whoever
  // sends them: a server may relay audio, or answer, from another port or
  // interface than the one dialled.
  bool ConnectPeer() override;

private:
  PUDPSocket* m_socket;  // the channel read and written; owned by the indirect channel
};
