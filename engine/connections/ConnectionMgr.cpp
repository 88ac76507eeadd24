// The connection manager: construction, the send queues and their buffers,
// statistics, connection slots, its threads, direct writes and the send
// loops. Login and channels are in ConnectionMgrLogin.cpp, the receive loops
// and reconnection in ConnectionMgrReceive.cpp.
#include "ConnectionMgr.h"

#include "AdapterAddress.h"
#include "ConnectionMgrDetail.h"
#include "MD5.h"
#include "MessageCatalogue.h"
#include "MsgWrapper.h"
#include "XmlProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

using namespace ConnectionMgrDetail;


// ---------------------------------------------------------------------------
// Threads

CConnectionThread::CConnectionThread(CConnectionMgr& owner, const char* name)
  : PThread(kThreadStackSize, NoAutoDeleteThread, NormalPriority, name),
    m_owner(owner),
    m_running(true)
{
}

CConnectionThread::~CConnectionThread()
{
}

// Clears the running flag before signalling, so a thread woken out of Pause reads false and leaves
// its loop instead of going round once more.
void CConnectionThread::Stop()
{
  m_running = false;
  m_wake.Signal();
}

// Returns false at once, without waiting, after Stop. The wait ends early on Wake or Stop. The
// flag is read again after the wait, so a Stop that arrives during the wait is reported by this
// call.
bool CConnectionThread::Pause(const PTimeInterval& interval)
{
  if (m_running)
    m_wake.Wait(interval);
  return m_running;
}

// Signals the same object Pause waits on, so a sleeping loop goes round early while its running
// flag stays set.
void CConnectionThread::Wake()
{
  m_wake.Signal();
}

CMGRMsgSendThread::CMGRMsgSendThread(CConnectionMgr& owner)
  : CConnectionThread(owner, "CMGRMsgSendThread")
{
}

// Runs until the thread is stopped; the loop itself checks IsRunning.
void CMGRMsgSendThread::Main()
{
  m_owner.RunMGRSendLoop(*this);
}

CMGRMsgReceiveThread::CMGRMsgReceiveThread(CConnectionMgr& owner)
  : CConnectionThread(owner, "CMGRMsgReceiveThread")
{
}

void CMGRMsgReceiveThread::Main()
{
  m_owner.RunMGRReceiveLoop(*this);
}

// The channel is kept for RunMCUSendLoop, which reads it through GetChannel to pick the queue and
// slot.
CMCUMsgSendThread::CMCUMsgSendThread(CConnectionMgr& owner, int channel)
  : CConnectionThread(owner, "CMCUMsgSendThread"),
    m_channel(channel)
{
}

void CMCUMsgSendThread::Main()
{
  m_owner.RunMCUSendLoop(*this);
}

CMCUMsgReceiveThread::CMCUMsgReceiveThread(CConnectionMgr& owner, int channel)
  : CConnectionThread(owner, "CMCUMsgReceiveThread"),
    m_channel(channel)
{
}

void CMCUMsgReceiveThread::Main()
{
  m_owner.RunMCUReceiveLoop(*this);
}

// ---------------------------------------------------------------------------
// Construction

CConnectionMgr::CConnectionMgr(const ConnectionTimings& timings)
  : m_managerLoggedIn(false),
    m_conferenceConnected(false),
    m_timings(timings),
    m_messageSink(nullptr),
    m_audioSink(nullptr),
    m_directory(nullptr),
    m_dataSender(nullptr),
    m_managerUserId(0),
    m_ownMemberId(0),
    m_mgrSendThread(nullptr),
    m_mgrReceiveThread(nullptr),
    m_mcuSendThreads(),
    m_mcuReceiveThreads(),
    m_conferenceReconnectAllowed(true),
    m_managerReconnectAllowed(true),
    m_conferenceReachable(false),
    m_clusterMode(false),
    m_keyFrameWait{ true, true },
    m_videoBlocked(false),
    m_fileSendingEnabled(true),
    m_sentBytes(0),
    m_receivedBytes(0),
    m_signalReopened(false)
{
}

// A clock supplied in the timings replaces the steady clock. Otherwise this is milliseconds on the
// steady clock, which wall-clock changes do not move. RunSendLoop also shortens its sleep only
// when no clock is supplied.
uint64_t CConnectionMgr::Now() const
{
  if (m_timings.clock)
    return m_timings.clock();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// ReapRetiredThreads(true) waits for every retired thread to end, so no thread can still be
// writing through a slot or queue when they are deleted below.
CConnectionMgr::~CConnectionMgr()
{
  LogoutFromManager();
  LeaveConference();
  ReapRetiredThreads(true);

  // Threads of a join that never resumed its receive threads, or of a
  // logout that was never made, are gone by now; the buffers live only as
  // long as this object.
  DeleteConnection(m_managerSlot);
  for (ConnectionSlot& slot : m_channelSlots)
    DeleteConnection(slot);
  for (MsgQueue* queue : { &m_managerQueue, &m_signalQueue, &m_videoQueue }) {
    PWaitAndSignal lock(queue->mutex);
    for (QueueEntry& entry : queue->waiting)
      delete entry.msg;
    for (CMsgBuf* msg : queue->free)
      delete msg;
    queue->waiting.clear();
    queue->free.clear();
  }
}

// ---------------------------------------------------------------------------
// Queues

CMsgBuf* CConnectionMgr::TakeFreeBuffer(MsgQueue& queue)
{
  // Every shown caller holds queue.mutex. The front of the free ring is reused first; a new buffer
  // is allocated only when the ring is empty.
  if (!queue.free.empty()) {
    CMsgBuf* msg = queue.free.front();
    queue.free.pop_front();
    return msg;
  }
  PTRACE(2, "Allocating memory for new CMsgBuf object ...");
  CMsgBuf* msg = new CMsgBuf;
  // Room on both rings for every buffer the queue owns: a buffer is always in
  // one of them or in the send thread's hands, so no later push allocates.
  ++queue.bufferCount;
  queue.free.reserve(queue.bufferCount);
  queue.waiting.reserve(queue.bufferCount);
  return msg;
}

// Moves every waiting buffer back to the free ring without deleting it, so bufferCount still
// counts all buffers the queue owns.
void CConnectionMgr::RecycleWaiting(MsgQueue& queue)
{
  for (QueueEntry& entry : queue.waiting)
    queue.free.push_back(entry.msg);
  queue.waiting.clear();
}

// Refuses the message when not logged in, when the body is longer than MaxBodyLength, or when the
// length is non-zero but the body is null.
bool CConnectionMgr::QueueMGRMessage(uint32_t msgId, uint32_t extraParam, uint16_t length,
                                     const void* body)
{
  if (!m_managerLoggedIn || length > CMsgBuf::MaxBodyLength || (length != 0 && body == nullptr))
    return false;

  PWaitAndSignal lock(m_managerQueue.mutex);
  // A heartbeat goes only into an empty queue, so heartbeats never pile up behind other messages.
  if (msgId == e_msg_heartbeat && !m_managerQueue.waiting.empty())
    return false;
  // Above kMaxSignalQueue the new message is refused; nothing already queued is dropped.
  if (m_managerQueue.Pending() > kMaxSignalQueue) {
    PTRACE(2, "Size of MGR signal message queue is too long!");
    return false;
  }

  CMsgBuf* msg = TakeFreeBuffer(m_managerQueue);
  // On failure the buffer goes back to the front of the free ring, so it is the next one reused.
  if (!msg->SetPayload(body, length, msgId, m_managerUserId, extraParam)) {
    m_managerQueue.free.push_front(msg);
    return false;
  }
  // Stream -1 marks an entry that no video stream owns; the overflow count skips it.
  m_managerQueue.waiting.push_back({ msg, -1 });
  // Wakes the send loop if it is sleeping in queue.ready.Wait.
  m_managerQueue.ready.Signal();
  return true;
}

// Only the signal and video channels are queued here. The audio and data channels are written
// directly, or by the data sender.
bool CConnectionMgr::QueueMCUMessage(int channel, uint32_t msgId, uint32_t extraParam,
                                     uint16_t length, const void* body, uint32_t videoInfo)
{
  if (!m_conferenceConnected || length > CMsgBuf::MaxBodyLength || (length != 0 && body == nullptr))
    return false;
  if (channel != KIVSignalChannel && channel != KIVVideoChannel)
    return false;

  MsgQueue& queue = channel == KIVSignalChannel ? m_signalQueue : m_videoQueue;
  PWaitAndSignal lock(queue.mutex);
  if (msgId == e_msg_channel_heartbeat && !queue.waiting.empty())
    return false;

  int stream = -1;
  if (channel == KIVSignalChannel) {
    if (queue.Pending() > kMaxSignalQueue) {
      PTRACE(2, "Size of MCU singal message queue is too laong!");
      return false;
    }
  }
  else {
    const bool videoPacket = msgId == e_msg_video_packet;
    unsigned frameType = 0;
    if (videoPacket) {
      // videoInfo carries the stream number in its high 16 bits and the frame type in its low 16.
      // For example, 0x00010001 means stream 1, frame type 1. A stream above 1 is refused before
      // anything is counted.
      const uint32_t streamNumber = videoInfo >> 16;
      if (streamNumber > 1)
        return false;
      stream = static_cast<int>(streamNumber);
      frameType = videoInfo & 0xFFFF;
      // Counted before the overflow and key-frame checks. A packet refused below while its stream
      // waits for a key frame is still counted here, but not as lost.
      MediaStreamFigures& figures = m_videoStatistics[stream].sending;
      AddCount(figures.packetsTotal, 1);
      AddCount(figures.packetsSinceLastReading, 1);
      AddCount(figures.bytesTotal, length);
      AddCount(figures.bytesSinceLastReading, length);
    }

    // The whole video queue is emptied, including entries of both streams. The packet being
    // offered is still considered afterwards.
    if (queue.Pending() > kMaxVideoQueue) {
      PTRACE(2, "Warnning! Size of video packet queue is too long, clean up!");
      // Each stream pays for its own packets: a stream that lost packets
      // waits for its next key frame; the other one goes on undisturbed.
      uint32_t thrown[2] = { 0, 0 };
      for (const QueueEntry& entry : queue.waiting)
        if (entry.stream == 0 || entry.stream == 1)
          ++thrown[entry.stream];
      // The thrown entries' buffers go back to the free ring; none is deleted.
      RecycleWaiting(queue);
      for (int s = 0; s < 2; ++s) {
        if (thrown[s] == 0)
          continue;
        AddCount(m_videoStatistics[s].sending.lostPacketsTotal, thrown[s]);
        AddCount(m_videoStatistics[s].sending.lostPacketsSinceLastReading, thrown[s]);
        m_keyFrameWait[s] = true;
        // Only stream 0's losses set m_videoBlocked.
        if (s == 0)
          m_videoBlocked = true;
      }
    }

    if (videoPacket) {
      // While a stream waits, only frame type 1 is accepted, and the first one ends the wait. Both
      // streams start out waiting, as set in the constructor. For example, after an overflow threw
      // stream 1's packets, a stream-1 packet of type 0 returns false, while one of type 1 is
      // queued and clears the wait.
      if (m_keyFrameWait[stream]) {
        if (frameType != 1)
          return false;
        m_keyFrameWait[stream] = false;
      }
    }
  }

  CMsgBuf* msg = TakeFreeBuffer(queue);
  if (!msg->SetPayload(body, length, msgId, m_ownMemberId, extraParam)) {
    queue.free.push_front(msg);
    return false;
  }
  queue.waiting.push_back({ msg, stream });
  queue.ready.Signal();
  // m_sentBytes counts only non-video bodies; video bytes go to the stream statistics above.
  if (msgId != e_msg_video_packet)
    m_sentBytes += length;
  return true;
}

// Reading resets the since-last-reading figures and leaves the totals. It locks the video queue's
// mutex, the same one held where QueueMCUMessage updates these figures. Loss example: 50 queued
// and 5 thrown gives 10. Thrown can exceed queued, because an overflow also throws packets queued
// before the last reading, so the result is capped at 100. Nothing queued gives 0.
bool CConnectionMgr::GetChannelStatistics(int stream, MediaStatistics& statistics)
{
  if (stream != 0 && stream != 1)
    return false;

  PWaitAndSignal lock(m_videoQueue.mutex);
  MediaStatistics& record = m_videoStatistics[stream];
  statistics = record;

  const uint32_t queued = static_cast<uint32_t>(record.sending.packetsSinceLastReading);
  const uint32_t thrown = static_cast<uint32_t>(record.sending.lostPacketsSinceLastReading);
  int32_t loss = 0;
  if (queued != 0)
    loss = thrown >= queued ? 100
                            : static_cast<int32_t>(static_cast<double>(thrown) / queued * 100);
  statistics.sending.lossPercent = loss;

  record.sending.bytesSinceLastReading = 0;
  record.sending.lossPercent = 0;
  record.sending.packetsSinceLastReading = 0;
  record.sending.lostPacketsSinceLastReading = 0;
  return true;
}

// Unlike a reading, this also clears the totals, and it names both streams' codec.
void CConnectionMgr::ResetVideoStatistics()
{
  PWaitAndSignal lock(m_videoQueue.mutex);
  for (MediaStatistics& record : m_videoStatistics) {
    MediaStreamFigures& figures = record.sending;
    figures.name = "H.264";
    figures.bytesSinceLastReading = 0;
    figures.packetsTotal = 0;
    figures.bytesTotal = 0;
    figures.lossPercent = 0;
    figures.lostPacketsTotal = 0;
    figures.packetsSinceLastReading = 0;
    figures.lostPacketsSinceLastReading = 0;
  }
}

// Any value other than ManagerQueue or SignalQueue selects the video queue. Only waiting entries
// are counted, not the one a send thread holds.
size_t CConnectionMgr::GetQueueLength(int which) const
{
  const MsgQueue& queue = which == ManagerQueue  ? m_managerQueue
                          : which == SignalQueue ? m_signalQueue
                                                 : m_videoQueue;
  PWaitAndSignal lock(queue.mutex);
  return queue.waiting.size();
}

PString CConnectionMgr::GetUserName() const
{
  PWaitAndSignal lock(m_infoMutex);
  return m_userName;
}

// Always succeeds.
bool CConnectionMgr::SetChairmanPassword(const PString& password)
{
  PWaitAndSignal lock(m_infoMutex);
  m_joinedConference.chairmanPassword = password;
  return true;
}

ConferenceRecord CConnectionMgr::GetJoinedConference() const
{
  PWaitAndSignal lock(m_infoMutex);
  return m_joinedConference;
}

// ---------------------------------------------------------------------------
// Connection slots

void CConnectionMgr::CloseSlot(ConnectionSlot& slot)
{
  PWaitAndSignal lock(slot.slotMutex);
  if (slot.connection != nullptr)
    slot.connection->Close();
}

// Takes ownership of connection and deletes it when it is not installed. Locks are taken read,
// write, slot, in the same order as DeleteConnection. The replaced connection is deleted outside
// the locks.
bool CConnectionMgr::ReplaceConnection(ConnectionSlot& slot, CKIVConnection* connection,
                                       const CConnectionThread* thread)
{
  // A thread already given up does not even wait for the slot's locks: the
  // reader of the next connection may hold them for a whole read.
  if (thread != nullptr && !thread->IsRunning()) {
    delete connection;
    return false;
  }
  CKIVConnection* old = nullptr;
  bool installed = false;
  {
    PWaitAndSignal readLock(slot.readMutex);
    PWaitAndSignal writeLock(slot.writeMutex);
    PWaitAndSignal slotLock(slot.slotMutex);
    // A thread stopped while it reopened the connection (logout, leave)
    // must not put a connection back in place.
    if (thread != nullptr && !thread->IsRunning()) {
      old = connection;
    }
    else {
      old = slot.connection;
      slot.connection = connection;
      installed = true;
    }
  }
  delete old;
  // The send loop may be paused in connectionWait after a failed write; waking it makes it write
  // again at once on the new connection.
  if (installed)
    WakeSendLoop(slot);
  return installed;
}

// The audio and data slots match no branch, so for them nothing is woken.
void CConnectionMgr::WakeSendLoop(const ConnectionSlot& slot)
{
  PWaitAndSignal lock(m_threadMutex);
  CConnectionThread* sender = nullptr;
  if (&slot == &m_managerSlot)
    sender = m_mgrSendThread;
  else if (&slot == &m_channelSlots[KIVSignalChannel])
    sender = m_mcuSendThreads[KIVSignalChannel];
  else if (&slot == &m_channelSlots[KIVVideoChannel])
    sender = m_mcuSendThreads[KIVVideoChannel];
  if (sender != nullptr)
    sender->Wake();
}

// Taking the read and write mutexes first waits out any read or write in progress, so the
// connection is not deleted while in use.
void CConnectionMgr::DeleteConnection(ConnectionSlot& slot)
{
  CKIVConnection* old = nullptr;
  {
    PWaitAndSignal readLock(slot.readMutex);
    PWaitAndSignal writeLock(slot.writeMutex);
    PWaitAndSignal slotLock(slot.slotMutex);
    old = slot.connection;
    slot.connection = nullptr;
  }
  delete old;
}

// Null when the caller is not one of the connection threads, for example an application thread.
const CConnectionThread* CConnectionMgr::CurrentThread()
{
  return dynamic_cast<const CConnectionThread*>(PThread::Current());
}

// Each thread is either deleted or retired, and the vector is emptied. A thread that has not ended
// within threadStopWait is kept in m_retiredThreads for ReapRetiredThreads.
void CConnectionMgr::StopThreads(std::vector<CConnectionThread*>& threads)
{
  // A receive thread may be waiting for room in the engine's received
  // queue, behind a callback that waits for the very caller stopping it.
  if (CReceivedMessageSink* sink = m_messageSink)
    sink->WakeStoppedReceivers();
  for (CConnectionThread* thread : threads) {
    if (thread == nullptr)
      continue;
    // A thread never resumed has run nothing and is released as it is.
    if (thread->IsSuspended() || thread->WaitForTermination(m_timings.threadStopWait)) {
      delete thread;
    }
    else {
      PTRACE(2, "Thread " << thread->GetThreadName()
                << " did not end within 5 seconds, it is deleted once it has ended");
      PWaitAndSignal lock(m_threadMutex);
      m_retiredThreads.push_back(thread);
    }
  }
  threads.clear();
}

// True when the given thread is the manager send or receive thread, or any channel's send or
// receive thread held right now.
bool CConnectionMgr::IsCurrentThread(const CConnectionThread& thread) const
{
  if (&thread == m_mgrSendThread || &thread == m_mgrReceiveThread)
    return true;
  for (int channel = 0; channel < KIVChannelCount; ++channel) {
    if (&thread == m_mcuSendThreads[channel] || &thread == m_mcuReceiveThreads[channel])
      return true;
  }
  return false;
}

// With waitForAll false, only threads already terminated are taken; with true, all are taken and
// each is waited for. The list is collected under m_threadMutex, but waiting and deleting happen
// outside it, so an ending thread that needs m_threadMutex, as WakeSendLoop does, is not blocked.
void CConnectionMgr::ReapRetiredThreads(bool waitForAll)
{
  std::list<CConnectionThread*> ended;
  {
    PWaitAndSignal lock(m_threadMutex);
    for (auto it = m_retiredThreads.begin(); it != m_retiredThreads.end();) {
      if (waitForAll || (*it)->IsTerminated()) {
        ended.push_back(*it);
        it = m_retiredThreads.erase(it);
      }
      else
        ++it;
    }
  }
  for (CConnectionThread* thread : ended) {
    thread->WaitForTermination();
    delete thread;
  }
}

// Retired threads count too, since they are not yet deleted.
size_t CConnectionMgr::GetThreadCount() const
{
  PWaitAndSignal lock(m_threadMutex);
  size_t count = m_retiredThreads.size();
  count += m_mgrSendThread != nullptr ? 1 : 0;
  count += m_mgrReceiveThread != nullptr ? 1 : 0;
  for (int channel = 0; channel < KIVChannelCount; ++channel) {
    count += m_mcuSendThreads[channel] != nullptr ? 1 : 0;
    count += m_mcuReceiveThreads[channel] != nullptr ? 1 : 0;
  }
  return count;
}

// Channel receive threads created but not yet resumed.
size_t CConnectionMgr::GetSuspendedReceiveThreadCount() const
{
  PWaitAndSignal lock(m_threadMutex);
  size_t count = 0;
  for (const CMCUMsgReceiveThread* thread : m_mcuReceiveThreads)
    count += thread != nullptr && thread->IsSuspended() ? 1 : 0;
  return count;
}

// True for an empty list.
bool CConnectionMgr::RetiredThreadsEnded() const
{
  PWaitAndSignal lock(m_threadMutex);
  for (CConnectionThread* thread : m_retiredThreads)
    if (!thread->IsTerminated())
      return false;
  return true;
}

// ---------------------------------------------------------------------------
// Direct writes

bool CConnectionMgr::SendAudioDatagram(const void* bytes, PINDEX length)
{
  if (bytes == nullptr || length <= 0)
    return false;
  ConnectionSlot& slot = m_channelSlots[KIVAudioChannel];
  PWaitAndSignal lock(slot.writeMutex);
  CKIVConnection* connection = slot.connection;
  if (connection == nullptr || !connection->IsOpen())
    return false;
  PINDEX count = length;
  return connection->WriteDatagram(bytes, count);
}

// Bypasses the queues; the audio channel is refused because it takes datagrams.
bool CConnectionMgr::WriteChannelMessage(int channel, const CMsgBuf& msg)
{
  if (channel < 0 || channel >= KIVChannelCount || channel == KIVAudioChannel)
    return false;
  ConnectionSlot& slot = m_channelSlots[channel];
  PWaitAndSignal lock(slot.writeMutex);
  CKIVConnection* connection = slot.connection;
  if (connection == nullptr || !connection->IsOpen())
    return false;
  return connection->WriteMessage(msg);
}

// An out-of-range channel is ignored.
void CConnectionMgr::CloseChannelTransport(int channel)
{
  if (channel >= 0 && channel < KIVChannelCount)
    CloseSlot(m_channelSlots[channel]);
}

// ---------------------------------------------------------------------------
// Send loops

void CConnectionMgr::RunMGRSendLoop(CMGRMsgSendThread& thread)
{
  RunSendLoop(thread, m_managerQueue, m_managerSlot, -1);
}

// m_dataSender is read once, when the thread starts. For the audio channel no branch matches, and
// the thread ends at once.
void CConnectionMgr::RunMCUSendLoop(CMCUMsgSendThread& thread)
{
  const int channel = thread.GetChannel();
  if (channel == KIVDataChannel) {
    CDataChannelSender* sender = m_dataSender;
    if (sender != nullptr)
      sender->RunFileSender(thread.RunningFlag());
    else
      RunDataChannelIdleSender(thread);
    return;
  }
  if (channel == KIVSignalChannel)
    RunSendLoop(thread, m_signalQueue, m_channelSlots[channel], channel);
  else if (channel == KIVVideoChannel)
    RunSendLoop(thread, m_videoQueue, m_channelSlots[channel], channel);
}

// The send thread of the manager connection (channel -1) or of the signal
// or video channel.
void CConnectionMgr::RunSendLoop(CConnectionThread& thread, MsgQueue& queue,
                                 ConnectionSlot& slot, int channel)
{
  // manager selects the link flag, the heartbeat's id and sender, and whether a write error closes
  // the slot.
  const bool manager = channel < 0;
  // The heartbeat's schedule follows the monotonic clock: a change of the
  // wall clock neither stops the heartbeats nor floods the queue with them.
  uint64_t lastWrite = Now();

  while (thread.IsRunning()) {
    QueueEntry entry = { nullptr, -1 };
    {
      PWaitAndSignal lock(queue.mutex);
      if (!queue.waiting.empty()) {
        entry = queue.waiting.front();
        queue.waiting.pop_front();
        // Marks that a buffer is in this thread's hands, outside both rings.
        queue.sending = 1;
      }
    }

    if (entry.msg == nullptr) {
      const bool link = manager ? m_managerLoggedIn.load() : m_conferenceConnected.load();
      const uint64_t idle = Now() - lastWrite;
      // The heartbeat is queued only when the link is up and nothing else waits. The continue lets
      // the next pass take it at once.
      if (idle >= kHeartbeatAfterMs && link) {
        PWaitAndSignal lock(queue.mutex);
        if (queue.waiting.empty()) {
          CMsgBuf* heartbeat = TakeFreeBuffer(queue);
          if (manager)
            heartbeat->SetPayload(nullptr, 0, e_msg_heartbeat, m_managerUserId, 0);
          else
            heartbeat->SetPayload(nullptr, 0, e_msg_channel_heartbeat, m_ownMemberId, 0);
          queue.waiting.push_back({ heartbeat, -1 });
        }
        continue;
      }
      // Asleep until a message is queued or the heartbeat falls due: an idle
      // engine's send threads cost nothing between heartbeats.
      const uint64_t look = static_cast<uint64_t>(m_timings.idleLook.GetMilliSeconds());
      // Sleeps until the heartbeat is due, but never longer than idleLook. For example, with
      // idleLook at 1000 ms and 300 ms left before the heartbeat, it sleeps 300 ms. With a
      // supplied clock it always sleeps idleLook.
      uint64_t sleep = look;
      if (!m_timings.clock && idle < kHeartbeatAfterMs)
        sleep = std::min(kHeartbeatAfterMs - idle, look);
      queue.ready.Wait(PTimeInterval(static_cast<long long>(sleep)));
      continue;
    }

    bool written = false;
    bool stillOpen = false;
    {
      PWaitAndSignal lock(slot.writeMutex);
      CKIVConnection* connection = slot.connection;
      if (connection != nullptr && connection->IsOpen()) {
        written = connection->WriteMessage(*entry.msg);
        if (!written && !manager) {
          PTRACE(2, kChannelNames[channel] << " channel write error, error discription: "
                    << connection->ErrorText(PChannel::LastWriteError));
          // The receive thread finds the transport closed and reopens it.
          CloseSlot(slot);
        }
        // Set only when the write failed and the connection still reports open. For a channel,
        // CloseSlot has just closed it.
        stillOpen = !written && connection->IsOpen();
      }
    }

    {
      PWaitAndSignal lock(queue.mutex);
      queue.sending = 0;
      if (written) {
        // lastWrite moves only on a successful write, so heartbeats follow the last message
        // actually sent.
        queue.free.push_back(entry.msg);
        lastWrite = Now();
      }
      else {
        // Written again first once the connection is back.
        queue.waiting.push_front(entry);
      }
    }
    if (stillOpen) {
      // The manager's transport: written again while it stays open.
      thread.Pause(kPollInterval);
    }
    else if (!written) {
      // Nothing to write on until the receive thread has put a new
      // connection in place, which wakes this loop; after the meeting is
      // over, or while the manager is unreachable, that may be long.
      thread.Pause(m_timings.connectionWait);
    }
  }
}

// The idle pass of the file sender: a heartbeat on the data channel each
// second.
void CConnectionMgr::RunDataChannelIdleSender(CMCUMsgSendThread& thread)
{
  // A buffer of its own, outside every queue, freed when the loop ends. A write with no open
  // connection just returns false, and the loop goes on.
  std::unique_ptr<CMsgBuf> heartbeat(new CMsgBuf);
  while (thread.IsRunning()) {
    heartbeat->SetPayload(nullptr, 0, e_msg_channel_heartbeat, m_ownMemberId, 0);
    WriteChannelMessage(KIVDataChannel, *heartbeat);
    thread.Pause(kDataHeartbeatInterval);
  }
}
