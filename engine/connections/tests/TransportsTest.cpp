// Address texts, port ranges and the TCP and UDP transports.
#include "ConnectionTestSupport.h"
#include "KIVTransports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

using conntest::TraceCapture;

// --- Address texts ---------------------------------------------------------

struct AddressTextCase
{
  // given is the text passed to the CH323TransportAddress constructor; text is what the address
  // reads back as, with "ip$" added only when the given text has no prefix; version is what
  // GetIpVersion reports.
  const char* given;
  const char* text;
  unsigned version;
};

class AddressTextTest : public ::testing::TestWithParam<AddressTextCase> {};

TEST_P(AddressTextTest, IsPrefixedAndVersioned)
{
  const CH323TransportAddress address(GetParam().given);
  EXPECT_EQ(PString(GetParam().text), PString(address));
  EXPECT_EQ(GetParam().version, address.GetIpVersion());
}

// A host name also reports version 4 here, and a "tcp$" prefix is kept as given, not replaced by
// "ip$".
INSTANTIATE_TEST_SUITE_P(Texts, AddressTextTest, ::testing::Values(
  AddressTextCase{ "10.1.2.3:20001", "ip$10.1.2.3:20001", 4 },
  AddressTextCase{ "ip$10.1.2.3:20001", "ip$10.1.2.3:20001", 4 },
  AddressTextCase{ "[::1]:20001", "ip$[::1]:20001", 6 },
  AddressTextCase{ "host.example:1720", "ip$host.example:1720", 4 },
  AddressTextCase{ "tcp$10.0.0.1:5", "tcp$10.0.0.1:5", 4 }));

struct ResolveCase
{
  const char* text;
  const char* protocol;
  // The port passed in to GetIpAndPort. It must come back unchanged when resolving fails, and it
  // is kept when the text names no port.
  WORD portBefore;
  bool ok;
  const char* address;  // expected address text when ok
  WORD port;            // expected port when ok
};

class ResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, GivesAddressAndPort)
{
  const ResolveCase& c = GetParam();
  PIPSocket::Address ip;
  WORD port = c.portBefore;
  // GetIpAndPort takes port by reference, so it is both the default it starts from and the result
  // it hands back.
  EXPECT_EQ(c.ok, CH323TransportAddress(c.text).GetIpAndPort(ip, port, c.protocol));
  if (c.ok) {
    EXPECT_EQ(PString(c.address), ip.AsString());
    EXPECT_EQ(c.port, port);
  }
  else
    EXPECT_EQ(c.portBefore, port);
}

INSTANTIATE_TEST_SUITE_P(Texts, ResolveTest, ::testing::Values(
  ResolveCase{ "10.0.0.5", "tcp", 1720, true, "10.0.0.5", 1720 },     // no port: kept
  ResolveCase{ "10.0.0.5", "udp", 20000, true, "10.0.0.5", 20000 },
  ResolveCase{ "10.0.0.5:20001", "tcp", 1720, true, "10.0.0.5", 20001 },
  ResolveCase{ "10.0.0.5:20001+", "tcp", 1720, true, "10.0.0.5", 20001 },  // "+" ignored
  ResolveCase{ "10.0.0.5:*", "tcp", 1720, true, "10.0.0.5", 0 },       // star: port 0
  ResolveCase{ "*:4000", "udp", 20000, true, "0.0.0.0", 4000 },        // star: any-address
  ResolveCase{ "[::1]:20001", "tcp", 1720, true, "::1", 20001 },
  ResolveCase{ "127.0.0.1:0", "tcp", 1720, false, "", 0 },             // port 0 is illegal
  ResolveCase{ "127.0.0.1:nosuchservice", "tcp", 1720, false, "", 0 },
  ResolveCase{ ":20001", "tcp", 1720, false, "", 0 },                  // empty host
  ResolveCase{ "tcp$10.0.0.1:5", "tcp", 1720, false, "", 0 }));        // not an IP address

// TraceCapture records the trace lines written while it exists. Each refusal quotes the address as
// its text reads, so ":20001" appears as "ip$:20001", while the "tcp$" one keeps its own prefix.
TEST(AddressTraceTest, RefusalsNameTheAddressInQuotes)
{
  TraceCapture trace;
  PIPSocket::Address ip;
  WORD port = 1;
  CH323TransportAddress("tcp$10.0.0.1:5").GetIpAndPort(ip, port, "tcp");
  CH323TransportAddress(":20001").GetIpAndPort(ip, port, "tcp");
  CH323TransportAddress("10.0.0.1:0").GetIpAndPort(ip, port, "tcp");
  EXPECT_TRUE(trace.Has("H323\tUse of non IP transport address: \"tcp$10.0.0.1:5\""));
  EXPECT_TRUE(trace.Has("H323\tIllegal IP transport address: \"ip$:20001\""));
  EXPECT_TRUE(trace.Has("H323\tIllegal IP transport port/service: \"ip$10.0.0.1:0\""));
}

// Building from an IP address and a port gives the same "ip$" text form as parsing does.
TEST(AddressTextTest, FromAddressAndPort)
{
  EXPECT_EQ(PString("ip$10.1.2.3:20001"),
            PString(CH323TransportAddress(PIPSocket::Address("10.1.2.3"), 20001)));
}

// --- Port ranges -----------------------------------------------------------

TEST(EndpointTest, RangesOfThisSystemGiveAnyPort)
{
  // A fresh endpoint has no ranges set, so every call of each kind answers 0, meaning any port. A
  // second TCP call still gives 0.
  CKIVEndpoint endpoint;
  EXPECT_EQ(0, endpoint.GetNextTCPPort());
  EXPECT_EQ(0, endpoint.GetNextUDPPort());
  EXPECT_EQ(0, endpoint.GetNextMediaPort());
  EXPECT_EQ(0, endpoint.GetNextTCPPort());
}

TEST(EndpointTest, ARangeStartsAgainBeforeItsLastPort)
{
  // Set(5000, 5003) hands out 5000, 5001 and 5002, then starts again at 5000. The upper bound
  // itself is never given.
  CKIVEndpoint endpoint;
  endpoint.GetTCPPorts().Set(5000, 5003);
  EXPECT_EQ(5000, endpoint.GetNextTCPPort());
  EXPECT_EQ(5001, endpoint.GetNextTCPPort());
  EXPECT_EQ(5002, endpoint.GetNextTCPPort());
  EXPECT_EQ(5000, endpoint.GetNextTCPPort());
}

// --- TCP -------------------------------------------------------------------

TEST(TransportTCPTest, NewTransportAimsAtPort1720)
{
  CKIVEndpoint endpoint;
  // The remote port is 1720 before any peer is set, and it stays 1720 when SetPeer gets an address
  // without a port.
  CH323TransportTCP transport(endpoint);
  EXPECT_EQ(1720, transport.GetRemotePort());
  ASSERT_TRUE(transport.SetPeer(CH323TransportAddress("10.0.0.5")));
  EXPECT_EQ(1720, transport.GetRemotePort());
  EXPECT_EQ(PString("ip$10.0.0.5:1720"), transport.RemoteAddressText());
}

TEST(TransportTCPTest, ConnectsReadsTheAddressesAndTraces)
{
  TraceCapture trace;
  // The function given to Serve writes one raw message, with body "hi", to the connected peer.
  conntest::RawServer server;
  server.Serve({ [](PTCPSocket& peer) {
    conntest::WriteRawMessage(peer, 1, 2, 3, "hi");
  } });

  CKIVEndpoint endpoint;
  CH323TransportTCP transport(endpoint);
  ASSERT_TRUE(transport.SetPeer(CH323TransportAddress(server.Address().c_str())));
  ASSERT_TRUE(transport.ConnectPeer());
  EXPECT_TRUE(transport.IsOpen());
  EXPECT_EQ(PString(("ip$" + server.Address()).c_str()), transport.RemoteAddressText());
  EXPECT_NE(0, transport.GetLocalPort());
  EXPECT_EQ(PString("127.0.0.1"), transport.GetLocalAddress().AsString());

  // FindPrefix returns the first line with that prefix. A find result of 0 means the line starts
  // with the expected host and server port, and the "Connecting to" line is traced at level 4.
  const std::string started = trace.FindPrefix("H323TCP\tStarted connection:  host=").text;
  EXPECT_EQ(0u, started.find("H323TCP\tStarted connection:  host=127.0.0.1:" +
                             std::to_string(server.Port())));
  EXPECT_EQ(0u, trace.FindPrefix("H323TCP\tConnecting to 127.0.0.1:").text.find("H323TCP"));
  EXPECT_EQ(4u, trace.FindPrefix("H323TCP\tConnecting to ").level);

  // Reads go through the transport's own time-outs.
  transport.SetReadTimeout(PTimeInterval(5000));
  // The message is 18 bytes: the 2 body bytes "hi" follow the envelope header, so the header is 16
  // bytes.
  char bytes[18];
  ASSERT_TRUE(conntest::ReadExactly(transport, bytes, sizeof(bytes)));
  EXPECT_EQ(conntest::EnvelopeHeader(1, 2, 3, 2) + "hi", std::string(bytes, sizeof(bytes)));
  server.Stop();
}

TEST(TransportTCPTest, RefusedConnectionFailsWithATraceLine)
{
  TraceCapture trace;
  // Nothing listens on this port, so the connect is refused. The failure is traced at level 1 and
  // names the address and port.
  const WORD port = conntest::UnusedTcpPort();
  CKIVEndpoint endpoint;
  CH323TransportTCP transport(endpoint);
  ASSERT_TRUE(transport.SetPeer(CH323TransportAddress(("127.0.0.1:" + std::to_string(port)).c_str())));
  EXPECT_FALSE(transport.ConnectPeer());
  EXPECT_FALSE(transport.IsOpen());
  const TraceCapture::Line line = trace.FindPrefix("H323TCP\tCould not connect to ");
  EXPECT_EQ(1u, line.level);
  EXPECT_EQ(0u, line.text.find("H323TCP\tCould not connect to 127.0.0.1:" + std::to_string(port)));
}

TEST(TransportTCPTest, StarPortCannotBeConnected)
{
  CKIVEndpoint endpoint;
  CH323TransportTCP transport(endpoint);
  // A star port resolves to remote port 0, which SetPeer accepts but ConnectPeer refuses.
  ASSERT_TRUE(transport.SetPeer(CH323TransportAddress("127.0.0.1:*")));
  EXPECT_EQ(0, transport.GetRemotePort());
  EXPECT_FALSE(transport.ConnectPeer());
}

TEST(TransportTCPTest, BusyRangeFailsOnceItWraps)
{
  TraceCapture trace;
  // The holder listens on a system-chosen loopback port, and that port becomes busy. With the
  // range Set(busy, busy + 1), busy is the only port handed out, so every bind fails. The trace
  // names the range as busy to busy + 1.
  conntest::RawServer server;
  // The only port of the range is taken by a listener.
  PTCPSocket holder;
  ASSERT_TRUE(holder.Listen(PIPSocket::Address("127.0.0.1"), 1, 0));
  const WORD busy = holder.GetPort();

  CKIVEndpoint endpoint;
  endpoint.GetTCPPorts().Set(busy, static_cast<WORD>(busy + 1));
  // The transport binds on loopback, the same interface the holder uses, so the bind on busy
  // collides with the holder.
  CH323TransportTCP transport(endpoint, PIPSocket::Address("127.0.0.1"));
  ASSERT_TRUE(transport.SetPeer(CH323TransportAddress(server.Address().c_str())));
  EXPECT_FALSE(transport.ConnectPeer());
  EXPECT_EQ("H323TCP\tCould not bind to any port in range " + std::to_string(busy) + " to " +
                std::to_string(busy + 1),
            trace.FindPrefix("H323TCP\tCould not bind to any port in range ").text);
}

TEST(TransportTCPTest, CloseWakesABlockedRead)
{
  conntest::RawServer server;
  // The peer sends one byte, then waits up to 10 seconds for a byte back, which holds the
  // connection open while the client reads.
  server.Serve({ [](PTCPSocket& peer) {
    char byte = 'x';
    peer.Write(&byte, 1);
    peer.SetReadTimeout(PTimeInterval(10000));
    peer.Read(&byte, 1);  // holds the connection open
  } });
  CKIVEndpoint endpoint;
  CH323TransportTCP transport(endpoint);
  ASSERT_TRUE(transport.SetPeer(CH323TransportAddress(server.Address().c_str())));
  ASSERT_TRUE(transport.ConnectPeer());

  // The result starts true, so the final check passes only if the second read really returned
  // false.
  bool readResult = true;
  PSyncPoint reading;
  std::thread reader([&] {
    char byte;
    if (transport.Read(&byte, 1))  // the peer's byte: the reader is in its loop
      reading.Signal();
    readResult = transport.Read(&byte, 1);  // no time-out: waits for the close
  });
  // The wait lasts until the reader has taken the peer's byte. Close then runs from this thread
  // while the reader is blocked in its second read, and reader.join shows that the close ended
  // that read.
  EXPECT_TRUE(reading.Wait(PTimeInterval(10000)));
  transport.Close();
  reader.join();
  EXPECT_FALSE(readResult);
  EXPECT_FALSE(transport.IsOpen());
  server.Stop();
}

// --- UDP -------------------------------------------------------------------

TEST(TransportUDPTest, BindsAtOnceAndAimsAtPort20000)
{
  TraceCapture trace;
  CKIVEndpoint endpoint;
  CH323TransportUDP transport(endpoint);
  EXPECT_TRUE(transport.IsOpen());
  EXPECT_NE(0, transport.GetLocalPort());
  EXPECT_EQ(20000, transport.GetRemotePort());
  const TraceCapture::Line line = trace.FindPrefix("H323UDP\tBinding to interface: ");
  EXPECT_EQ(3u, line.level);
  EXPECT_EQ("H323UDP\tBinding to interface: 0.0.0.0:" + std::to_string(transport.GetLocalPort()),
            line.text);
}

TEST(TransportUDPTest, AnyAddressOrPortZeroCannotBeConnected)
{
  // SetPeer accepts an any-address and a star port, but ConnectPeer refuses both. An address with
  // no port falls back to 20000 and connects.
  CKIVEndpoint endpoint;
  {
    CH323TransportUDP transport(endpoint);
    ASSERT_TRUE(transport.SetPeer(CH323TransportAddress("0.0.0.0:4000")));
    EXPECT_FALSE(transport.ConnectPeer());
  }
  {
    CH323TransportUDP transport(endpoint);
    ASSERT_TRUE(transport.SetPeer(CH323TransportAddress("127.0.0.1:*")));
    EXPECT_FALSE(transport.ConnectPeer());
  }
  {
    CH323TransportUDP transport(endpoint);
    ASSERT_TRUE(transport.SetPeer(CH323TransportAddress("127.0.0.1")));
    EXPECT_EQ(20000, transport.GetRemotePort());
    EXPECT_TRUE(transport.ConnectPeer());
  }
}

TEST(TransportUDPTest, DatagramsGoToThePeerAndComeBackOneAtATime)
{
  // The peer listens on loopback with port 0, so the system picks its port, read back through
  // GetPort.
  PUDPSocket peer;
  ASSERT_TRUE(peer.Listen(PIPSocket::Address("127.0.0.1"), 0, 0));
  CKIVEndpoint endpoint;
  CH323TransportUDP transport(endpoint);
  ASSERT_TRUE(transport.SetPeer(
      CH323TransportAddress(("127.0.0.1:" + std::to_string(peer.GetPort())).c_str())));
  ASSERT_TRUE(transport.ConnectPeer());

  ASSERT_TRUE(transport.Write("12345678", 8));
  char buffer[64];
  PIPSocket::Address from;
  WORD fromPort = 0;
  peer.SetReadTimeout(PTimeInterval(5000));
  ASSERT_TRUE(peer.ReadFrom(buffer, sizeof(buffer), from, fromPort));
  EXPECT_EQ("12345678", std::string(buffer, peer.GetLastReadCount()));
  // The datagram comes from the transport's own local port. That port is also where the peer sends
  // its replies.
  EXPECT_EQ(transport.GetLocalPort(), fromPort);

  // Two datagrams sent in a row come back as two reads. GetLastReadCount gives each one's own
  // length, 3 then 4, so they are never merged.
  ASSERT_TRUE(peer.WriteTo("abc", 3, PIPSocket::Address("127.0.0.1"), fromPort));
  ASSERT_TRUE(peer.WriteTo("defg", 4, PIPSocket::Address("127.0.0.1"), fromPort));
  transport.SetReadTimeout(PTimeInterval(5000));
  ASSERT_TRUE(transport.Read(buffer, sizeof(buffer)));
  EXPECT_EQ("abc", std::string(buffer, transport.GetLastReadCount()));
  ASSERT_TRUE(transport.Read(buffer, sizeof(buffer)));
  EXPECT_EQ("defg", std::string(buffer, transport.GetLastReadCount()));
}

// A server may answer, or relay, from another port than the one dialled.
TEST(TransportUDPTest, DatagramsFromAnotherPortAreReadToo)
{
  PUDPSocket peer;
  ASSERT_TRUE(peer.Listen(PIPSocket::Address("127.0.0.1"), 0, 0));
  PUDPSocket relay;
  ASSERT_TRUE(relay.Listen(PIPSocket::Address("127.0.0.1"), 0, 0));
  CKIVEndpoint endpoint;
  CH323TransportUDP transport(endpoint, PIPSocket::Address("127.0.0.1"));
  ASSERT_TRUE(transport.SetPeer(
      CH323TransportAddress(("127.0.0.1:" + std::to_string(peer.GetPort())).c_str())));
  ASSERT_TRUE(transport.ConnectPeer());

  const PIPSocket::Address loopback("127.0.0.1");
  ASSERT_TRUE(relay.WriteTo("relayed", 7, loopback, transport.GetLocalPort()));
  ASSERT_TRUE(peer.WriteTo("dialled", 7, loopback, transport.GetLocalPort()));
  transport.SetReadTimeout(PTimeInterval(5000));
  char buffer[64];
  ASSERT_TRUE(transport.Read(buffer, sizeof(buffer)));
  EXPECT_EQ("relayed", std::string(buffer, transport.GetLastReadCount()));
  ASSERT_TRUE(transport.Read(buffer, sizeof(buffer)));
  EXPECT_EQ("dialled", std::string(buffer, transport.GetLastReadCount()));
}

// Leaving closes the audio transport while datagrams still come in: the
// reader ends with a failed read and touches nothing that the close freed
// (the sanitizers of the native tree watch).
TEST(TransportUDPTest, ClosingWhileDatagramsArriveEndsTheRead)
{
  const PIPSocket::Address loopback("127.0.0.1");
  // Twenty rounds repeat the race between Close and arriving datagrams, each round with fresh
  // sockets and a fresh transport.
  for (int round = 0; round < 20; ++round) {
    PUDPSocket peer;
    ASSERT_TRUE(peer.Listen(loopback, 0, 0));
    PUDPSocket relay;
    ASSERT_TRUE(relay.Listen(loopback, 0, 0));
    CKIVEndpoint endpoint;
    CH323TransportUDP transport(endpoint, loopback);
    ASSERT_TRUE(transport.SetPeer(
        CH323TransportAddress(("127.0.0.1:" + std::to_string(peer.GetPort())).c_str())));
    ASSERT_TRUE(transport.ConnectPeer());
    const WORD port = transport.GetLocalPort();

    PSyncPoint reading;
    // Each read result is stored in lastRead, so after the loop it holds the failing read that
    // ended it.
    bool lastRead = true;
    std::thread reader([&] {
      char buffer[64];
      bool first = true;
      while ((lastRead = transport.Read(buffer, sizeof(buffer)))) {
        if (first)
          reading.Signal();
        first = false;
      }
    });
    // The "start" datagram brings the reader into its loop before the flood begins and before
    // Close can run.
    ASSERT_TRUE(peer.WriteTo("start", 5, loopback, port));
    ASSERT_TRUE(reading.Wait(PTimeInterval(10000)));
    std::atomic<bool> flooding(true);
    // The flooder keeps datagrams arriving during Close. It is stopped only after the reader has
    // ended, so datagrams keep coming in for the whole close.
    std::thread flooder([&] {
      while (flooding)
        relay.WriteTo("xxxxxxxx", 8, loopback, port);
    });
    transport.Close();
    reader.join();
    flooding = false;
    flooder.join();
    EXPECT_FALSE(lastRead);
  }
}

TEST(TransportUDPTest, BindingToATakenPortFails)
{
  TraceCapture trace;
  // The holder takes a loopback UDP port. A transport constructed on that exact port fails to
  // bind, stays closed, refuses ConnectPeer and traces the bind failure.
  PUDPSocket holder;
  ASSERT_TRUE(holder.Listen(PIPSocket::Address("127.0.0.1"), 0, 0));
  CKIVEndpoint endpoint;
  CH323TransportUDP transport(endpoint, PIPSocket::Address("127.0.0.1"), holder.GetPort());
  EXPECT_FALSE(transport.IsOpen());
  EXPECT_FALSE(transport.ConnectPeer());
  EXPECT_EQ(0u, trace.FindPrefix("H323UDP\tCould not bind to 127.0.0.1:").text.find("H323UDP"));
}

} // namespace
