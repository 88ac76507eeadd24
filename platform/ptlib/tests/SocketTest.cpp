// Sockets and channels: time-outs, end of stream, unblocking, datagrams,
// addresses and error numbers.
#include <ptlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The IPv4 loopback address, shared by every test below.
const PIPSocket::Address kLoopback = PIPSocket::Address::GetLoopback(4);

// A connected pair over the loopback interface, on an ephemeral port.
struct TcpPair {
  PTCPSocket listener;
  PTCPSocket client;
  PTCPSocket server;

  // Listening on port 0 gives an ephemeral port, which the client then targets. The 5 s read
  // timeouts bound Connect on the client and Accept through the listener, so a failure cannot hang
  // the test.
  bool Open()
  {
    if (!listener.Listen(kLoopback, 5, 0))
      return false;
    client.SetPort(listener.GetPort());
    client.SetReadTimeout(PTimeInterval(5000));
    listener.SetReadTimeout(PTimeInterval(5000));
    return client.Connect(kLoopback) && server.Accept(listener);
  }
};

TEST(PTCPSocketTest, ConnectsAndReportsBothEnds)
{
  TcpPair pair;
  ASSERT_TRUE(pair.Open()) << pair.client.GetErrorText();
  EXPECT_NE(pair.listener.GetPort(), 0);

  PIPSocket::Address peer, local;
  WORD peerPort = 0, localPort = 0;
  ASSERT_TRUE(pair.client.GetPeerAddress(peer, peerPort));
  ASSERT_TRUE(pair.client.GetLocalAddress(local, localPort));
  EXPECT_EQ(peer, kLoopback);
  EXPECT_EQ(peerPort, pair.listener.GetPort());
  EXPECT_EQ(local.GetVersion(), 4u);

  PIPSocket::Address serverPeer;
  WORD serverPeerPort = 0;
  ASSERT_TRUE(pair.server.GetPeerAddress(serverPeer, serverPeerPort));
  // The server sees the client's local port as its peer port.
  EXPECT_EQ(serverPeerPort, localPort);

  EXPECT_TRUE(pair.client.SetNoDelay(true));
  EXPECT_TRUE(pair.client.SetLinger(true, 3));
}

TEST(PTCPSocketTest, ReadAndWriteCountsFollowTheData)
{
  TcpPair pair;
  ASSERT_TRUE(pair.Open());
  ASSERT_TRUE(pair.client.Write("hello", 5));
  EXPECT_EQ(pair.client.GetLastWriteCount(), 5);

  char buffer[16] = {};
  pair.server.SetReadTimeout(PTimeInterval(5000));
  // ReadBlock keeps reading until all 5 bytes have arrived or the timeout passes.
  ASSERT_TRUE(pair.server.ReadBlock(buffer, 5));
  EXPECT_EQ(pair.server.GetLastReadCount(), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
}

TEST(PTCPSocketTest, LargeWritesArriveWhole)
{
  TcpPair pair;
  ASSERT_TRUE(pair.Open());
  // 1 MiB with a pattern that repeats rarely, so lost or reordered chunks show up. The reader runs
  // on its own thread because a write this large can block until the other side drains it.
  std::vector<char> out(1 << 20);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(i * 7 + i / 251);
  std::vector<char> in(out.size());
  std::atomic<bool> readOk{false};
  std::thread reader([&] {
    pair.server.SetReadTimeout(PTimeInterval(20000));
    readOk = pair.server.ReadBlock(in.data(), static_cast<PINDEX>(in.size()));
  });
  EXPECT_TRUE(pair.client.Write(out.data(), static_cast<PINDEX>(out.size())));
  EXPECT_EQ(pair.client.GetLastWriteCount(), static_cast<PINDEX>(out.size()));
  reader.join();
  EXPECT_TRUE(readOk);
  EXPECT_TRUE(in == out);
}

TEST(PTCPSocketTest, ReadThatRunsIntoItsTimeOutFails)
{
  TcpPair pair;
  ASSERT_TRUE(pair.Open());
  // The elapsed time is checked against 90 ms, not 100, to allow for timer granularity.
  pair.server.SetReadTimeout(PTimeInterval(100));
  char buffer[4];
  const PTime start;
  EXPECT_FALSE(pair.server.Read(buffer, sizeof(buffer)));
  EXPECT_GE((PTime() - start).GetMilliSeconds(), 90);
  EXPECT_EQ(pair.server.GetLastReadCount(), 0);
  EXPECT_EQ(pair.server.GetErrorCode(PChannel::LastReadError), PChannel::Timeout);
  EXPECT_NE(pair.server.GetErrorNumber(PChannel::LastReadError), 0);
  EXPECT_FALSE(pair.server.GetErrorText(PChannel::LastReadError).IsEmpty());
  // After a timeout the socket stays usable, as the read of later data below shows.
  EXPECT_TRUE(pair.server.IsOpen()) << "a time-out does not close the socket";

  // Data that comes later is still read.
  ASSERT_TRUE(pair.client.Write("x", 1));
  pair.server.SetReadTimeout(PTimeInterval(5000));
  EXPECT_TRUE(pair.server.Read(buffer, sizeof(buffer)));
  EXPECT_EQ(pair.server.GetLastReadCount(), 1);
}

// Ways for the peer to end the stream.
enum class StreamEnd { PeerCloses, PeerShutsDownSending };

void PrintTo(StreamEnd e, std::ostream* os) { *os << (e == StreamEnd::PeerCloses ? "PeerCloses" : "PeerShutsDownSending"); }

class EndOfStreamTest : public ::testing::TestWithParam<StreamEnd> {};

TEST_P(EndOfStreamTest, IsReportedAsAFailedRead)
{
  TcpPair pair;
  ASSERT_TRUE(pair.Open());
  ASSERT_TRUE(pair.client.Write("abc", 3));
  // Either way the sending side ends, and bytes already sent can still be read.
  if (GetParam() == StreamEnd::PeerCloses)
    ASSERT_TRUE(pair.client.Close());
  else
    ASSERT_TRUE(pair.client.ShutdownWrite());

  pair.server.SetReadTimeout(PTimeInterval(5000));
  char buffer[16];
  ASSERT_TRUE(pair.server.ReadBlock(buffer, 3));
  EXPECT_EQ(std::string(buffer, 3), "abc");
  // End of stream makes Read return false with a count of 0. It comes at once, not by the timeout.
  EXPECT_FALSE(pair.server.Read(buffer, sizeof(buffer)));
  EXPECT_EQ(pair.server.GetLastReadCount(), 0);
  EXPECT_NE(pair.server.GetErrorCode(PChannel::LastReadError), PChannel::Timeout)
      << "the end came at once, not by the time-out";
}

INSTANTIATE_TEST_SUITE_P(Ways, EndOfStreamTest,
                         ::testing::Values(StreamEnd::PeerCloses, StreamEnd::PeerShutsDownSending));

TEST(PTCPSocketTest, ReadOnAClosedSocketFailsAsNotOpen)
{
  PTCPSocket socket;
  char buffer[4];
  EXPECT_FALSE(socket.IsOpen());
  EXPECT_FALSE(socket.Read(buffer, sizeof(buffer)));
  EXPECT_EQ(socket.GetErrorCode(PChannel::LastReadError), PChannel::NotOpen);
  EXPECT_FALSE(socket.Write(buffer, sizeof(buffer)));
  EXPECT_EQ(socket.GetErrorCode(PChannel::LastWriteError), PChannel::NotOpen);
  EXPECT_FALSE(socket.Close());
}

// A thread that reads once, without time-out, from a channel.
class ReaderThread : public PThread
{
public:
  // The stack is 0x400000 bytes. The thread does not delete itself because the object lives on the
  // test's stack. The test calls Resume to start it.
  explicit ReaderThread(PChannel& channel)
    : PThread(0x400000, NoAutoDeleteThread, NormalPriority, "ReaderThread"), m_channel(channel)
  {
  }
  ~ReaderThread() override
  {
    // Waits unless the thread never ran, so the channel reference is not used after the object is
    // gone.
    if (!IsSuspended())
      WaitForTermination();
  }
  void Main() override
  {
    char buffer[16];
    // m_result stays -1 until the read returns, then becomes 1 for success or 0 for failure.
    m_result = m_channel.Read(buffer, sizeof(buffer)) ? 1 : 0;
    m_count = m_channel.GetLastReadCount();
  }
  std::atomic<int> m_result{-1};
  std::atomic<PINDEX> m_count{-1};

private:
  PChannel& m_channel;
};

// How the test frees the blocked reader, and what its read then returns.
enum class Unblock { PeerWrites, SocketClosed, IndirectChannelClosed, PeerCloses };

struct UnblockCase {
  Unblock how;
  int readResult;
  PINDEX readCount;
};

void PrintTo(const UnblockCase& c, std::ostream* os)
{
  // Indexed by the enum value, so this list must follow the enum's order.
  static const char* const names[] = {"PeerWrites", "SocketClosed", "IndirectChannelClosed", "PeerCloses"};
  *os << names[static_cast<int>(c.how)];
}

class BlockedReadTest : public ::testing::TestWithParam<UnblockCase> {};

TEST_P(BlockedReadTest, WaitForTerminationTimesOutUntilTheReadIsUnblocked)
{
  const UnblockCase& c = GetParam();
  TcpPair pair;
  ASSERT_TRUE(pair.Open());
  // With no timeout, only one of the events below can free the reader.
  pair.server.SetReadTimeout(PMaxTimeInterval);

  // The transports read through an indirect channel that owns the socket.
  PIndirectChannel indirect;
  PTCPSocket* owned = nullptr;
  PChannel* readFrom = &pair.server;
  // Connects only in the IndirectChannelClosed case, where the accepted socket is handed to the
  // indirect channel and the test never deletes it.
  PTCPSocket extraClient(pair.listener.GetPort());
  if (c.how == Unblock::IndirectChannelClosed) {
    extraClient.SetReadTimeout(PTimeInterval(5000));
    ASSERT_TRUE(extraClient.Connect(kLoopback));
    owned = new PTCPSocket();
    ASSERT_TRUE(owned->Accept(pair.listener));
    ASSERT_TRUE(indirect.Open(owned, true));
    indirect.SetReadTimeout(PMaxTimeInterval);
    readFrom = &indirect;
  }

  ReaderThread reader(*readFrom);
  reader.Resume();
  // The 200 ms wait has to time out, which shows the read really blocks.
  EXPECT_FALSE(reader.WaitForTermination(PTimeInterval(200))) << "the read blocks";
  EXPECT_FALSE(reader.IsTerminated());

  switch (c.how) {
    case Unblock::PeerWrites:
      ASSERT_TRUE(pair.client.Write("ping", 4));
      break;
    case Unblock::SocketClosed:
      EXPECT_TRUE(pair.server.Close());
      break;
    case Unblock::IndirectChannelClosed:
      EXPECT_TRUE(indirect.Close());
      break;
    case Unblock::PeerCloses:
      EXPECT_TRUE(pair.client.Close());
      break;
  }
  // Allows up to 10 s for the thread to end after it is freed.
  EXPECT_TRUE(reader.WaitForTermination(PTimeInterval(10000)));
  EXPECT_EQ(reader.m_result, c.readResult);
  EXPECT_EQ(reader.m_count, c.readCount);
  if (c.how == Unblock::SocketClosed) {
    EXPECT_FALSE(pair.server.IsOpen());
  }
  if (c.how == Unblock::IndirectChannelClosed) {
    EXPECT_FALSE(indirect.IsOpen());
    // Closing the indirect channel also detaches its read channel.
    EXPECT_EQ(indirect.GetReadChannel(), nullptr);
  }
}

// PeerWrites frees the read with the 4 bytes of "ping". The other three cases end in a failed read
// with a count of 0.
INSTANTIATE_TEST_SUITE_P(Ways, BlockedReadTest,
                         ::testing::Values(UnblockCase{Unblock::PeerWrites, 1, 4},
                                           UnblockCase{Unblock::SocketClosed, 0, 0},
                                           UnblockCase{Unblock::IndirectChannelClosed, 0, 0},
                                           UnblockCase{Unblock::PeerCloses, 0, 0}));

TEST(PIndirectChannelTest, PassesDataCountsTimeOutsAndErrors)
{
  TcpPair pair;
  ASSERT_TRUE(pair.Open());
  PIndirectChannel channel;
  EXPECT_FALSE(channel.IsOpen());
  PTCPSocket* socket = new PTCPSocket();
  PTCPSocket secondClient(pair.listener.GetPort());
  secondClient.SetReadTimeout(PTimeInterval(5000));
  ASSERT_TRUE(secondClient.Connect(kLoopback));
  ASSERT_TRUE(socket->Accept(pair.listener));
  ASSERT_TRUE(channel.Open(socket));
  EXPECT_TRUE(channel.IsOpen());

  ASSERT_TRUE(channel.Write("0123456789", 10));
  EXPECT_EQ(channel.GetLastWriteCount(), 10);
  char buffer[32];
  secondClient.SetReadTimeout(PTimeInterval(5000));
  ASSERT_TRUE(secondClient.ReadBlock(buffer, 10));

  ASSERT_TRUE(secondClient.Write("ab", 2));
  channel.SetReadTimeout(PTimeInterval(5000));
  ASSERT_TRUE(channel.ReadBlock(buffer, 2));
  EXPECT_EQ(channel.GetLastReadCount(), 2);

  channel.SetReadTimeout(PTimeInterval(50));
  EXPECT_FALSE(channel.Read(buffer, sizeof(buffer)));
  EXPECT_EQ(channel.GetErrorCode(PChannel::LastReadError), PChannel::Timeout);
  // The indirect channel passes on the socket's own error number.
  EXPECT_EQ(channel.GetErrorNumber(PChannel::LastReadError),
            socket->GetErrorNumber(PChannel::LastReadError));

  EXPECT_TRUE(channel.Close());
  EXPECT_FALSE(channel.IsOpen());
  // After Close, reads fail as NotOpen, not with the socket's old error.
  EXPECT_FALSE(channel.Read(buffer, 1));
  EXPECT_EQ(channel.GetErrorCode(PChannel::LastReadError), PChannel::NotOpen);
}

// A port that nobody listens on (taken, then given back).
WORD UnusedPort()
{
  // Listens on port 0 to get a free port and closes at once. A return of 0 means the probe could
  // not listen.
  PTCPSocket probe;
  if (!probe.Listen(kLoopback, 1, 0))
    return 0;
  const WORD port = probe.GetPort();
  probe.Close();
  return port;
}

TEST(PTCPSocketTest, ConnectToAPortWithoutListenerFails)
{
  const WORD port = UnusedPort();
  ASSERT_NE(port, 0);
  PTCPSocket socket(port);
  socket.SetReadTimeout(PTimeInterval(5000));
  EXPECT_FALSE(socket.Connect(kLoopback));
  EXPECT_FALSE(socket.IsOpen());
  EXPECT_NE(socket.GetErrorCode(), PChannel::NoError);
  EXPECT_NE(socket.GetErrorNumber(), 0);
}

TEST(PTCPSocketTest, ConnectToPortZeroFails)
{
  PTCPSocket socket(0);
  // Port 0 is refused as BadParameter.
  EXPECT_FALSE(socket.Connect(kLoopback));
  EXPECT_EQ(socket.GetErrorCode(), PChannel::BadParameter);
}

TEST(PTCPSocketTest, ConnectsFromTheGivenLocalPort)
{
  PTCPSocket listener;
  ASSERT_TRUE(listener.Listen(kLoopback, 5, 0));
  const WORD localPort = UnusedPort();
  ASSERT_NE(localPort, 0);

  PTCPSocket client(listener.GetPort());
  client.SetReadTimeout(PTimeInterval(5000));
  // This overload binds the given local interface and port before connecting.
  ASSERT_TRUE(client.Connect(PIPSocket::Address::GetAny(4), localPort, kLoopback))
      << client.GetErrorText();
  PIPSocket::Address local;
  WORD boundPort = 0;
  ASSERT_TRUE(client.GetLocalAddress(local, boundPort));
  EXPECT_EQ(boundPort, localPort);
}

TEST(PTCPSocketTest, LocalPortInUseGivesTheAddressInUseErrorNumber)
{
  PTCPSocket listener;
  ASSERT_TRUE(listener.Listen(kLoopback, 5, 0));
  PTCPSocket client(listener.GetPort());
  client.SetReadTimeout(PTimeInterval(5000));
  // The chosen local port is the listener's own, so binding it fails. The number is
  // AddressInUseError and the code is DeviceInUse.
  EXPECT_FALSE(client.Connect(kLoopback, listener.GetPort(), kLoopback));
  EXPECT_EQ(client.GetErrorNumber(), PSocket::AddressInUseError);
  EXPECT_EQ(client.GetErrorCode(), PChannel::DeviceInUse);
  EXPECT_FALSE(client.IsOpen());
}

TEST(PTCPSocketTest, AcceptRunsIntoTheListenersTimeOut)
{
  PTCPSocket listener;
  ASSERT_TRUE(listener.Listen(kLoopback, 5, 0));
  // Accept waits only as long as the listener's read timeout.
  listener.SetReadTimeout(PTimeInterval(50));
  PTCPSocket accepted;
  EXPECT_FALSE(accepted.Accept(listener));
  EXPECT_EQ(accepted.GetErrorCode(), PChannel::Timeout);
}

TEST(PUDPSocketTest, KeepsDatagramBoundaries)
{
  PUDPSocket receiver;
  ASSERT_TRUE(receiver.Listen(kLoopback, 0, 0));
  ASSERT_NE(receiver.GetPort(), 0);
  PUDPSocket sender;
  // The sender listens too, so it has a known port to compare with each datagram's source.
  ASSERT_TRUE(sender.Listen(kLoopback, 0, 0));
  sender.SetSendAddress(kLoopback, receiver.GetPort());

  // Four datagrams, including a 303-byte one and an empty one.
  const std::string datagrams[] = {"first", "2", std::string(300, 'x') + "end", std::string()};
  for (const std::string& d : datagrams) {
    // Write goes to the address set by SetSendAddress.
    ASSERT_TRUE(sender.Write(d.data(), static_cast<PINDEX>(d.size())));
    EXPECT_EQ(sender.GetLastWriteCount(), static_cast<PINDEX>(d.size()));
  }

  receiver.SetReadTimeout(PTimeInterval(5000));
  for (const std::string& d : datagrams) {
    char buffer[2048];
    ASSERT_TRUE(receiver.Read(buffer, sizeof(buffer))) << receiver.GetErrorText(PChannel::LastReadError);
    // Each read returns exactly one datagram, never part of one or two joined together.
    ASSERT_EQ(receiver.GetLastReadCount(), static_cast<PINDEX>(d.size()));
    EXPECT_EQ(std::string(buffer, d.size()), d);
    PIPSocket::Address from;
    WORD fromPort = 0;
    receiver.GetLastReceiveAddress(from, fromPort);
    EXPECT_EQ(from, kLoopback);
    EXPECT_EQ(fromPort, sender.GetPort());
  }

  receiver.SetReadTimeout(PTimeInterval(50));
  char buffer[16];
  EXPECT_FALSE(receiver.Read(buffer, sizeof(buffer)));
  EXPECT_EQ(receiver.GetErrorCode(PChannel::LastReadError), PChannel::Timeout);
}

TEST(PUDPSocketTest, DatagramLongerThanTheBufferFailsTheRead)
{
  PUDPSocket receiver;
  ASSERT_TRUE(receiver.Listen(kLoopback, 0, 0));
  PUDPSocket sender;
  // The sender never listened, so WriteTo opens it on demand.
  ASSERT_TRUE(sender.WriteTo("0123456789", 10, kLoopback, receiver.GetPort()));
  ASSERT_TRUE(sender.WriteTo("ok", 2, kLoopback, receiver.GetPort()));

  receiver.SetReadTimeout(PTimeInterval(5000));
  char buffer[4] = {};
  EXPECT_FALSE(receiver.Read(buffer, sizeof(buffer)));
  EXPECT_EQ(receiver.GetErrorCode(PChannel::LastReadError), PChannel::BufferTooSmall);
  // The first 4 bytes are kept even though the read fails.
  EXPECT_EQ(std::string(buffer, 4), "0123");
  // The rest of that datagram is gone; the next read gets the next one.
  ASSERT_TRUE(receiver.Read(buffer, sizeof(buffer)));
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(receiver.GetLastReadCount())), "ok");
}

TEST(PUDPSocketTest, ReadFromAndWriteToCarryTheAddresses)
{
  PUDPSocket a, b;
  ASSERT_TRUE(a.Listen(kLoopback, 0, 0));
  ASSERT_TRUE(b.Listen(kLoopback, 0, 0));
  ASSERT_TRUE(a.WriteTo("hi", 2, kLoopback, b.GetPort()));
  char buffer[8];
  PIPSocket::Address from;
  WORD fromPort = 0;
  b.SetReadTimeout(PTimeInterval(5000));
  ASSERT_TRUE(b.ReadFrom(buffer, sizeof(buffer), from, fromPort));
  EXPECT_EQ(b.GetLastReadCount(), 2);
  EXPECT_EQ(from, kLoopback);
  EXPECT_EQ(fromPort, a.GetPort());

  // Answer the sender (the audio channel's replies go this way).
  ASSERT_TRUE(b.WriteTo("re", 2, from, fromPort));
  a.SetReadTimeout(PTimeInterval(5000));
  ASSERT_TRUE(a.Read(buffer, sizeof(buffer)));
  EXPECT_EQ(std::string(buffer, 2), "re");
}

TEST(PUDPSocketTest, WriteWithoutADestinationFails)
{
  PUDPSocket socket;
  ASSERT_TRUE(socket.Listen(kLoopback, 0, 0));
  EXPECT_FALSE(socket.Write("x", 1));
  EXPECT_EQ(socket.GetErrorCode(PChannel::LastWriteError), PChannel::BadParameter);
  // A send address set to the any-address is refused as well.
  socket.SetSendAddress(PIPSocket::Address::GetAny(4), 5000);
  EXPECT_FALSE(socket.Write("x", 1));
}

TEST(PUDPSocketTest, BindsToAnyPortOfTheAnyAddress)
{
  PUDPSocket socket;
  ASSERT_TRUE(socket.Listen(PIPSocket::Address::GetAny(4), 0, 0));
  EXPECT_NE(socket.GetPort(), 0);
  PIPSocket::Address local;
  WORD port = 0;
  ASSERT_TRUE(socket.GetLocalAddress(local, port));
  // The local address is the any-address, as bound, not a specific interface.
  EXPECT_TRUE(local.IsAny());
  EXPECT_EQ(port, socket.GetPort());

  PUDPSocket second;
  // A second bind to the same port fails with AddressInUseError.
  EXPECT_FALSE(second.Listen(PIPSocket::Address::GetAny(4), 0, socket.GetPort()));
  EXPECT_EQ(second.GetErrorNumber(), PSocket::AddressInUseError);
}

struct AddressCase {
  const char* text;
  unsigned version;  // 0: invalid
  const char* asString;
  bool any;
  bool loopback;
};

// Brackets around IPv6 are accepted and "*" means the IPv4 any-address. Three parts, an octet over
// 255, a host name and an empty string are all invalid, since the constructor parses literals
// only.
const AddressCase kAddressCases[] = {
  {"10.1.2.3", 4, "10.1.2.3", false, false},
  {"127.0.0.1", 4, "127.0.0.1", false, true},
  {"0.0.0.0", 4, "0.0.0.0", true, false},
  {"*", 4, "0.0.0.0", true, false},
  {"::1", 6, "::1", false, true},
  {"[::1]", 6, "::1", false, true},
  {"[fe80::1:2]", 6, "fe80::1:2", false, false},
  {"::", 6, "::", true, false},
  {"1.2.3", 0, "", false, false},
  {"256.1.1.1", 0, "", false, false},
  {"host.example", 0, "", false, false},
  {"", 0, "", false, false},
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, ParsesLiteralAddresses)
{
  const AddressCase& c = GetParam();
  const PIPSocket::Address a(c.text);
  EXPECT_EQ(a.IsValid(), c.version != 0);
  EXPECT_EQ(a.GetVersion(), c.version);
  EXPECT_EQ(a.AsString(), c.asString);
  EXPECT_EQ(a.IsAny(), c.any);
  EXPECT_EQ(a.IsLoopback(), c.loopback);
}

INSTANTIATE_TEST_SUITE_P(Table, AddressTest, ::testing::ValuesIn(kAddressCases));

TEST(PIPSocketTest, AddressBytesAndOrder)
{
  const PIPSocket::Address a(10, 1, 2, 3);
  // The first byte is the most significant: 10, 1, 2, 3 gives 0x0A010203.
  EXPECT_EQ(a.AsUInt32(), 0x0A010203u);
  EXPECT_EQ(a[0], 10);
  EXPECT_EQ(a, PIPSocket::Address("10.1.2.3"));
  EXPECT_TRUE(PIPSocket::Address("10.1.2.3") < PIPSocket::Address("10.1.2.4"));
  // A default-constructed address is the IPv4 any-address.
  EXPECT_EQ(PIPSocket::Address().AsString(), "0.0.0.0");
  EXPECT_EQ(PIPSocket::Address::GetLoopback(6).AsString(), "::1");
}

TEST(PIPSocketTest, ResolvesNamesAndLiterals)
{
  PIPSocket::Address addr;
  ASSERT_TRUE(PIPSocket::GetHostAddress("localhost", addr));
  EXPECT_TRUE(addr.IsLoopback()) << addr.AsString();
  ASSERT_TRUE(PIPSocket::GetHostAddress("10.0.0.5", addr));
  EXPECT_EQ(addr.AsString(), "10.0.0.5");
  ASSERT_TRUE(PIPSocket::GetHostAddress("[::1]", addr));
  EXPECT_EQ(addr.GetVersion(), 6u);
  // Asking for version 6 fails for an IPv4 literal.
  EXPECT_FALSE(PIPSocket::GetHostAddress("10.0.0.5", addr, 6));
  // The ".invalid" top-level name is reserved, so this lookup always fails.
  EXPECT_FALSE(PIPSocket::GetHostAddress("no-such-host.invalid", addr));
  EXPECT_FALSE(PIPSocket::GetHostName().IsEmpty());
}

struct ServiceCase {
  const char* protocol;
  const char* service;
  WORD port;
};

// Numeric strings are taken as they are, and names come from the system's services database.
// Unknown names, empty strings and numbers above 65535 give 0.
const ServiceCase kServiceCases[] = {
  {"tcp", "20001", 20001},
  {"udp", "1720", 1720},
  {"tcp", "http", 80},
  {"udp", "domain", 53},
  {"tcp", "no-such-service", 0},
  {"tcp", "", 0},
  {"tcp", "70000", 0},
};

void PrintTo(const ServiceCase& c, std::ostream* os) { *os << c.protocol << ':' << '"' << c.service << '"'; }

class ServiceTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(ServiceTest, LooksUpPortsForTheProtocol)
{
  const ServiceCase& c = GetParam();
  EXPECT_EQ(PSocket::GetPortByService(c.protocol, c.service), c.port);
}

INSTANTIATE_TEST_SUITE_P(Table, ServiceTest, ::testing::ValuesIn(kServiceCases));

TEST(PSocketTest, SocketsLookUpServicesForTheirOwnProtocol)
{
  // The socket's own protocol is used for the lookup.
  EXPECT_EQ(PTCPSocket().GetPortByService("http"), 80);
  EXPECT_EQ(PUDPSocket().GetPortByService("domain"), 53);
}

} // namespace
