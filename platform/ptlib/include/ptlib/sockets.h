// IP sockets: addresses, TCP and UDP.
#ifndef PTLIB_SOCKETS_H
#define PTLIB_SOCKETS_H

#include <atomic>
#include <cerrno>
#include <iosfwd>
#include <mutex>

#include <ptlib/channel.h>

// A socket channel. The socket handle is kept as an integer so that users of
// the layer need no system socket headers.
class PSocket : public PChannel
{
public:
  typedef intptr_t Handle;
  static constexpr Handle InvalidHandle = -1;

  enum Reusability { AddressIsExclusive, CanReuseAddress };

  // The system's error numbers for a local address already in use and for a
  // local address that is not available (GetErrorNumber compares with them).
#ifdef _WIN32
  static constexpr int AddressInUseError = 10048;         // WSAEADDRINUSE
  static constexpr int AddressNotAvailableError = 10049;  // WSAEADDRNOTAVAIL
#else
  static constexpr int AddressInUseError = EADDRINUSE;
  static constexpr int AddressNotAvailableError = EADDRNOTAVAIL;
#endif

  ~PSocket() override;

  bool IsOpen() const override;
  // Safe while another thread is blocked in a read or write of this socket:
  // the socket is shut down at once (which wakes that thread; its call then
  // fails) and the handle is released when the last such call has left.
  bool Close() override;

  // The remote port (connecting sockets) or the bound local port (after
  // Listen).
  WORD GetPort() const { return m_port; }
  // <windows.h> (winspool) makes SetPort a macro for SetPortW or SetPortA;
  // the names it may stand for are all this function, whichever header
  // comes first.
#pragma push_macro("SetPort")
#undef SetPort
  void SetPort(WORD port) { m_port = port; }
#ifdef _WIN32
  void SetPortA(WORD port) { m_port = port; }
  void SetPortW(WORD port) { m_port = port; }
#endif
#pragma pop_macro("SetPort")

  Handle GetHandle() const;

  // Port of a service for a protocol ("tcp", "udp"): a decimal text is the
  // port itself; otherwise the system's service table is asked. 0 when
  // unknown.
  static WORD GetPortByService(const char* protocol, const PString& service);
  WORD GetPortByService(const PString& service) const;
  static PString GetServiceByPort(const char* protocol, WORD port);

protected:
  friend class PTCPSocket;  // Accept waits on the listener
  explicit PSocket(const char* protocolName, WORD port = 0);

  // Registers a call that uses the handle; InvalidHandle (and NotOpen in the
  // group) when the socket is closed. Every successful BeginUse has its EndUse.
  Handle BeginUse(ErrorGroup group);
  void EndUse();
  // Closes the handle a close left to the last user (handle mutex held).
  void FinishPendingClose();
  // Installs a freshly created handle (the socket must be closed).
  void SetHandle(Handle handle);
  // Records the system's last socket error for the group; false.
  bool ConvertOSError(ErrorGroup group);
  bool SetOSError(int osError, ErrorGroup group);
  // Closes after a failed step, keeping that step's error; false.
  bool CloseKeepingError();
  // Waits until the handle can be read (or written) within the time-out.
  bool WaitForIO(Handle handle, bool forWrite, const PTimeInterval& timeout, ErrorGroup group);

  const char* m_protocolName;
  WORD m_port;

private:
  mutable std::mutex m_handleMutex;  // guards the handle fields below
  Handle m_handle = InvalidHandle;
  Handle m_pendingClose = InvalidHandle;
  // Calls inside the handle, and whether a close waits for the last of them.
  // Atomic so that a call can leave without the mutex when no close waits
  // (changed under the mutex everywhere else).
  std::atomic<int> m_users{0};
  std::atomic<bool> m_closePending{false};
};

class PIPSocket : public PSocket
{
public:
  // An IPv4 or IPv6 address.
  class Address
  {
  public:
    // 0.0.0.0 (the IPv4 any-address).
    Address();
    // Dotted IPv4 or IPv6 text, with or without square brackets; an invalid
    // text gives an invalid address. Names are not resolved here.
    Address(const PString& text);
    Address(const char* text);
    // Four bytes of IPv4 or sixteen of IPv6 in network order.
    Address(PINDEX len, const BYTE* bytes);
    Address(BYTE b1, BYTE b2, BYTE b3, BYTE b4);

    static Address GetAny(unsigned version = 4);
    static Address GetLoopback(unsigned version = 4);

    bool IsValid() const { return m_version != 0; }
    bool IsAny() const;
    bool IsLoopback() const;
    unsigned GetVersion() const { return m_version; }
    PINDEX GetSize() const { return m_version == 6 ? 16 : (m_version == 4 ? 4 : 0); }
    const BYTE* GetBytes() const { return m_bytes; }
    // The IPv4 address as a number in host order (0 for IPv6).
    DWORD AsUInt32() const;
    BYTE operator[](PINDEX index) const;

    // Dotted IPv4 ("10.1.2.3"), IPv6 in its usual short form ("::1").
    PString AsString() const;
    operator PString() const { return AsString(); }
    bool FromString(const PString& text);

    bool operator==(const Address& o) const;
    bool operator!=(const Address& o) const { return !(*this == o); }
    bool operator<(const Address& o) const;

  private:
    unsigned m_version = 0;  // 0 invalid, 4 or 6
    BYTE m_bytes[16] = {};
  };

  // The system resolver: a dotted or bracketed text is taken as it stands,
  // a name is looked up (version 6 asks for IPv6 addresses, 4 for IPv4, 0 for
  // whichever comes first). False when nothing is found.
  static bool GetHostAddress(const PString& host, Address& addr, unsigned version = 0);
  static PString GetHostName();
  // True when the text is a literal address (not a name).
  static bool IsAddressText(const PString& text);

  // Addresses of the two ends; false (with the error) when not connected.
  bool GetLocalAddress(Address& addr, WORD& port);
  bool GetLocalAddress(Address& addr);
  bool GetPeerAddress(Address& addr, WORD& port);
  bool GetPeerAddress(Address& addr);

protected:
  explicit PIPSocket(const char* protocolName, WORD port = 0);
  // Creates the system socket for the address family of the version.
  bool OpenSocket(int type, unsigned version);
  bool Bind(const Address& iface, WORD port, Reusability reuse);

private:
  // The local (getsockname) or the remote (getpeername) end.
  bool GetAddress(bool peer, Address& addr, WORD& port);
};

// The address as AsString writes it.
std::ostream& operator<<(std::ostream& strm, const PIPSocket::Address& addr);

class PTCPSocket : public PIPSocket
{
public:
  // The port is the remote port that Connect(address) uses.
  explicit PTCPSocket(WORD port = 0);
  ~PTCPSocket() override;

  bool Read(void* buf, PINDEX len) override;
  bool Write(const void* buf, PINDEX len) override;

  // Connects to addr at GetPort(), from the local interface and port (any
  // when 0). The read time-out serves as the connect time-out.
  bool Connect(const PString& host);
  bool Connect(const Address& addr);
  bool Connect(const Address& iface, const Address& addr);
  bool Connect(const Address& iface, WORD localPort, const Address& addr);

  // Binds to the interface and port (0: any port; GetPort() then tells the
  // one the system chose) and listens.
  bool Listen(unsigned queueSize = 5, WORD port = 0, Reusability reuse = AddressIsExclusive);
  bool Listen(const Address& iface, unsigned queueSize = 5, WORD port = 0,
              Reusability reuse = AddressIsExclusive);
  // Takes the next connection of a listening socket; the listener's read
  // time-out limits the wait.
  bool Accept(PSocket& listener);

  // TCP_NODELAY.
  bool SetNoDelay(bool on);
  // SO_LINGER, on or off, with its time in seconds.
  bool SetLinger(bool on, int seconds);
  // Ends the sending direction (the peer then reads the end of the stream).
  bool ShutdownWrite();

private:
  // setsockopt on the open socket.
  bool SetOption(int level, int name, const void* value, int size);
};

class PUDPSocket : public PIPSocket
{
public:
  // The port is the remote port of the send address.
  explicit PUDPSocket(WORD port = 0);
  ~PUDPSocket() override;

  // Binds to the interface and port (0: any port; GetPort() then tells the
  // bound port). The queue size is not used.
  bool Listen(unsigned queueSize = 0, WORD port = 0, Reusability reuse = AddressIsExclusive);
  bool Listen(const Address& iface, unsigned queueSize = 0, WORD port = 0,
              Reusability reuse = AddressIsExclusive);

  // One datagram per read; a datagram longer than the buffer fails the read
  // (BufferTooSmall) with the buffer filled. The sender is kept.
  bool Read(void* buf, PINDEX len) override;
  // One datagram to the send address.
  bool Write(const void* buf, PINDEX len) override;
  bool ReadFrom(void* buf, PINDEX len, Address& addr, WORD& port);
  bool WriteTo(const void* buf, PINDEX len, const Address& addr, WORD port);

  void SetSendAddress(const Address& addr, WORD port);
  void GetSendAddress(Address& addr, WORD& port) const;
  void GetLastReceiveAddress(Address& addr, WORD& port) const;

private:
  // Opens an unbound socket for the version when none is open yet.
  bool EnsureOpen(unsigned version);

  mutable std::mutex m_addressMutex;  // guards the two addresses below
  Address m_sendAddress;
  WORD m_sendPort = 0;
  Address m_lastReceiveAddress;
  WORD m_lastReceivePort = 0;
};

#endif
