// The connection manager: every connection of one engine (the manager
// connection and the conference server's signal, video, audio and data
// channels), their outgoing queues and the free lists that recycle message
// buffers, the send and receive threads, heartbeats, reconnection, login,
// joining and leaving, traffic counters and the statistics of the local
// video streams.
//
// Its definitions: ConnectionMgr.cpp (construction, queues, statistics,
// slots, threads, direct writes and send loops), ConnectionMgrLogin.cpp
// (login, logout, channels, joining and leaving), ConnectionMgrReceive.cpp
// (receive loops, reconnection and audio datagrams).
//
// Locks. Each connection slot (manager, channels 0-3) has three mutexes:
// a reader mutex held by the receive thread around one read, a writer
// mutex held by the sending thread around one write, and a slot mutex held
// briefly to close the connection's transport. A read and a write of the
// same connection therefore run at the same time. Replacing or deleting
// the connection takes all three (reader, then writer, then slot: the one
// lock order everywhere). Closing needs only the slot mutex and wakes a
// thread blocked in a read or write. Each queue has its own mutex, which
// also guards its free list; no thread waits for a connection mutex while
// it holds a queue mutex.
#pragma once

#include "ConnectionTimings.h"
#include "KIVConnection.h"
#include "KIVRecords.h"
#include "KIVTransports.h"
#include "Ring.h"

#include <ptlib.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <vector>

class CMsgBuf;
class CConnectionMgr;

// ---------------------------------------------------------------------------
// What the connection manager hands to, and asks of, the rest of the engine.
// The engine object plugs in its implementations; each pointer may be null.

// The receipt hook: every framed message read on the manager connection or
// a conference channel. Called on that connection's receive thread with no
// lock of the connection manager held; the buffer is read into again once
// the call returns, so a message that is not handled at once is copied
// (the engine appends it to its received-message queue).
class CReceivedMessageSink
{
public:
  virtual ~CReceivedMessageSink() {}
  virtual void OnMessageReceived(CMsgBuf& msg) = 0;
  // Receive threads are being stopped (leave, logout): one that waits
  // inside OnMessageReceived must notice (its running flag, through
  // CConnectionMgr::CurrentThread) and return. Called after their running
  // flags are cleared, on the stopping caller's thread.
  virtual void WakeStoppedReceivers() {}
};

// The audio manager's intake: a datagram of the audio channel (RTP or RTCP)
// that is not an echo or delay probe. Called on the audio receive thread.
class CAudioDatagramSink
{
public:
  virtual ~CAudioDatagramSink() {}
  virtual void OnAudioDatagram(const BYTE* data, PINDEX length) = 0;
};

// The engine's lists that joining and reconnecting consult.
class CConnectionDirectory
{
public:
  virtual ~CConnectionDirectory() {}
  // The manager's conference list (join by conference id). False when the
  // id is not in it.
  virtual bool FindConference(int conferenceId, ConferenceRecord& record) = 0;
  // The best server of the current media-server list (cluster mode: the
  // video channel reconnects to it). False when there is none.
  virtual bool GetBestMediaServer(PString& address, WORD& port) = 0;
};

// The data channel's send thread runs the file sender, which writes on the
// data channel through CConnectionMgr::WriteChannelMessage and returns once
// the running flag is cleared. Without one the thread keeps the channel
// alive with a heartbeat each second.
class CDataChannelSender
{
public:
  virtual ~CDataChannelSender() {}
  virtual void RunFileSender(const std::atomic<bool>& running) = 0;
};

// ---------------------------------------------------------------------------
// The connection threads: PTLib threads with 4 MiB stacks, not deleted
// automatically, created suspended. Each runs one loop of its owner while
// its running flag is set.

class CConnectionThread : public PThread
{
public:
  CConnectionThread(CConnectionMgr& owner, const char* name);
  ~CConnectionThread() override;

  bool IsRunning() const { return m_running; }
  const std::atomic<bool>& RunningFlag() const { return m_running; }
  // Clears the running flag and ends a Pause at once.
  void Stop();
  // Waits for the interval unless Stop or Wake comes first; false when
  // stopped.
  bool Pause(const PTimeInterval& interval);
  // Ends a Pause at once (or the next one) without stopping the thread.
  void Wake();

protected:
  CConnectionMgr& m_owner;

private:
  std::atomic<bool> m_running;
  PSyncPoint m_wake;
};

class CMGRMsgSendThread : public CConnectionThread
{
public:
  explicit CMGRMsgSendThread(CConnectionMgr& owner);
  void Main() override;
};

class CMGRMsgReceiveThread : public CConnectionThread
{
public:
  explicit CMGRMsgReceiveThread(CConnectionMgr& owner);
  void Main() override;
};

class CMCUMsgSendThread : public CConnectionThread
{
public:
  CMCUMsgSendThread(CConnectionMgr& owner, int channel);
  void Main() override;
  int GetChannel() const { return m_channel; }

private:
  int m_channel;
};

class CMCUMsgReceiveThread : public CConnectionThread
{
public:
  CMCUMsgReceiveThread(CConnectionMgr& owner, int channel);
  void Main() override;
  int GetChannel() const { return m_channel; }

private:
  int m_channel;
};

// ---------------------------------------------------------------------------

class CConnectionMgr : public CKIVEndpoint
{
public:
  // Which queue GetQueueLength measures.
  enum { ManagerQueue = -1, SignalQueue = 0, VideoQueue = 1 };

  explicit CConnectionMgr(const ConnectionTimings& timings = ConnectionTimings());
  // Logs out, leaves, and waits for every thread it started.
  ~CConnectionMgr() override;

  CConnectionMgr(const CConnectionMgr&) = delete;
  CConnectionMgr& operator=(const CConnectionMgr&) = delete;

  void SetMessageSink(CReceivedMessageSink* sink) { m_messageSink = sink; }
  void SetAudioSink(CAudioDatagramSink* sink) { m_audioSink = sink; }
  void SetDirectory(CConnectionDirectory* directory) { m_directory = directory; }
  void SetDataChannelSender(CDataChannelSender* sender) { m_dataSender = sender; }

  // --- Queues -------------------------------------------------------------
  // The body is copied; a refusal (false) is never retried.
  bool QueueMGRMessage(uint32_t msgId, uint32_t extraParam, uint16_t length, const void* body);
  // channel 0 (signal) or 1 (video); videoInfo = stream << 16 | frame type,
  // read only for video packets.
  bool QueueMCUMessage(int channel, uint32_t msgId, uint32_t extraParam, uint16_t length,
                       const void* body, uint32_t videoInfo = 0);
  // Both halves of the stream's record, with the loss of the period since
  // the last reading; the period's counters restart.
  bool GetChannelStatistics(int stream, MediaStatistics& statistics);
  PString GetUserName() const;
  bool SetChairmanPassword(const PString& password);
  size_t GetQueueLength(int queue) const;

  // --- Login, joining, leaving --------------------------------------------
  int LoginToManager(const PString& account, const PString& password, const PString& address);
  int RunLoginExchange(const PString& account, const PString& digest, const PString& address,
                       CKIVConnection*& connection);
  void LogoutFromManager();
  int JoinConference(const PString& serverAddress, int signalPort, int videoPort,
                     int videoPort2, int audioPort, uint32_t ownMemberId, const PString& userName,
                     bool clusterMode, const PString& clusterAddress, int clusterPort);
  int JoinConferenceById(int conferenceId, const PString& password);
  int OpenChannel(CKIVConnection*& connection, const PString& address, int index,
                  const PString& userName, uint32_t ownMemberId);
  // Opens the four channels at their addresses (none is kept unless all
  // open) and starts the conference threads; 0 or OpenChannel's error.
  int ConnectChannels(const PString (&addresses)[KIVChannelCount], const PString& userName,
                      uint32_t ownMemberId, bool resumeAll);
  void LeaveConference();

  // --- Threads and channels -----------------------------------------------
  // Lets the conference receive threads run (the engine calls it once the
  // client's callback is set); threads already running are left alone.
  void ResumeReceiveThreads();
  // One datagram on the audio channel (outgoing RTP and RTCP).
  bool SendAudioDatagram(const void* bytes, PINDEX length);
  // One message written directly on a conference channel, under its writer
  // mutex (the file sender). False when the channel is not open or the
  // write failed.
  bool WriteChannelMessage(int channel, const CMsgBuf& msg);
  // Closes a channel's transport (its receive thread then reopens it).
  void CloseChannelTransport(int channel);

  // --- State read by the engine -------------------------------------------
  bool IsLoggedInToManager() const { return m_managerLoggedIn; }
  bool IsConferenceConnected() const { return m_conferenceConnected; }
  bool IsConferenceServerReachable() const { return m_conferenceReachable; }
  bool IsClusterMode() const { return m_clusterMode; }
  const ConnectionTimings& GetTimings() const { return m_timings; }
  uint32_t GetMGRUserId() const { return m_managerUserId; }
  uint32_t GetOwnMemberId() const { return m_ownMemberId; }
  // Thread objects held: those of the current login and join, and those
  // stopped that have not ended yet.
  size_t GetThreadCount() const;
  // Receive threads of the conference that wait for ResumeReceiveThreads.
  size_t GetSuspendedReceiveThreadCount() const;
  // Every thread given up by a leave or logout (still running when they
  // stopped waiting) has ended by now.
  bool RetiredThreadsEnded() const;
  // The calling thread when it is one of a connection manager's threads,
  // else null.
  static const CConnectionThread* CurrentThread();
  ConferenceRecord GetJoinedConference() const;
  // Cleared when the meeting is over, so that a server that closes the
  // channels is not dialled again.
  void SetConferenceReconnectionAllowed(bool allowed) { m_conferenceReconnectAllowed = allowed; }
  bool IsConferenceReconnectionAllowed() const { return m_conferenceReconnectAllowed; }
  // Read-and-clear flags of the periodic routines.
  bool TakeSignalReopened() { return m_signalReopened.exchange(false); }
  bool TakeVideoBlocked() { return m_videoBlocked.exchange(false); }
  bool IsVideoBlocked() const { return m_videoBlocked; }
  // File sending resumes once the data channel was reopened.
  bool IsFileSendingEnabled() const { return m_fileSendingEnabled; }
  void SetFileSendingEnabled(bool enabled) { m_fileSendingEnabled = enabled; }
  // Byte counters of the status texts: read, or read and restart.
  uint32_t GetSentByteCount() const { return m_sentBytes; }
  uint32_t GetReceivedByteCount() const { return m_receivedBytes; }
  uint32_t TakeSentByteCount() { return m_sentBytes.exchange(0); }
  uint32_t TakeReceivedByteCount() { return m_receivedBytes.exchange(0); }
  void AddSentBytes(uint32_t count) { m_sentBytes += count; }

  // --- The loops, each run by its thread ------------------------------------
  void RunMGRSendLoop(CMGRMsgSendThread& thread);
  void RunMGRReceiveLoop(CMGRMsgReceiveThread& thread);
  void RunMCUSendLoop(CMCUMsgSendThread& thread);
  void RunMCUReceiveLoop(CMCUMsgReceiveThread& thread);

protected:
  // A queue of messages waiting to be written, with the free list of its
  // buffers. An entry remembers the stream of a video packet (-1 for any
  // other message) so that an overflow charges each stream for its own.
  struct QueueEntry
  {
    CMsgBuf* msg;
    int stream;
  };
  // Both are rings that grow with the number of buffers the queue ever
  // created, so that queueing, writing and recycling allocate nothing once
  // the queue has warmed up.
  struct MsgQueue
  {
    mutable PMutex mutex;  // guards the rest (and, for video, the stream state)
    CRing<QueueEntry> waiting;
    CRing<CMsgBuf*> free;
    size_t bufferCount = 0;  // buffers created for this queue
    // Taken off `waiting` by the send thread and not yet written: it counts
    // against the queue's bound, or a message the thread puts back after a
    // failed write would push the queue past it.
    size_t sending = 0;
    size_t Pending() const { return waiting.size() + sending; }
    // Signalled when a message is queued, and when its send thread is
    // stopped: the idle send loop waits on it instead of polling.
    PSyncPoint ready;
  };

  // One connection and its three mutexes (see the file comment).
  struct ConnectionSlot
  {
    PMutex readMutex;
    PMutex writeMutex;
    PMutex slotMutex;
    CKIVConnection* connection = nullptr;  // owned
  };

  // A free buffer of the queue, or a new one; queue mutex held.
  CMsgBuf* TakeFreeBuffer(MsgQueue& queue);
  // Every waiting buffer back to the free list; queue mutex held.
  void RecycleWaiting(MsgQueue& queue);

  // Closes the slot's transport when it is open (slot mutex only).
  void CloseSlot(ConnectionSlot& slot);
  // Puts a new connection in place of the old one (which is deleted) when
  // the thread is still running (or no thread is given); otherwise deletes
  // the new one. True when the new connection was put in place.
  bool ReplaceConnection(ConnectionSlot& slot, CKIVConnection* connection,
                         const CConnectionThread* thread);
  // Deletes the slot's connection under all three mutexes.
  void DeleteConnection(ConnectionSlot& slot);
  // Wakes the send loop that writes on the slot (manager, signal, video),
  // which may be waiting for its connection to come back.
  void WakeSendLoop(const ConnectionSlot& slot);

  // Stops the threads, closes their connections, waits up to 5 s for each
  // thread and deletes it; a thread still running then is kept in the
  // retired list and deleted once it has ended.
  void StopThreads(std::vector<CConnectionThread*>& threads);
  // The thread is one this manager runs now: leave and logout forget the
  // threads they stop (under m_threadMutex) before they stop them, so a
  // thread given up by them is never current again. m_threadMutex held.
  bool IsCurrentThread(const CConnectionThread& thread) const;
  void ReapRetiredThreads(bool waitForAll);

  void StartConferenceThreads(bool resumeAll);
  void ResetVideoStatistics();
  void DeliverMessage(CMsgBuf& msg);
  void HandleAudioDatagram(const BYTE* data, PINDEX length);
  PString ChannelAddress(int channel);
  void RunSendLoop(CConnectionThread& thread, MsgQueue& queue, ConnectionSlot& slot,
                   int channel);
  void RunDataChannelIdleSender(CMCUMsgSendThread& thread);

  // Set by login and join, cleared by logout and leave (tests of the queues
  // set them directly).
  std::atomic<bool> m_managerLoggedIn;
  std::atomic<bool> m_conferenceConnected;

  MsgQueue m_managerQueue;
  MsgQueue m_signalQueue;
  MsgQueue m_videoQueue;

  // The session as login and join leave it (a reachable conference server
  // and this terminal's member id), without a connection or a thread: for
  // a derived manager that feeds the receipt hook itself, as the
  // dispatcher's fuzz targets do. Logout and leave then find nothing to
  // close once it is set back to false, false.
  void SetSessionState(bool loggedIn, bool inConference, uint32_t ownMemberId)
  {
    m_managerLoggedIn = loggedIn;
    m_conferenceConnected = inConference;
    m_conferenceReachable = inConference;
    m_ownMemberId = ownMemberId;
  }

private:
  // Milliseconds of the heartbeat's clock.
  uint64_t Now() const;

  const ConnectionTimings m_timings;
  std::atomic<CReceivedMessageSink*> m_messageSink;
  std::atomic<CAudioDatagramSink*> m_audioSink;
  std::atomic<CConnectionDirectory*> m_directory;
  std::atomic<CDataChannelSender*> m_dataSender;

  // Session texts and the joined conference: written by login and join on
  // the caller's thread, read by the receive threads when they reconnect.
  mutable PMutex m_infoMutex;  // guards the five fields below
  PString m_account;
  PString m_passwordDigest;    // what reconnection sends; the password itself is not kept
  PString m_managerAddress;    // host:port
  PString m_userName;
  ConferenceRecord m_joinedConference;

  std::atomic<uint32_t> m_managerUserId;
  std::atomic<uint32_t> m_ownMemberId;

  ConnectionSlot m_managerSlot;
  ConnectionSlot m_channelSlots[KIVChannelCount];

  // Thread pointers; the table is changed by login, logout, join and leave
  // on the caller's thread and read by ResumeReceiveThreads.
  mutable PMutex m_threadMutex;  // guards the thread pointers and the retired list
  CMGRMsgSendThread* m_mgrSendThread;
  CMGRMsgReceiveThread* m_mgrReceiveThread;
  CMCUMsgSendThread* m_mcuSendThreads[KIVChannelCount];      // entry 2 always empty
  CMCUMsgReceiveThread* m_mcuReceiveThreads[KIVChannelCount];
  std::list<CConnectionThread*> m_retiredThreads;


  std::atomic<bool> m_conferenceReconnectAllowed;
  std::atomic<bool> m_managerReconnectAllowed;
  std::atomic<bool> m_conferenceReachable;
  std::atomic<bool> m_clusterMode;

  // Local video streams 0 and 1; guarded by the video queue's mutex.
  bool m_keyFrameWait[2];
  MediaStatistics m_videoStatistics[2];
  std::atomic<bool> m_videoBlocked;

  std::atomic<bool> m_fileSendingEnabled;
  std::atomic<uint32_t> m_sentBytes;
  std::atomic<uint32_t> m_receivedBytes;
  std::atomic<bool> m_signalReopened;
};
