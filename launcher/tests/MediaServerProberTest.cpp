// Media-server probing: the probe and reply format, the delay samples, the
// score and the choice of the best server, against the simulator's probe
// responders and against sockets of the test.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "KivSim.h"
#include "MediaServerProber.h"
#include "SharedBlocks.h"
#include "TestBlockNames.h"

namespace {

using namespace std::chrono_literals;

struct Winsock
{
  Winsock() { WSADATA d; WSAStartup(MAKEWORD(2, 2), &d); }
  ~Winsock() { WSACleanup(); }
};

ServerRecord MakeServer(int32_t id, const char* address, int32_t probePort, int32_t mediaPort,
                        int32_t load, const char* zone = "")
{
  ServerRecord s;
  std::memset(&s, 0, sizeof(s));
  s.serverId = id;
  KIVCopyText(s.zone, zone);
  KIVCopyText(s.address, address);
  s.probePort = probePort;
  s.mediaPort = mediaPort;
  s.load = load;
  for (int32_t& d : s.delay)
    d = ServerRecord::kNoAnswerDelay;
  return s;
}

ServerRecord WithDelays(ServerRecord s, std::initializer_list<int32_t> delays)
{
  int i = 0;
  for (int32_t d : delays)
    s.delay[i++] = d;
  return s;
}

// A UDP socket of the test on an ephemeral loopback port.
class TestSocket
{
public:
  TestSocket()
  {
    m_socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = 0;
    bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    int length = sizeof(local);
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length);
    m_port = ntohs(local.sin_port);
    DWORD timeout = 5000;
    setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
  }
  ~TestSocket() { closesocket(m_socket); }
  uint16_t Port() const { return m_port; }

  // One datagram and its sender's port; empty on time-out.
  std::string Receive(uint16_t* fromPort = nullptr)
  {
    char buffer[2048];
    sockaddr_in from{};
    int length = sizeof(from);
    int n = recvfrom(m_socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n <= 0)
      return std::string();
    if (fromPort != nullptr)
      *fromPort = ntohs(from.sin_port);
    return std::string(buffer, static_cast<size_t>(n));
  }
  void SendTo(uint16_t port, const std::string& bytes)
  {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    sendto(m_socket, bytes.data(), static_cast<int>(bytes.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  }

private:
  SOCKET m_socket;
  uint16_t m_port = 0;
};

std::string Reply(uint32_t id, uint32_t sequence)
{
  const unsigned char bytes[12] = {0, 0, 0, 1,
                                   static_cast<unsigned char>(id >> 24), static_cast<unsigned char>(id >> 16),
                                   static_cast<unsigned char>(id >> 8), static_cast<unsigned char>(id),
                                   static_cast<unsigned char>(sequence >> 24), static_cast<unsigned char>(sequence >> 16),
                                   static_cast<unsigned char>(sequence >> 8), static_cast<unsigned char>(sequence)};
  return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

int32_t SampleOf(CMediaServerProber& prober, int32_t id, int index)
{
  for (const ServerRecord& s : prober.GetServers())
    if (s.serverId == id)
      return s.delay[index];
  return -1;
}

bool WaitForSample(CMediaServerProber& prober, int32_t id, int index, std::chrono::milliseconds timeout)
{
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (SampleOf(prober, id, index) != 0)
      return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// The receiving thread's bind has ended: true when it bound a socket.
bool WaitForBind(const CMediaServerProber& prober)
{
  auto end = std::chrono::steady_clock::now() + 20s;
  while (prober.GetBindState() == CMediaServerProber::BindState::Binding && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(10ms);
  return prober.GetBindState() == CMediaServerProber::BindState::Bound;
}

TEST(RidureProbePacket, ProbeBytes)
{
  uint8_t packet[12];
  std::memset(packet, 0xAA, sizeof(packet));
  CMediaServerProber::BuildProbe(0x01020304u, 0xA0B0C0D0u, packet);
  const uint8_t expected[12] = {0, 0, 0, 0, 0x01, 0x02, 0x03, 0x04, 0xA0, 0xB0, 0xC0, 0xD0};
  EXPECT_EQ(0, std::memcmp(packet, expected, sizeof(expected)));
}

TEST(RidureProbePacket, OnlyTwelveBytesAreAReply)
{
  const uint8_t bytes[13] = {9, 9, 9, 9, 0, 0, 0x01, 0x02, 0, 0, 0, 7, 0};
  uint32_t id = 0, sequence = 0;
  EXPECT_FALSE(CMediaServerProber::ParseProbeReply(bytes, 11, &id, &sequence));
  EXPECT_FALSE(CMediaServerProber::ParseProbeReply(bytes, 13, &id, &sequence));
  ASSERT_TRUE(CMediaServerProber::ParseProbeReply(bytes, 12, &id, &sequence));
  EXPECT_EQ(id, 0x0102u);
  EXPECT_EQ(sequence, 7u);
}

TEST(RidureProbeScore, Table)
{
  struct Row { std::initializer_list<int32_t> delays; int32_t load; uint32_t score; };
  const Row rows[] = {
      {{41, 41, 41, 41, 41}, 3, 6},          // 50 * (0.0205 + 0.1) = 6.025
      {{2000, 2000, 2000, 2000, 2000}, 30, 100},
      {{2000, 2000, 2000, 2000, 2000}, 90, 100},  // load counts up to 30
      {{1, 1, 1, 1, 1}, 0, 0},
      {{0, 0, 0, 0, 0}, -1, 50},             // load compared unsigned: above 30
      {{201, 201, 201, 201, 201}, 6, 15},    // 50 * (0.1005 + 0.2) = 15.025
  };
  for (const Row& row : rows) {
    ServerRecord s = WithDelays(MakeServer(1, "127.0.0.1", 1, 1, row.load), row.delays);
    EXPECT_EQ(CMediaServerProber::Score(s), row.score) << "load " << row.load;
  }
}

TEST(RidureProbeScore, LowestWinsAndTheFirstOnEqualScores)
{
  std::list<ServerRecord> servers = {
      WithDelays(MakeServer(1, "10.0.0.1", 1, 1, 10), {2000, 2000, 2000, 2000, 2000}),
      WithDelays(MakeServer(2, "10.0.0.2", 1, 1, 3), {41, 41, 41, 41, 41}),
      WithDelays(MakeServer(3, "10.0.0.3", 1, 1, 3), {41, 41, 41, 41, 41}),
  };
  const ServerRecord* best = CMediaServerProber::FindBest(servers);
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->serverId, 2);
  EXPECT_EQ(CMediaServerProber::FindBest(std::list<ServerRecord>()), nullptr);

  CMediaServerProber prober(nullptr);
  PString address = "unchanged";
  int port = -1;
  PString zone = "unchanged";
  EXPECT_FALSE(prober.ChooseBestServer(address, port, zone));
  EXPECT_EQ(std::string(address), "unchanged");
  prober.UpdateServerList({WithDelays(MakeServer(7, "10.0.0.7", 1, 30007, 3, "North"), {41, 41, 41, 41, 41})});
  ASSERT_TRUE(prober.ChooseBestServer(address, port, zone));
  EXPECT_EQ(std::string(address), "10.0.0.7");
  EXPECT_EQ(port, 30007);
  EXPECT_EQ(std::string(zone), "North");
}

TEST(RidureServerList, NewListKeepsTheSamplesOfKnownServers)
{
  CMediaServerProber prober(nullptr);
  EXPECT_TRUE(prober.UpdateServerList({WithDelays(MakeServer(1, "10.0.0.1", 1, 1, 0), {11, 12, 13, 14, 15}),
                                       WithDelays(MakeServer(2, "10.0.0.2", 1, 1, 0), {21, 22, 23, 24, 25})}));
  // Server 1 moved and changed its load; server 3 is new; server 2 is gone.
  EXPECT_FALSE(prober.UpdateServerList({MakeServer(3, "10.0.0.3", 1, 1, 0), MakeServer(1, "10.0.0.9", 5, 6, 7)}));
  std::vector<ServerRecord> servers;
  for (const ServerRecord& s : prober.GetServers())
    servers.push_back(s);
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[0].serverId, 3);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(servers[0].delay[i], 2000);
  EXPECT_EQ(servers[1].serverId, 1);
  EXPECT_STREQ(servers[1].address, "10.0.0.9");
  EXPECT_EQ(servers[1].load, 7);
  EXPECT_EQ(servers[1].delay[0], 11);
  EXPECT_EQ(servers[1].delay[4], 15);
}

TEST(RidureProbing, SendsTheDocumentedProbeAndTakesTheReplyFromAnyPort)
{
  Winsock winsock;
  TestSocket server;     // the probed server's probe port
  TestSocket elsewhere;  // the same server answering from another port
  TestSocket second;     // a second server, to know when earlier replies were read
  CMediaServerProber prober(nullptr);
  prober.UpdateServerList({MakeServer(0x0A0B, "127.0.0.1", server.Port(), 1, 0),
                           MakeServer(0x0C, "127.0.0.1", second.Port(), 1, 0)});
  prober.StartProbing(static_cast<uint16_t>(40000 + GetCurrentProcessId() % 20000), 200);
  ASSERT_TRUE(WaitForBind(prober));
  uint16_t launcherPort = prober.GetLocalPort();
  ASSERT_NE(launcherPort, 0);

  prober.Tick();   // sequence 0
  uint16_t fromPort = 0;
  std::string probe = server.Receive(&fromPort);
  const char expected[12] = {0, 0, 0, 0, 0, 0, 0x0A, 0x0B, 0, 0, 0, 0};
  ASSERT_EQ(probe, std::string(expected, 12));
  EXPECT_EQ(fromPort, launcherPort);
  ASSERT_EQ(second.Receive().size(), 12u);
  EXPECT_EQ(SampleOf(prober, 0x0A0B, 0), 0);   // outstanding

  // A wrong sequence number is no reply to the probe; the second server's
  // reply, read after it, shows that it was read.
  server.SendTo(launcherPort, Reply(0x0A0B, 1));
  second.SendTo(launcherPort, Reply(0x0C, 0));
  ASSERT_TRUE(WaitForSample(prober, 0x0C, 0, 5s));
  EXPECT_EQ(SampleOf(prober, 0x0A0B, 0), 0);

  // The id and the sequence number tie the reply to the probe, whichever
  // port it comes from.
  elsewhere.SendTo(launcherPort, Reply(0x0A0B, 0));
  ASSERT_TRUE(WaitForSample(prober, 0x0A0B, 0, 5s));
  int32_t sample = SampleOf(prober, 0x0A0B, 0);
  EXPECT_GE(sample, 1);
  EXPECT_LT(sample, 2000);

  prober.StopProbing();
  EXPECT_EQ(prober.GetLocalPort(), 0);
}

// A probe to a port that nothing listens on comes back as a port
// unreachable. It must not hold up the replies of the servers that answer:
// their samples measure the server, not the prober's pauses.
TEST(RidureProbing, ClosedProbePortsDoNotDelayTheOtherServersReplies)
{
  Winsock winsock;
  std::list<ServerRecord> servers;
  for (int32_t id = 100; id < 140; ++id) {
    uint16_t closedPort = 0;
    {
      TestSocket gone;   // bound for its port, closed at once
      closedPort = gone.Port();
    }
    servers.push_back(MakeServer(id, "127.0.0.1", closedPort, 1, 0));
  }
  TestSocket live;
  servers.push_back(MakeServer(7, "127.0.0.1", live.Port(), 1, 0));
  CMediaServerProber prober(nullptr);
  prober.UpdateServerList(servers);
  prober.StartProbing(static_cast<uint16_t>(40000 + (GetCurrentProcessId() + 13000) % 20000), 200);
  ASSERT_TRUE(WaitForBind(prober));
  const uint16_t launcherPort = prober.GetLocalPort();

  // The sample runs from the probe's send to the reply's receipt; what it
  // holds beyond the time until the reply was sent is the time the reply
  // waited on the prober's socket. Forty pauses of 10 ms would be 400 ms in
  // every round; a busy machine may hold up the prober's thread in one, not
  // in all three.
  long long shortest = 0;
  std::string rounds;
  for (int round = 0; round < 3; ++round) {
    const auto tickStart = std::chrono::steady_clock::now();
    prober.Tick();   // sequence and sample index: the round
    ASSERT_EQ(live.Receive().size(), 12u);
    live.SendTo(launcherPort, Reply(7, static_cast<uint32_t>(round)));
    const auto replied = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForSample(prober, 7, round, 10s));
    const long long untilReplied =
        std::chrono::duration_cast<std::chrono::milliseconds>(replied - tickStart).count();
    const long long waited = SampleOf(prober, 7, round) - 1 - untilReplied;
    rounds += " sample " + std::to_string(SampleOf(prober, 7, round)) + ", replied after " +
              std::to_string(untilReplied) + ";";
    shortest = round == 0 ? waited : std::min(shortest, waited);
  }
  EXPECT_LT(shortest, 200) << rounds;
  prober.StopProbing();
}

TEST(RidureProbing, PendingProbesAreCappedAtOneHundred)
{
  Winsock winsock;
  TestSocket server;
  TestSocket second;
  CMediaServerProber prober(nullptr);
  prober.UpdateServerList({MakeServer(5, "127.0.0.1", server.Port(), 1, 0)});
  prober.StartProbing(static_cast<uint16_t>(40000 + (GetCurrentProcessId() + 7000) % 20000), 200);
  ASSERT_TRUE(WaitForBind(prober));
  uint16_t launcherPort = prober.GetLocalPort();
  for (int i = 0; i <= 100; ++i)   // sequences 0 .. 100; 0 is dropped from the pending list
    prober.Tick();
  EXPECT_EQ(prober.GetSequence(), 101u);
  EXPECT_EQ(SampleOf(prober, 5, 0), 0);      // sequence 100 outstanding
  EXPECT_EQ(SampleOf(prober, 5, 4), 2000);   // sequence 99 counted lost at the last tick

  server.SendTo(launcherPort, Reply(5, 0));    // dropped: ignored (would land in sample 0)
  server.SendTo(launcherPort, Reply(5, 99));   // still pending: taken, late, into sample 4
  auto end = std::chrono::steady_clock::now() + 5s;
  while (SampleOf(prober, 5, 4) == 2000 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(10ms);
  EXPECT_NE(SampleOf(prober, 5, 4), 2000);
  EXPECT_EQ(SampleOf(prober, 5, 0), 0);
}

// A UDP socket bound to any local address at the port; INVALID_SOCKET when taken.
SOCKET BindAny(uint16_t port)
{
  SOCKET sock = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(port);
  if (bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
    closesocket(sock);
    return INVALID_SOCKET;
  }
  return sock;
}

TEST(RidureProbing, BindsTheNextFreePort)
{
  Winsock winsock;
  // Three neighbouring free ports P, P+1 and P+2 below the range the system
  // hands out by itself, where the other programs' sockets come and go (on a
  // busy machine one of them took P+2 between the search and the probe): P
  // and P+1 are held, P+2 is let go just before the prober starts at P. Each
  // test program searches from a place of its own.
  const int from = 20000 + static_cast<int>(GetCurrentProcessId() % 4000) * 2;
  for (int port = from; port < from + 2000; port += 3) {
    SOCKET first = BindAny(static_cast<uint16_t>(port));
    SOCKET next = first != INVALID_SOCKET ? BindAny(static_cast<uint16_t>(port + 1)) : INVALID_SOCKET;
    SOCKET third = next != INVALID_SOCKET ? BindAny(static_cast<uint16_t>(port + 2)) : INVALID_SOCKET;
    if (third == INVALID_SOCKET) {
      if (next != INVALID_SOCKET)
        closesocket(next);
      if (first != INVALID_SOCKET)
        closesocket(first);
      continue;
    }
    closesocket(third);
    CMediaServerProber prober(nullptr);
    prober.StartProbing(static_cast<uint16_t>(port), 10);
    ASSERT_TRUE(WaitForBind(prober));
    EXPECT_EQ(prober.GetLocalPort(), port + 2);
    prober.StopProbing();
    closesocket(next);
    closesocket(first);
    return;
  }
  FAIL() << "no three neighbouring free ports";
}

// Every port it may use is taken: the window thread does not wait for the
// retries, and the ticks go on publishing the list without replies.
TEST(RidureProbing, WithoutAFreePortTheTicksGoOnWithoutReplies)
{
  Winsock winsock;
  const int attempts = CMediaServerProber::kBindAttempts;   // 32 ports, 100 ms apart
  std::vector<SOCKET> held;
  uint16_t first = 0;
  for (int tries = 0; tries < 50 && first == 0; ++tries) {
    const uint16_t base = static_cast<uint16_t>(20000 + (GetCurrentProcessId() * 131 + tries * 977) % 40000);
    for (int i = 0; i < attempts; ++i) {
      SOCKET sock = BindAny(static_cast<uint16_t>(base + i));
      if (sock == INVALID_SOCKET)
        break;
      held.push_back(sock);
    }
    if (held.size() == static_cast<size_t>(attempts)) {
      first = base;
    } else {
      for (SOCKET sock : held)
        closesocket(sock);
      held.clear();
    }
  }
  ASSERT_NE(first, 0) << "no " << attempts << " neighbouring free ports";

  SharedBlockNames names = UniqueNames("nobind");
  CSharedBlocks blocks(names);
  CMediaServerProber prober(&blocks);
  prober.UpdateServerList({WithDelays(MakeServer(4, "127.0.0.1", 9, 30004, 6, "Only"), {5, 5, 5, 5, 5})});
  prober.StartProbing(first, attempts);
  // Returned while the retries (3.1 s of them) still run on the receiving thread.
  EXPECT_EQ(prober.GetBindState(), CMediaServerProber::BindState::Binding);
  EXPECT_FALSE(WaitForBind(prober));
  EXPECT_EQ(prober.GetBindState(), CMediaServerProber::BindState::Failed);
  EXPECT_EQ(prober.GetLocalPort(), 0);

  prober.Tick();
  prober.Tick();   // the first probe counts as lost
  std::vector<ServerRecord> published;
  ASSERT_TRUE(CSharedBlocks::ReadServers(names, &published));
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].delay[0], 2000);
  EXPECT_EQ(published[0].delay[1], 5);      // published before the second probe went
  EXPECT_EQ(SampleOf(prober, 4, 1), 0);     // the second probe's, outstanding
  EXPECT_EQ(std::string(prober.GetBestServer().zone), "Only");   // chosen by its load
  prober.StopProbing();
  for (SOCKET sock : held)
    closesocket(sock);
}

// A fast, a slow and a silent responder of the simulator. The slow one
// answers 1500 ms late: a loopback round trip on a busy machine has been seen
// to take 764 ms, so the fast one's samples are only said to be shorter than
// the slow one's of the same probe.
TEST(RidureProbing, DelaysAndBestServerAgainstTheSimulator)
{
  kivsim::SimConfig config;
  kivsim::MediaServer fast;
  fast.id = 1; fast.zone = "Fast"; fast.load = 3; fast.replyDelayMs = 0;
  kivsim::MediaServer slow;
  slow.id = 2; slow.zone = "Slow"; slow.load = 3; slow.replyDelayMs = 1500;
  kivsim::MediaServer silent;
  silent.id = 3; silent.zone = "Silent"; silent.load = 0; silent.silent = true;
  config.AddMediaServer(fast).AddMediaServer(slow).AddMediaServer(silent);
  kivsim::Simulator sim;
  std::string error;
  ASSERT_TRUE(sim.Start(config, &error)) << error;

  SharedBlockNames names = UniqueNames("probe");
  CSharedBlocks blocks(names);
  CMediaServerProber prober(&blocks);
  prober.UpdateServerList({MakeServer(1, "127.0.0.1", sim.ProbePort(1), 31001, 3, "Fast"),
                           MakeServer(2, "127.0.0.1", sim.ProbePort(2), 31002, 3, "Slow"),
                           MakeServer(3, "127.0.0.1", sim.ProbePort(3), 31003, 0, "Silent")});
  prober.StartProbing(static_cast<uint16_t>(40000 + (GetCurrentProcessId() + 3000) % 20000), 200);
  ASSERT_TRUE(WaitForBind(prober));

  // Each tick once the fast and the slow server have answered its probe;
  // the silent one's sample stays outstanding until the next tick.
  for (int i = 0; i < 6; ++i) {   // sequences 0 .. 5
    prober.Tick();
    ASSERT_TRUE(WaitForSample(prober, 1, i % 5, 10s)) << i;
    ASSERT_TRUE(WaitForSample(prober, 2, i % 5, 10s)) << i;
    EXPECT_EQ(SampleOf(prober, 3, i % 5), 0);
  }
  prober.Tick();   // sequence 6 publishes the samples of probes 1 .. 5

  std::vector<ServerRecord> published;
  ASSERT_TRUE(CSharedBlocks::ReadServers(names, &published));
  ASSERT_EQ(published.size(), 3u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_GE(published[0].delay[i], 1) << "fast sample " << i;
    EXPECT_LT(published[0].delay[i], published[1].delay[i]) << "fast sample " << i;
    EXPECT_GE(published[1].delay[i], 1501) << "slow sample " << i;
    EXPECT_EQ(published[2].delay[i], 2000) << "silent sample " << i;
  }
  EXPECT_TRUE(sim.ProtocolErrors().empty());
  ClusterServer best = prober.GetBestServer();
  EXPECT_EQ(std::string(best.address), "127.0.0.1");
  EXPECT_EQ(best.port, 31001);
  EXPECT_EQ(std::string(best.zone), "Fast");
  prober.StopProbing();
}

}  // namespace
