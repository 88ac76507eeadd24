/*
 * Measures round-trip times to a list of media servers over UDP. StartProbing starts a thread that
 * binds one socket to the first free port from firstPort and then reads replies. Each Tick closes
 * the previous round, publishes the list to the shared blocks, picks the best server and sends one
 * probe per server, queuing it as pending. A reply matched by server id and sequence stores its
 * elapsed milliseconds plus one in slot sequence % kDelayCount. m_serverListLock guards the list,
 * sequence and best pick; m_pendingLock guards the queue; m_socketLock guards publishing and
 * closing the socket. The destructor runs StopProbing.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>
#include <windows.h>

#include "MediaServerProber.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "SharedBlocks.h"

namespace {

const PINDEX kReceivingThreadStack = 4 * 1024 * 1024;
const int kSocketBufferSize = 10240000;
const int kReceiveBufferSize = 65530;

// m_socket keeps a SOCKET as uintptr_t and is compared with kNoSocket, so the two must be equal.
static_assert(CMediaServerProber::kNoSocket == INVALID_SOCKET, "the socket is a SOCKET");

SOCKET AsSocket(uintptr_t handle)
{
  return static_cast<SOCKET>(handle);
}

}  // namespace

CUDPReceivingThread::CUDPReceivingThread(CMediaServerProber* prober, uint16_t firstPort, int attempts)
  : PThread(kReceivingThreadStack, NoAutoDeleteThread, NormalPriority, "CUDPReceivingThread"),
    m_running(true),
    m_prober(prober),
    m_firstPort(firstPort),
    m_attempts(attempts)
{
}

CUDPReceivingThread::~CUDPReceivingThread()
{
  m_running = false;
}

void CUDPReceivingThread::Main()
{
  // The whole bind-and-receive work runs on this thread; m_running is the flag StopProbing clears.
  m_prober->BindAndReceive(m_firstPort, m_attempts, m_running);
}

CMediaServerProber::CMediaServerProber(CSharedBlocks* blocks)
  : m_blocks(blocks),
    m_socket(kNoSocket)
{
}

CMediaServerProber::~CMediaServerProber()
{
  StopProbing();
}

bool CMediaServerProber::UpdateServerList(const std::list<ServerRecord>& servers)
{
  PWaitAndSignal lock(m_serverListLock);
  // Delays are carried over by serverId, so a server's history survives a new list. Servers not
  // found in the old list keep the delay values of the passed record.
  std::list<ServerRecord> merged = servers;
  for (ServerRecord& server : merged) {
    for (const ServerRecord& kept : m_servers) {
      if (kept.serverId == server.serverId) {
        std::memcpy(server.delay, kept.delay, sizeof(server.delay));
        break;
      }
    }
  }
  m_servers.swap(merged);
  // Returns true only on the first call since construction, because StopProbing does not reset
  // m_listReceived.
  bool first = !m_listReceived;
  m_listReceived = true;
  return first;
}

void CMediaServerProber::StartProbing(uint16_t firstPort, int attempts)
{
  // A second start while a thread exists does nothing.
  if (m_thread != nullptr)
    return;
  WSADATA data;
  // If WSAStartup fails, the thread still starts; socket() then fails and BindAndReceive marks the
  // state Failed.
  if (!m_winsockStarted && WSAStartup(MAKEWORD(2, 2), &data) == 0)
    m_winsockStarted = true;
  // Set before the thread runs, so callers see Binding rather than NotStarted while the bind is
  // tried.
  m_bindState = BindState::Binding;
  m_thread = new CUDPReceivingThread(this, firstPort, attempts);
  m_thread->Resume();
}

void CMediaServerProber::BindAndReceive(uint16_t firstPort, int attempts, const std::atomic<bool>& running)
{
  SOCKET sock = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (sock == INVALID_SOCKET) {
    PTRACE(2, "Media-server probing: no UDP socket, error " << WSAGetLastError());
    m_bindState = BindState::Failed;
    return;
  }
  // Address reuse stays off: with it every bind would succeed and another
  // socket on the same port could take the replies.
  int size = kSocketBufferSize;
  setsockopt(sock, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof(size));
  setsockopt(sock, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof(size));
  // A probe to a server whose probe port is closed comes back as a port
  // unreachable, which Windows would report as a failed receive: the reply
  // loop would then pause with every other server's reply waiting behind it,
  // and their reply times would grow by the pause.
  BOOL reportUnreachable = FALSE;
  DWORD returned = 0;
  WSAIoctl(sock, SIO_UDP_CONNRESET, &reportUnreachable, sizeof(reportUnreachable), nullptr, 0,
           &returned, nullptr, nullptr);

  bool bound = false;
  uint32_t port = firstPort;
  // port is 32-bit, so the loop stops after 65535 instead of wrapping to 0. For example, firstPort
  // 16880 with 3 attempts tries 16880, 16881 and 16882. The loop also stops once running is
  // cleared.
  for (int attempt = 0; attempt < attempts && port <= 0xFFFF && running; ++attempt, ++port) {
    sockaddr_in local;
    std::memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(static_cast<u_short>(port));
    if (bind(sock, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) == 0) {
      bound = true;
      break;
    }
    int error = WSAGetLastError();
    // Only port-in-use and access-denied move on to the next port; any other error ends the
    // search.
    if (error != WSAEADDRINUSE && error != WSAEACCES) {
      PTRACE(2, "Media-server probing: bind to port " << port << " failed, error " << error);
      break;
    }
    Sleep(100);
  }

  {
    // StopProbing closes what is published here; after it, nothing is.
    PWaitAndSignal lock(m_socketLock);
    // If StopProbing ran during the bind, it found no socket published, so the socket is closed
    // here under the lock.
    if (!bound || !running) {
      closesocket(sock);
      m_bindState = BindState::Failed;
      if (!bound)
        PTRACE(2, "Media-server probing: no free port from " << firstPort << "; probing without replies");
      return;
    }
    sockaddr_in local;
    int length = sizeof(local);
    // m_localPort is the port actually bound; if getsockname fails, it is left unchanged.
    if (getsockname(sock, reinterpret_cast<sockaddr*>(&local), &length) == 0)
      m_localPort = ntohs(local.sin_port);
    m_socket = static_cast<uintptr_t>(sock);
    m_bindState = BindState::Bound;
  }
  // Runs outside m_socketLock, so StopProbing can take the lock and close the socket while recv
  // blocks.
  ReceiveProbeReplies(running);
}

void CMediaServerProber::StopProbing()
{
  // Cleared before closing, so the reply loop, woken when recv fails, sees false and exits instead
  // of retrying.
  if (m_thread != nullptr)
    m_thread->m_running = false;
  {
    // Ends the blocking receive of the reply loop.
    PWaitAndSignal lock(m_socketLock);
    if (m_socket != kNoSocket)
      closesocket(AsSocket(m_socket));
    m_socket = kNoSocket;
  }
  if (m_thread != nullptr) {
    if (m_thread->WaitForTermination(PTimeInterval(5000)))
      delete m_thread;
    else
      PTRACE(1, "CUDPReceivingThread did not end within 5 s");  // left running: never freed under it
    // Reset in both cases, so a later StartProbing can create a new thread.
    m_thread = nullptr;
  }
  m_localPort = 0;
  m_bindState = BindState::NotStarted;
  // WSACleanup is called only when StartProbing's WSAStartup succeeded.
  if (m_winsockStarted) {
    WSACleanup();
    m_winsockStarted = false;
  }
}

void CMediaServerProber::Tick()
{
  PWaitAndSignal lock(m_serverListLock);

  const int count = ServerRecord::kDelayCount;
  // Before round m_sequence is sent, each server still at 0 for round m_sequence - 1 gets
  // kNoAnswerDelay. A 0 means unanswered because each send zeroes its slot and every stored reply
  // is at least 1. The first tick has no previous round.
  if (m_sequence != 0) {
    const uint32_t previous = (m_sequence - 1) % count;
    for (ServerRecord& server : m_servers) {
      if (server.delay[previous] == 0)
        server.delay[previous] = ServerRecord::kNoAnswerDelay;
    }
  }
  if (m_blocks != nullptr)
    m_blocks->WriteServers(m_servers);
  for (const ServerRecord& server : m_servers) {
    long long sum = 0;
    // The average covers all kDelayCount slots, including unanswered markers and slots not yet
    // measured, which are still 0.
    for (int i = 0; i < count; ++i)
      sum += static_cast<uint32_t>(server.delay[i]);
    char line[200];
    std::snprintf(line, sizeof(line), "ServerID: %d d[0]=%d d[1]=%d d[2]=%d d[3]=%d d[4]=%d avg_deley=%d\n",
                  server.serverId, server.delay[0], server.delay[1], server.delay[2],
                  server.delay[3], server.delay[4], static_cast<int>(sum / count));
    OutputDebugStringA(line);
  }

  // The best server is chosen from the delays as they stand, before this round's slot is cleared.
  ChooseBestServer(m_best.address, m_best.port, m_best.zone);

  // Slots are reused in turn. For example, with kDelayCount 5, sequence 7 writes slot 2 and
  // overwrites the result of sequence 2.
  const uint32_t slot = m_sequence % count;
  for (ServerRecord& server : m_servers) {
    server.delay[slot] = 0;

    sockaddr_in target;
    std::memset(&target, 0, sizeof(target));
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<u_short>(server.probePort));
    char address[ServerRecord::kAddressSize];
    std::memcpy(address, server.address, sizeof(address));
    // The fixed-size field may have no terminator, so the copy is terminated before parsing.
    address[sizeof(address) - 1] = '\0';
    const bool valid = inet_pton(AF_INET, address, &target.sin_addr) == 1;

    {
      PWaitAndSignal pendingLock(m_pendingLock);
      // The queue holds at most kMaxPendingProbes entries and drops the oldest first, so a reply
      // arriving after its entry is gone finds no match and is ignored.
      if (m_pending.size() > kMaxPendingProbes - 1)
        m_pending.pop_front();
      // Queued even when no probe is sent (bad address or no socket); the slot then stays 0 and is
      // marked unanswered on the next tick.
      m_pending.push_back(PendingProbe{static_cast<uint32_t>(server.serverId), m_sequence, PTime()});
    }

    // Without a bound socket the round still runs, so every server ends up marked unanswered.
    if (valid && m_socket != kNoSocket) {
      uint8_t probe[kProbeSize];
      BuildProbe(static_cast<uint32_t>(server.serverId), m_sequence, probe);
      sendto(AsSocket(m_socket), reinterpret_cast<const char*>(probe), sizeof(probe), 0,
             reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    }
  }
  ++m_sequence;
}

bool CMediaServerProber::ChooseBestServer(PString& address, int& port, PString& zone)
{
  PWaitAndSignal lock(m_serverListLock);
  const ServerRecord* best = FindBest(m_servers);
  if (best == nullptr)
    return false;
  char text[ServerRecord::kAddressSize];
  // The fixed-size field may have no terminator, so it is copied and terminated first.
  std::memcpy(text, best->address, sizeof(text));
  text[sizeof(text) - 1] = '\0';
  address = PString(text);
  port = best->mediaPort;
  std::vector<char> zoneText(best->zone, best->zone + ServerRecord::kZoneSize);
  zoneText.back() = '\0';
  zone = PString(zoneText.data());
  return true;
}

ClusterServer CMediaServerProber::GetBestServer()
{
  PWaitAndSignal lock(m_serverListLock);
  // Returns the pick made by the last Tick, not a fresh choice.
  return m_best;
}

std::list<ServerRecord> CMediaServerProber::GetServers()
{
  PWaitAndSignal lock(m_serverListLock);
  return m_servers;
}

uint32_t CMediaServerProber::GetSequence()
{
  PWaitAndSignal lock(m_serverListLock);
  return m_sequence;
}

void CMediaServerProber::ReceiveProbeReplies(const std::atomic<bool>& running)
{
  std::vector<char> buffer(kReceiveBufferSize);
  while (running) {
    // The sender's address is not looked at: a server may answer from
    // another port or interface than the one probed, and the server id and
    // sequence number tie a reply to its probe.
    int received = recv(AsSocket(m_socket), buffer.data(), kReceiveBufferSize, 0);
    // recv returns 0 or less on errors, including when StopProbing closes the socket; the loop
    // sleeps 10 ms and checks running again.
    if (received <= 0) {
      Sleep(10);
      continue;
    }
    uint32_t serverId = 0;
    uint32_t sequence = 0;
    // Datagrams that do not parse as a probe reply are dropped.
    if (!ParseProbeReply(reinterpret_cast<const uint8_t*>(buffer.data()),
                         static_cast<size_t>(received), &serverId, &sequence))
      continue;

    PTime now;
    bool found = false;
    long long elapsedMs = 0;
    {
      PWaitAndSignal pendingLock(m_pendingLock);
      for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->serverId == serverId && it->sequence == sequence) {
          elapsedMs = (now - it->sendTime).GetMilliSeconds();
          // The matched entry is removed, so a duplicate reply finds nothing and is ignored.
          m_pending.erase(it);
          found = true;
          break;
        }
      }
    }
    if (!found)
      continue;
    if (elapsedMs < 0)
      elapsedMs = 0;
    // Taken only after m_pendingLock is released. Tick holds the list lock while taking
    // m_pendingLock, so holding the pending lock while waiting here could deadlock.
    PWaitAndSignal lock(m_serverListLock);
    for (ServerRecord& server : m_servers) {
      // Adding 1 keeps 0 as the unanswered mark: under 1 ms stores 1, and 23 ms stores 24.
      if (static_cast<uint32_t>(server.serverId) == serverId)
        server.delay[sequence % ServerRecord::kDelayCount] = static_cast<int32_t>(elapsedMs + 1);
    }
  }
}
