// UDP probing of the media servers that the manager lists, and the choice
// of the best one for the client's cluster server.
//
// Every 2000 ms (the conference-list window's timer 0) each server gets a
// 12-byte probe: bytes 0-3 zero, 4-7 the server id, 8-11 the probe sequence
// number, both big-endian. A server answers with 12 bytes carrying the same
// id and number. The reply time in milliseconds plus 1 goes into the
// server's delay sample at index (sequence mod 5); 0 marks a probe still
// outstanding and 2000 a lost one. A reply is tied to its probe by the
// server id and the sequence number alone, whichever address it comes from.
//
// Threads: the engine's message processor hands in new server lists, the
// window thread runs the ticks, CUDPReceivingThread binds the socket (its
// retries take up to seconds, which the window must not wait for) and then
// reads the replies.
// Locks: m_serverListLock (server list and best server) is taken before the
// servers block's mutex and before m_pendingLock; the receiving thread never
// holds two at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>

#include <ptlib.h>

#include "ClusterServer.h"
#include "KIVRecords.h"

class CSharedBlocks;
class CMediaServerProber;

// Binds the probe socket, then reads probe replies until its running flag
// is cleared and the socket is closed.
class CUDPReceivingThread : public PThread
{
public:
  CUDPReceivingThread(CMediaServerProber* prober, uint16_t firstPort, int attempts);
  ~CUDPReceivingThread() override;
  void Main() override;

  std::atomic<bool> m_running;

private:
  CMediaServerProber* m_prober;
  uint16_t m_firstPort;
  int m_attempts;
};

class CMediaServerProber
{
public:
  static const uint16_t kFirstProbePort = 16880;
  static const int kBindAttempts = 32;
  static const size_t kMaxPendingProbes = 100;
  static const unsigned kProbeIntervalMs = 2000;
  static const size_t kProbeSize = 12;
  static const uint32_t kNoScore = 0xFFFFFFFFu;
  static const uintptr_t kNoSocket = ~static_cast<uintptr_t>(0);   // INVALID_SOCKET

  // blocks: where each tick publishes the server list; may be null.
  explicit CMediaServerProber(CSharedBlocks* blocks);
  ~CMediaServerProber();
  CMediaServerProber(const CMediaServerProber&) = delete;
  CMediaServerProber& operator=(const CMediaServerProber&) = delete;

  // Engine thread. Replaces the server list; a server whose id was known
  // keeps its delay samples. True for the first list ever received (the
  // caller then starts the probing on the window thread).
  bool UpdateServerList(const std::list<ServerRecord>& servers);

  enum class BindState { NotStarted, Binding, Bound, Failed };

  // Window thread, once: starts the receiving thread, which opens the UDP
  // socket on the first free port from firstPort upward (at most 'attempts'
  // ports, 100 ms apart; any error other than a taken port ends the search)
  // and then reads the replies. Returns at once. Until the socket is bound,
  // and for good when none could be, the ticks still publish the list and
  // choose from the samples they have.
  void StartProbing(uint16_t firstPort = kFirstProbePort, int attempts = kBindAttempts);
  // Ends the receiving thread (up to 5 s) and closes the socket.
  void StopProbing();
  BindState GetBindState() const { return m_bindState; }
  // The local port of the socket, 0 when there is none.
  uint16_t GetLocalPort() const { return m_localPort; }

  // Window thread: one probe tick.
  void Tick();

  // Writes the best server's address, media port and zone and returns true
  // when some server scores below kNoScore; else leaves them unchanged.
  bool ChooseBestServer(PString& address, int& port, PString& zone);
  // The server chosen by the last tick (unknown before the first).
  ClusterServer GetBestServer();
  std::list<ServerRecord> GetServers();
  uint32_t GetSequence();

  // Receiving thread: the bind, then the reply loop.
  void BindAndReceive(uint16_t firstPort, int attempts, const std::atomic<bool>& running);

  static void BuildProbe(uint32_t serverId, uint32_t sequence, uint8_t packet[kProbeSize]);
  // Only a 12-byte datagram is a reply.
  static bool ParseProbeReply(const uint8_t* data, size_t length, uint32_t* serverId,
                              uint32_t* sequence);
  // 50 * (mean delay / 2000 + min(load, 30) / 30), truncated.
  static uint32_t Score(const ServerRecord& server);
  // The lowest score, the first in list order on equal scores; null when
  // none scores below kNoScore.
  static const ServerRecord* FindBest(const std::list<ServerRecord>& servers);

private:
  struct PendingProbe
  {
    uint32_t serverId;
    uint32_t sequence;
    PTime sendTime;
  };

  CSharedBlocks* m_blocks;

  PMutex m_serverListLock;          // m_servers, m_best, m_sequence, m_listReceived
  std::list<ServerRecord> m_servers;
  ClusterServer m_best;
  uint32_t m_sequence = 0;
  bool m_listReceived = false;

  PMutex m_pendingLock;             // m_pending
  std::list<PendingProbe> m_pending;

  // Receiving thread: the reply loop.
  void ReceiveProbeReplies(const std::atomic<bool>& running);

  bool m_winsockStarted = false;
  PMutex m_socketLock;              // publishing m_socket against closing it
  std::atomic<uintptr_t> m_socket;  // a SOCKET; kNoSocket until bound
  std::atomic<uint16_t> m_localPort{0};
  std::atomic<BindState> m_bindState{BindState::NotStarted};
  CUDPReceivingThread* m_thread = nullptr;
};
