/*
 * Manages a client's links to a manager server and to the four channels of a conference (signal,
 * video, audio, data), each held in a ConnectionSlot whose connection is swapped only under that
 * slot's read, write and slot mutexes. Callers queue outgoing messages in three MsgQueues
 * (manager, signal, video), which reuse CMsgBuf buffers through a free list. A send thread drains
 * each queue and adds heartbeats when idle, while receive threads pass messages to the message
 * sink and audio datagrams to the audio sink or answer them. Login and joining run a
 * request/answer exchange on a new connection, install it and then start the threads. Logout and
 * leaving queue a goodbye, wait, stop the threads, close and delete the connections and recycle
 * what is left in the queues. A receive thread whose read fails reopens its connection after a
 * pause and installs it only while it still runs; threads that fail to end in time are parked and
 * deleted later.
 */
#include "ConnectionMgr.h"

#include "AdapterAddress.h"
#include "MD5.h"
#include "MessageCatalogue.h"
#include "MsgWrapper.h"
#include "XmlProcessor.h"

#include <cstring>
#include <memory>

namespace {

// Passed as the stack size to the PThread base of every CConnectionThread.
const PINDEX kThreadStackSize = 0x400000;  // 4 MiB

// Queue limits: more waiting messages than these refuse (signalling) or
// throw away (video) the queue.
const size_t kMaxSignalQueue = 1000;
// The limits are compared with '>', so 251 video entries may wait; the next video add then empties
// the queue, while the signal queue only refuses the new message.
const size_t kMaxVideoQueue = 250;

// PTimeInterval counts milliseconds, so this is a 2 ms pause: the wait of a send loop that has
// nothing to send or whose write failed.
const PTimeInterval kPollInterval(2);
// Fifteen seconds: the read limit while waiting for a login or signal-channel answer, and the read
// and write limit of the installed TCP connections.
const PTimeInterval kExchangeTimeout(15000);
// The sleep after a logout or leave message is queued, so that the send thread can write it before
// it is stopped.
const PTimeInterval kGoodbyeDelay(1000);
// How long StopThreads waits for a thread to end before it moves the thread to the retired list.
const PTimeInterval kThreadStopWait(5000);
const PTimeInterval kManagerReconnectDelay(5000);
// Whole seconds, turned into PTimeInterval(0, 3) where the receive loop pauses.
const int kChannelReconnectSeconds = 3;
// The pause of the audio receive loop while its slot is empty or closed.
const PTimeInterval kAudioIdleDelay(1000);
const PTimeInterval kDataHeartbeatInterval(1000);
// The number of reopen attempts the signal receive thread makes with no success in between before
// it marks the conference unreachable and ends.
const unsigned kSignalReopenAttempts = 3;
// Size of the audio receive buffer; it is also the byte count offered to each ReadDatagram call.
const PINDEX kMaxAudioDatagram = 2048;

// Indexed by channel number in trace output.
const char* const kChannelNames[KIVChannelCount] = { "Signal", "Video", "Audio", "Data" };

// Reads four bytes with the most significant byte first; for example, {0, 0, 1, 2} gives 258.
uint32_t ReadBigEndian32(const BYTE* bytes)
{
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

// The inverse of ReadBigEndian32; for example, a value of 1 writes {0, 0, 0, 1}.
void WriteBigEndian32(BYTE* bytes, uint32_t value)
{
  bytes[0] = static_cast<BYTE>(value >> 24);
  bytes[1] = static_cast<BYTE>(value >> 16);
  bytes[2] = static_cast<BYTE>(value >> 8);
  bytes[3] = static_cast<BYTE>(value);
}

// The statistics fields are 32-bit counters that wrap.
void AddCount(int32_t& field, uint32_t amount)
{
  // The addition is done unsigned, so wrapping is well defined: 0x7FFFFFFF plus 1 becomes the most
  // negative int32_t, with no signed overflow.
  field = static_cast<int32_t>(static_cast<uint32_t>(field) + amount);
}

// The decimal text of an id, as it is placed in the XML bodies.
PString IdText(uint32_t id)
{
  return PString(static_cast<unsigned>(id));
}

} // namespace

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

// Clears the running flag and then signals m_wake, so that a Pause already under way returns at
// once and does not sleep out its full interval.
void CConnectionThread::Stop()
{
  m_running = false;
  m_wake.Signal();
}

// Returns whether the thread should go on, so a loop can write "if (!Pause(...)) break". A thread
// that is already stopped does not wait at all.
bool CConnectionThread::Pause(const PTimeInterval& interval)
{
  if (m_running)
    m_wake.Wait(interval);
  return m_running;
}

CMGRMsgSendThread::CMGRMsgSendThread(CConnectionMgr& owner)
  : CConnectionThread(owner, "CMGRMsgSendThread")
{
}

// Each thread class only forwards Main to a loop of the owner, so all the loop state is kept in
// CConnectionMgr.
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

// The channel number picks the queue, the slot and the kind of loop that RunMCUSendLoop or
// RunMCUReceiveLoop runs.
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

CConnectionMgr::CConnectionMgr()
  : m_managerLoggedIn(false),
    m_conferenceConnected(false),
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

// LogoutFromManager and LeaveConference each return at once when there is nothing to end. Only
// then are the slots and buffers freed, which the threads may still be touching until they end.
CConnectionMgr::~CConnectionMgr()
{
  LogoutFromManager();
  LeaveConference();
  // waitForAll makes this wait with no time limit for each thread that StopThreads could not end
  // within five seconds, since such a thread may still use the slots and queues freed below.
  ReapRetiredThreads(true);

  // Threads of a join that never resumed its receive threads, or of a
  // logout that was never made, are gone by now; the buffers live only as
  // long as this object.
  DeleteConnection(m_managerSlot);
  for (ConnectionSlot& slot : m_channelSlots)
    DeleteConnection(slot);
  // The destructor owns both the waiting messages and the free buffers of every queue.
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
  // The caller must hold queue.mutex. A buffer is reused from the free list and allocated only
  // when that list is empty; nothing in this file deletes a buffer before the destructor, so each
  // list grows to the most buffers ever in use at once.
  if (!queue.free.empty()) {
    CMsgBuf* msg = queue.free.front();
    queue.free.pop_front();
    return msg;
  }
  PTRACE(2, "Allocating memory for new CMsgBuf object ...");
  return new CMsgBuf;
}

// The caller must hold queue.mutex. Every waiting message is dropped unsent and its buffer goes
// back to the free list for reuse.
void CConnectionMgr::RecycleWaiting(MsgQueue& queue)
{
  for (QueueEntry& entry : queue.waiting)
    queue.free.push_back(entry.msg);
  queue.waiting.clear();
}

// Returns false when no one is logged in, when the body is too long, or when a non-zero length
// comes with a null body. In all other cases it copies the payload into a pooled buffer stamped
// with the manager user id.
bool CConnectionMgr::QueueMGRMessage(uint32_t msgId, uint32_t extraParam, uint16_t length,
                                     const void* body)
{
  if (!m_managerLoggedIn || length > CMsgBuf::MaxBodyLength || (length != 0 && body == nullptr))
    return false;

  PWaitAndSignal lock(m_managerQueue.mutex);
  // A heartbeat is only needed while nothing is waiting, because any waiting message already keeps
  // the link busy.
  if (msgId == e_msg_heartbeat && !m_managerQueue.waiting.empty())
    return false;
  if (m_managerQueue.waiting.size() > kMaxSignalQueue) {
    PTRACE(2, "Size of MGR signal message queue is too long!");
    return false;
  }

  CMsgBuf* msg = TakeFreeBuffer(m_managerQueue);
  // If the payload cannot be set, the buffer goes back to the front of the free list and nothing
  // is queued.
  if (!msg->SetPayload(body, length, msgId, m_managerUserId, extraParam)) {
    m_managerQueue.free.push_front(msg);
    return false;
  }
  // A stream of -1 marks an entry that belongs to no video stream, so overflow accounting skips
  // it.
  m_managerQueue.waiting.push_back({ msg, -1 });
  return true;
}

// Only the signal and video channels are queued here; the data channel is written through
// WriteChannelMessage and audio through SendAudioDatagram.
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
    if (queue.waiting.size() > kMaxSignalQueue) {
      PTRACE(2, "Size of MCU singal message queue is too laong!");
      return false;
    }
  }
  else {
    // videoInfo carries the stream number in its high 16 bits and the frame type in its low 16
    // bits; for example, 0x00010001 is stream 1, frame type 1, and any stream above 1 is refused.
    // The packet is counted before the overflow and key-frame checks, so a packet refused below
    // still shows in the sending figures.
    const bool videoPacket = msgId == e_msg_video_packet;
    unsigned frameType = 0;
    if (videoPacket) {
      const uint32_t streamNumber = videoInfo >> 16;
      if (streamNumber > 1)
        return false;
      stream = static_cast<int>(streamNumber);
      frameType = videoInfo & 0xFFFF;
      MediaStreamFigures& figures = m_videoStatistics[stream].sending;
      AddCount(figures.packetsTotal, 1);
      AddCount(figures.packetsSinceLastReading, 1);
      AddCount(figures.bytesTotal, length);
      AddCount(figures.bytesSinceLastReading, length);
    }

    // The whole queue is emptied, signal-less entries such as heartbeats included, but only
    // entries tagged with stream 0 or 1 are counted as lost. For example, 251 waiting entries made
    // up of 200 from stream 0 and 51 from stream 1 add 200 and 51 lost packets, and both streams
    // then wait for a key frame.
    if (queue.waiting.size() > kMaxVideoQueue) {
      PTRACE(2, "Warnning! Size of video packet queue is too long, clean up!");
      // Each stream pays for its own packets: a stream that lost packets
      // waits for its next key frame; the other one goes on undisturbed.
      uint32_t thrown[2] = { 0, 0 };
      for (const QueueEntry& entry : queue.waiting)
        if (entry.stream == 0 || entry.stream == 1)
          ++thrown[entry.stream];
      RecycleWaiting(queue);
      for (int s = 0; s < 2; ++s) {
        if (thrown[s] == 0)
          continue;
        AddCount(m_videoStatistics[s].sending.lostPacketsTotal, thrown[s]);
        AddCount(m_videoStatistics[s].sending.lostPacketsSinceLastReading, thrown[s]);
        m_keyFrameWait[s] = true;
        if (s == 0)
          m_videoBlocked = true;
      }
    }

    // While a stream waits for a key frame, only frame type 1 is queued; the first such frame
    // clears the wait. The constructor starts both streams waiting, so the first packet queued for
    // each stream must be of type 1.
    if (videoPacket) {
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
  // m_sentBytes counts the body bytes of queued messages other than video packets, whose bytes go
  // to the per-stream figures instead.
  if (msgId != e_msg_video_packet)
    m_sentBytes += length;
  return true;
}

// Copies the stream's figures and then zeroes the since-last-reading counters, so each call
// reports the time since the previous call. The video queue mutex is used because QueueMCUMessage
// updates these figures under it.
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
  // The loss percentage is cut down to a whole number: 30 thrown out of 200 counted gives 15.
  // Thrown can reach or pass counted (for example, packets counted before the previous reading but
  // thrown after it); that case gives 100. A reading with nothing counted gives 0.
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

// Called on every successful join, it names the codec and zeroes all sending figures of both
// streams. It does not touch the key-frame waits.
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

// Any value other than ManagerQueue or SignalQueue selects the video queue.
size_t CConnectionMgr::GetQueueLength(int which) const
{
  const MsgQueue& queue = which == ManagerQueue  ? m_managerQueue
                          : which == SignalQueue ? m_signalQueue
                                                 : m_videoQueue;
  PWaitAndSignal lock(queue.mutex);
  return queue.waiting.size();
}

// m_infoMutex guards the user name, the manager credentials and address, and the joined-conference
// record, which both receive threads and callers read.
PString CConnectionMgr::GetUserName() const
{
  PWaitAndSignal lock(m_infoMutex);
  return m_userName;
}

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
  // Takes only the slot mutex and not the read or write mutex. This lets it close a connection
  // while another thread is blocked reading or writing it, which makes that read or write fail and
  // return.
  PWaitAndSignal lock(slot.slotMutex);
  if (slot.connection != nullptr)
    slot.connection->Close();
}

// Takes the read, write and slot mutexes in the same order as DeleteConnection, so no read or
// write is in progress on the old connection when it is swapped and deleted. The deletion happens
// after the locks are released. With a non-null thread that has been stopped, the new connection
// is deleted in place of the old one and false is returned; a null thread installs the connection
// unconditionally.
bool CConnectionMgr::ReplaceConnection(ConnectionSlot& slot, CKIVConnection* connection,
                                       const CConnectionThread* thread)
{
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
  return installed;
}

// Waits, through the read and write mutexes, for any read or write in progress to return, then
// leaves the slot empty. A loop that finds the slot empty idles or ends.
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

// Stop must already have been called, and the transports closed, so that a thread blocked in a
// read can end. A suspended thread never ran and is deleted at once. Any other thread gets five
// seconds, and if it has not ended by then it is parked in m_retiredThreads for
// ReapRetiredThreads. The vector is left empty.
void CConnectionMgr::StopThreads(std::vector<CConnectionThread*>& threads)
{
  for (CConnectionThread* thread : threads) {
    if (thread == nullptr)
      continue;
    // A thread never resumed has run nothing and is released as it is.
    if (thread->IsSuspended() || thread->WaitForTermination(kThreadStopWait)) {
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

// Picks the threads to delete under m_threadMutex and then waits for and deletes them after the
// lock is released, so the lock is never held during WaitForTermination. With waitForAll false,
// only threads that have already ended are taken.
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

// Counts both the retired threads and the live thread pointers of the manager and of every
// channel.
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

// ---------------------------------------------------------------------------
// Login and logout

int CConnectionMgr::LoginToManager(const PString& account, const PString& password,
                                   const PString& address)
{
  // A second login while already logged in returns 0 and changes nothing. Empty fields return 2
  // before any network use.
  if (m_managerLoggedIn)
    return 0;
  if (account.IsEmpty() || password.IsEmpty() || address.IsEmpty())
    return 2;

  ReapRetiredThreads(false);

  // Only the MD5 hex digest of the password is sent; the digest is also kept so that the receive
  // thread can log in again after a lost connection.
  const PString digest = CMD5::HexDigest(password.AsStdString()).c_str();
  CKIVConnection* connection = nullptr;
  const int result = RunLoginExchange(account, digest, address, connection);
  if (result != 0)
    return result;

  {
    PWaitAndSignal lock(m_infoMutex);
    m_userName = connection->DisplayName();
    m_account = account;
    m_passwordDigest = digest;
    m_managerAddress = address;
  }
  m_managerUserId = static_cast<uint32_t>(connection->GetUserId());
  // Installed without a thread check, because no manager thread runs yet.
  ReplaceConnection(m_managerSlot, connection, nullptr);
  m_managerReconnectAllowed = true;

  {
    PWaitAndSignal lock(m_threadMutex);
    // The threads are created and resumed before m_managerLoggedIn is set, so QueueMGRMessage
    // accepts messages only once both threads exist.
    m_mgrSendThread = new CMGRMsgSendThread(*this);
    m_mgrReceiveThread = new CMGRMsgReceiveThread(*this);
    m_mgrSendThread->Resume();
    m_mgrReceiveThread->Resume();
  }
  m_managerLoggedIn = true;
  return 0;
}

// Returns 0 and hands a connection to the caller only on success. Other results are 3 when the TCP
// connect fails, 4 when the request cannot be written or the answer cannot be read, 2 for an
// answer that is malformed or of the wrong type, and a mapped code when the server refuses. Every
// early return destroys the candidate.
int CConnectionMgr::RunLoginExchange(const PString& account, const PString& digest,
                                     const PString& address, CKIVConnection*& connection)
{
  CH323TransportTCP* transport = new CH323TransportTCP(*this);
  if (!transport->SetPeer(CH323TransportAddress(address)) || !transport->ConnectPeer()) {
    delete transport;
    return 3;
  }
  std::unique_ptr<CKIVConnection> candidate(new CKIVConnection(transport, 0, PString(), 0, 0));

  // The request body is a single group holding the account, the password digest, "1" and the
  // adapter address text.
  const PString body =
      CXmlProcessor::Build(ParamGroups{ ParamGroup{ account, digest, "1", GetAdapterAddressText() } });
  std::unique_ptr<CMsgBuf> request(new CMsgBuf(e_msg_login_request, 0, body.GetPointer(),
                                               static_cast<uint16_t>(body.GetLength())));
  if (!candidate->WriteMessage(*request))
    return 4;

  candidate->SetReadLimit(kExchangeTimeout);
  std::unique_ptr<CMsgBuf> answer(new CMsgBuf);
  if (!candidate->ReadMessage(*answer))
    return 4;

  ParamGroups groups;
  if (answer->msgId != e_msg_login_response || answer->GetBodyLength() == 0 ||
      !CXmlProcessor::Parse(answer->GetBody(), groups) || groups.empty() ||
      groups[0].size() < 5)
    return 2;

  const ParamGroup& items = groups[0];
  // A non-zero first item means the login was accepted, with items[1] the user id and items[2] the
  // display name. A refusal puts its reason code in items[3] and, for code 1, a notice in
  // items[4].
  if (items[0].AsInteger() != 0) {
    candidate->SetReadLimit(kExchangeTimeout);
    candidate->SetWriteLimit(kExchangeTimeout);
    candidate->SetDisplayName(items[2]);
    candidate->SetUserId(static_cast<int32_t>(items[1].AsUnsigned()));
    connection = candidate.release();
    return 0;
  }

  const long code = items[3].AsInteger();
  if (code == 1) {
    // The update notice: version#size#URL.
    const PString& notice = items[4];
    PString version = notice;
    PString size;
    PString url;
    // With a notice of "a#12#b", the version becomes "a", the size "12" and the URL "b". Without
    // any '#', the whole notice is the version. With just one '#', Left(P_MAX_INDEX) takes all of
    // the rest as the size.
    const PINDEX first = notice.Find('#');
    if (first != P_MAX_INDEX) {
      version = notice.Left(first);
      const PString rest = notice.Mid(first + 1);
      const PINDEX second = rest.Find('#');
      size = PString(static_cast<unsigned long>(rest.Left(second).AsUnsigned()));
      if (second != P_MAX_INDEX)
        url = rest.Mid(second + 1);
    }
    PTRACE(2, "Got new soft version information, version:" << version << " ,package size:"
              << size << " ,file URL:" << url);
  }
  // Reason codes 1 to 8 index this table, so code 3 returns 7 and code 6 returns 56; any other
  // code returns 2. Code 1 is refused too, after its notice has been traced.
  static const int kRefusals[] = { 5, 6, 7, 8, 9, 56, 57, 58 };
  return code >= 1 && code <= 8 ? kRefusals[code - 1] : 2;
}

void CConnectionMgr::LogoutFromManager()
{
  if (!m_managerLoggedIn)
    return;

  // Reconnecting is switched off first, so that the receive thread, whose read fails once the
  // connection is closed, ends instead of logging in again.
  m_managerReconnectAllowed = false;
  const PString body = CXmlProcessor::Build(ParamGroups{ ParamGroup{ "goodbye!" } });
  QueueMGRMessage(e_msg_logout, 0, static_cast<uint16_t>(body.GetLength()), body.GetPointer());
  PThread::Sleep(kGoodbyeDelay);

  std::vector<CConnectionThread*> threads;
  {
    PWaitAndSignal lock(m_threadMutex);
    // The pointers are cleared under m_threadMutex, so GetThreadCount and later logins no longer
    // see threads that are being stopped.
    threads.push_back(m_mgrSendThread);
    threads.push_back(m_mgrReceiveThread);
    m_mgrSendThread = nullptr;
    m_mgrReceiveThread = nullptr;
  }
  for (CConnectionThread* thread : threads)
    if (thread != nullptr)
      thread->Stop();
  // Closing first wakes a receive thread blocked in its read.
  CloseSlot(m_managerSlot);
  // DeleteConnection waits for any read or write still in progress to return before the connection
  // is freed; the threads are waited for only after that.
  DeleteConnection(m_managerSlot);
  StopThreads(threads);

  {
    PWaitAndSignal lock(m_managerQueue.mutex);
    // Messages still waiting are dropped and their buffers kept for the next login.
    RecycleWaiting(m_managerQueue);
  }
  m_managerLoggedIn = false;
  ReapRetiredThreads(false);
}

// ---------------------------------------------------------------------------
// Joining and leaving

int CConnectionMgr::OpenChannel(CKIVConnection*& connection, const PString& address, int index,
                                const PString& userName, uint32_t ownMemberId)
{
  // Results: 0 with the opened connection, 2 for a bad index or a malformed answer, 11 when the
  // connect fails, 12 when the opening message cannot be written or its answer cannot be read, or
  // a mapped refusal for the signal channel.
  if (index < 0 || index > 3)
    return 2;

  if (index == KIVAudioChannel) {
    CH323TransportUDP* transport = new CH323TransportUDP(*this);
    transport->SetPeer(CH323TransportAddress(address));
    if (!transport->ConnectPeer()) {
      delete transport;
      PTRACE(2, "Could not connect to mcu,[Audio Connection] [ " << address << " ]");
      return 11;
    }
    CKIVConnection* audio = new CKIVConnection(transport, index, PString(), 0, 0);
    // The audio connection has no read or write limit, so its receive thread blocks until a
    // datagram arrives or the transport is closed.
    audio->SetReadLimit(PMaxTimeInterval);
    audio->SetWriteLimit(PMaxTimeInterval);
    connection = audio;
    return 0;
  }

  CH323TransportTCP* transport = new CH323TransportTCP(*this);
  if (!transport->SetPeer(CH323TransportAddress(address)) || !transport->ConnectPeer()) {
    delete transport;
    PTRACE(2, "Could not connect to mcu [ " << address << " ]");
    return 11;
  }
  // Only the signal channel connection is given the own member id.
  std::unique_ptr<CKIVConnection> candidate(new CKIVConnection(
      transport, index, userName,
      index == KIVSignalChannel ? static_cast<int32_t>(ownMemberId) : 0, 0));

  // The opening body holds the user name, the decimal member id, the channel index and "1".
  const PString body = CXmlProcessor::Build(
      ParamGroups{ ParamGroup{ userName, IdText(ownMemberId), PString(index), "1" } });
  std::unique_ptr<CMsgBuf> opening(new CMsgBuf(e_msg_open_channel, 0, body.GetPointer(),
                                               static_cast<uint16_t>(body.GetLength())));
  if (!candidate->WriteMessage(*opening)) {
    candidate.reset();
    PTRACE(2, (index == KIVSignalChannel ? "Write signal mesage error!"
                                         : "Write video channel message error!"));
    return 12;
  }

  // The video and data channels get no answer; they count as open as soon as the opening message
  // is written.
  if (index != KIVSignalChannel) {
    candidate->SetReadLimit(kExchangeTimeout);
    candidate->SetWriteLimit(kExchangeTimeout);
    connection = candidate.release();
    return 0;
  }

  candidate->SetReadLimit(kExchangeTimeout);
  std::unique_ptr<CMsgBuf> answer(new CMsgBuf);
  if (!candidate->ReadMessage(*answer)) {
    candidate.reset();
    PTRACE(2, "Read signal message error!");
    return 12;
  }

  ParamGroups groups;
  if (answer->msgId != e_msg_open_channel_response || answer->GetBodyLength() == 0 ||
      !CXmlProcessor::Parse(answer->GetBody(), groups) || groups.empty() ||
      groups[0].size() < 3) {
    candidate.reset();
    PTRACE(2, "Invalid signal message");
    return 2;
  }

  // A non-zero first item accepts the channel. Otherwise groups[0][1] is the reason: 1, 2, 3 and 4
  // give 13, 15, 16 and 55, and anything else gives 2.
  if (groups[0][0].AsInteger() != 0) {
    candidate->SetReadLimit(kExchangeTimeout);
    candidate->SetWriteLimit(kExchangeTimeout);
    connection = candidate.release();
    return 0;
  }

  switch (groups[0][1].AsInteger()) {
    case 1: return 13;
    case 2: return 15;
    case 3: return 16;
    case 4: return 55;
    default: return 2;
  }
}

int CConnectionMgr::JoinConference(const PString& serverAddress, int signalPort, int videoPort,
                                   int videoPort2, int audioPort, uint32_t ownMemberId,
                                   const PString& userName, bool clusterMode,
                                   const PString& clusterAddress, int clusterPort)
{
  if (m_conferenceConnected)
    return 0;

  ReapRetiredThreads(false);
  {
    PWaitAndSignal lock(m_infoMutex);
    // The member id packs the conference id in its high 16 bits and the user id in its low 16
    // bits; for example, 0x00050007 is conference 5, user 7.
    m_joinedConference.id = static_cast<int32_t>(ownMemberId >> 16);
    m_joinedConference.serverAddress = serverAddress;
    m_joinedConference.signalPort = PString(signalPort);
    m_joinedConference.videoPort = PString(videoPort);
    m_joinedConference.videoPort2 = PString(videoPort2);
    m_joinedConference.audioPort = PString(audioPort);
    m_userName = userName;
  }
  m_ownMemberId = ownMemberId;
  m_managerUserId = ownMemberId & 0xFFFF;
  m_clusterMode = clusterMode;

  PString videoAddress = serverAddress + ":" + PString(videoPort);
  // The cluster address replaces the video address only; it needs both a non-empty address and a
  // non-zero port.
  if (clusterMode && !clusterAddress.IsEmpty() && clusterPort != 0)
    videoAddress = clusterAddress + ":" + PString(clusterPort);

  // Ordered by channel number. The data channel connects to the signal port, as the signal channel
  // does.
  const PString addresses[KIVChannelCount] = {
    serverAddress + ":" + PString(signalPort),
    videoAddress,
    serverAddress + ":" + PString(audioPort),
    serverAddress + ":" + PString(signalPort),
  };
  // false leaves the receive threads suspended until ResumeReceiveThreads is called.
  return ConnectChannels(addresses, userName, ownMemberId, false);
}

int CConnectionMgr::JoinConferenceById(int conferenceId, const PString& password)
{
  if (m_conferenceConnected)
    return 0;

  ReapRetiredThreads(false);
  ConferenceRecord record;
  CConnectionDirectory* directory = m_directory;
  // Returns 15 when there is no directory or no such conference, and 14 when the password differs.
  if (directory == nullptr || !directory->FindConference(conferenceId, record))
    return 15;
  if (password != record.conferencePassword)
    return 14;

  // The reverse of JoinConference's split: conference 5 with user id 7 gives 0x00050007.
  const uint32_t ownMemberId =
      static_cast<uint32_t>(conferenceId) << 16 | (m_managerUserId & 0xFFFF);
  PString userName;
  {
    PWaitAndSignal lock(m_infoMutex);
    // A loopback server address is replaced with the host part of the manager address, so
    // "host:port" becomes "host". An address with no colon is kept whole, because
    // Left(P_MAX_INDEX) returns all of it.
    if (record.serverAddress == "127.0.0.1") {
      const PINDEX colon = m_managerAddress.Find(':');
      record.serverAddress = m_managerAddress.Left(colon);
    }
    m_joinedConference = record;
    userName = m_userName;
  }
  m_ownMemberId = ownMemberId;
  m_clusterMode = false;

  const PString& server = record.serverAddress;
  const PString addresses[KIVChannelCount] = {
    server + ":" + record.signalPort,
    server + ":" + record.videoPort,
    server + ":" + record.audioPort,
    server + ":" + record.signalPort,
  };
  return ConnectChannels(addresses, userName, ownMemberId, true);
}

// All four channels are opened, in channel order, before any slot changes. On the first failure,
// the connections already opened are deleted and that failure's result is returned, so the slots
// keep whatever they held before.
int CConnectionMgr::ConnectChannels(const PString (&addresses)[KIVChannelCount],
                                    const PString& userName, uint32_t ownMemberId, bool resumeAll)
{
  CKIVConnection* opened[KIVChannelCount] = {};
  for (int index = 0; index < KIVChannelCount; ++index) {
    const int result = OpenChannel(opened[index], addresses[index], index, userName, ownMemberId);
    if (result != 0) {
      for (int i = 0; i < index; ++i)
        delete opened[i];
      return result;
    }
  }
  for (int index = 0; index < KIVChannelCount; ++index)
    ReplaceConnection(m_channelSlots[index], opened[index], nullptr);

  // Reconnects are allowed before the receive threads start. m_conferenceConnected is set last, so
  // QueueMCUMessage refuses, and the send loops send no heartbeats, until everything is in place.
  m_conferenceReconnectAllowed = true;
  StartConferenceThreads(resumeAll);
  ResetVideoStatistics();
  m_conferenceConnected = true;
  m_conferenceReachable = true;
  return 0;
}

// Every channel gets a receive thread, but the audio channel gets no send thread, because audio is
// written directly by SendAudioDatagram. Receive threads stay suspended unless resumeAll is set.
void CConnectionMgr::StartConferenceThreads(bool resumeAll)
{
  PWaitAndSignal lock(m_threadMutex);
  for (int channel = 0; channel < KIVChannelCount; ++channel) {
    m_mcuSendThreads[channel] =
        channel == KIVAudioChannel ? nullptr : new CMCUMsgSendThread(*this, channel);
    m_mcuReceiveThreads[channel] = new CMCUMsgReceiveThread(*this, channel);
  }
  for (int channel = 0; channel < KIVChannelCount; ++channel) {
    if (m_mcuSendThreads[channel] != nullptr)
      m_mcuSendThreads[channel]->Resume();
    if (resumeAll)
      m_mcuReceiveThreads[channel]->Resume();
  }
}

// Starts the receive threads that JoinConference left suspended.
void CConnectionMgr::ResumeReceiveThreads()
{
  PWaitAndSignal lock(m_threadMutex);
  for (CMCUMsgReceiveThread* thread : m_mcuReceiveThreads)
    if (thread != nullptr)
      thread->Resume();
}

void CConnectionMgr::LeaveConference()
{
  if (!m_conferenceConnected)
    return;

  m_conferenceReconnectAllowed = false;
  // The leave message carries the own member id and has to go out through the signal queue while
  // the threads still run, hence the sleep that follows.
  const PString body = CXmlProcessor::Build(ParamGroups{ ParamGroup{ IdText(m_ownMemberId) } });
  QueueMCUMessage(KIVSignalChannel, e_msg_leave_conference, 0,
                  static_cast<uint16_t>(body.GetLength()), body.GetPointer());
  PThread::Sleep(kGoodbyeDelay);

  std::vector<CConnectionThread*> threads;
  {
    PWaitAndSignal lock(m_threadMutex);
    for (int channel = 0; channel < KIVChannelCount; ++channel) {
      threads.push_back(m_mcuSendThreads[channel]);
      threads.push_back(m_mcuReceiveThreads[channel]);
      m_mcuSendThreads[channel] = nullptr;
      m_mcuReceiveThreads[channel] = nullptr;
    }
  }
  for (CConnectionThread* thread : threads)
    if (thread != nullptr)
      thread->Stop();
  // Closing every transport first wakes the receive threads blocked in a
  // read, the audio one included (its read has no time-out).
  for (ConnectionSlot& slot : m_channelSlots)
    CloseSlot(slot);
  for (ConnectionSlot& slot : m_channelSlots)
    DeleteConnection(slot);
  // Receive threads that were never resumed are suspended, so StopThreads deletes them without
  // waiting.
  StopThreads(threads);

  for (MsgQueue* queue : { &m_signalQueue, &m_videoQueue }) {
    PWaitAndSignal lock(queue->mutex);
    RecycleWaiting(*queue);
  }
  m_conferenceConnected = false;
  ReapRetiredThreads(false);
}

// ---------------------------------------------------------------------------
// Direct writes

bool CConnectionMgr::SendAudioDatagram(const void* bytes, PINDEX length)
{
  // Uses only the write mutex, so a send does not wait for the audio receive thread, which holds
  // the read mutex while it blocks in its read.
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

// Writes at once, bypassing the queues. This serves the data channel, whose messages are never
// queued, and refuses audio.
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

// Closes without deleting. The channel's receive thread then fails its read and, while reconnects
// are allowed, reopens the connection, except for audio, which stays closed.
void CConnectionMgr::CloseChannelTransport(int channel)
{
  if (channel >= 0 && channel < KIVChannelCount)
    CloseSlot(m_channelSlots[channel]);
}

// ---------------------------------------------------------------------------
// Send loops

void CConnectionMgr::RunMGRSendLoop(CMGRMsgSendThread& thread)
{
  // A channel of -1 marks the manager connection in RunSendLoop.
  RunSendLoop(thread, m_managerQueue, m_managerSlot, -1);
}

// The data channel's send thread runs the file sender, when one is set, with the thread's running
// flag; otherwise it runs the idle heartbeat loop. No other channel besides signal and video has a
// queue.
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
  // lastWrite starts at the time the loop starts. GetSeconds drops the fraction, so "> 1" queues a
  // heartbeat only after about two seconds with no successful write, and only while the link flag
  // is set.
  const bool manager = channel < 0;
  PTime lastWrite;

  while (thread.IsRunning()) {
    QueueEntry entry = { nullptr, -1 };
    {
      PWaitAndSignal lock(queue.mutex);
      if (!queue.waiting.empty()) {
        entry = queue.waiting.front();
        queue.waiting.pop_front();
      }
    }

    if (entry.msg == nullptr) {
      const bool link = manager ? m_managerLoggedIn.load() : m_conferenceConnected.load();
      if ((PTime() - lastWrite).GetSeconds() > 1 && link) {
        PWaitAndSignal lock(queue.mutex);
        // Checked again because the queue lock was released after the empty queue was seen; a
        // caller may have queued something in between.
        if (queue.waiting.empty()) {
          CMsgBuf* heartbeat = TakeFreeBuffer(queue);
          if (manager)
            heartbeat->SetPayload(nullptr, 0, e_msg_heartbeat, m_managerUserId, 0);
          else
            heartbeat->SetPayload(nullptr, 0, e_msg_channel_heartbeat, m_ownMemberId, 0);
          queue.waiting.push_back({ heartbeat, -1 });
        }
      }
      thread.Pause(kPollInterval);
      continue;
    }

    bool written = false;
    {
      PWaitAndSignal lock(slot.writeMutex);
      CKIVConnection* connection = slot.connection;
      if (connection != nullptr && connection->IsOpen()) {
        written = connection->WriteMessage(*entry.msg);
        // A failed manager write leaves the slot alone; the manager's receive thread reconnects
        // when its own read fails.
        if (!written && !manager) {
          PTRACE(2, kChannelNames[channel] << " channel write error, error discription: "
                    << connection->ErrorText(PChannel::LastWriteError));
          // The receive thread finds the transport closed and reopens it.
          CloseSlot(slot);
        }
      }
    }

    {
      PWaitAndSignal lock(queue.mutex);
      if (written) {
        queue.free.push_back(entry.msg);
        lastWrite = PTime();
      }
      else {
        // Written again first once the connection is back.
        queue.waiting.push_front(entry);
      }
    }
    // The pause follows only failures, so a full queue drains with no delay between successful
    // writes.
    if (!written)
      thread.Pause(kPollInterval);
  }
}

// The idle pass of the file sender: a heartbeat on the data channel each
// second.
void CConnectionMgr::RunDataChannelIdleSender(CMCUMsgSendThread& thread)
{
  // A single buffer is reused on every pass. A failed write is not retried until the next second.
  std::unique_ptr<CMsgBuf> heartbeat(new CMsgBuf);
  while (thread.IsRunning()) {
    heartbeat->SetPayload(nullptr, 0, e_msg_channel_heartbeat, m_ownMemberId, 0);
    WriteChannelMessage(KIVDataChannel, *heartbeat);
    thread.Pause(kDataHeartbeatInterval);
  }
}

// ---------------------------------------------------------------------------
// Receive loops

void CConnectionMgr::DeliverMessage(CMsgBuf& msg)
{
  // The sink pointer is read once. The receive loops refill the same buffer on their next read, so
  // its content holds only during the call.
  CReceivedMessageSink* sink = m_messageSink;
  if (sink != nullptr)
    sink->OnMessageReceived(msg);
}

// Reads until a read fails, then, unless stopped or logged out, waits five seconds and logs in
// again with the saved account, digest and address. When that login fails, the closed slot fails
// the next read and another attempt follows five seconds later.
void CConnectionMgr::RunMGRReceiveLoop(CMGRMsgReceiveThread& thread)
{
  std::unique_ptr<CMsgBuf> buffer(new CMsgBuf);

  while (thread.IsRunning()) {
    bool received = false;
    {
      PWaitAndSignal lock(m_managerSlot.readMutex);
      CKIVConnection* connection = m_managerSlot.connection;
      if (connection != nullptr && connection->IsOpen())
        received = connection->ReadMessage(*buffer);
    }
    if (received) {
      DeliverMessage(*buffer);
      continue;
    }

    if (!thread.IsRunning() || !m_managerReconnectAllowed)
      break;
    PTRACE(2, "Try to reconnect to MGR after 5 seconds ...");
    if (!thread.Pause(kManagerReconnectDelay))
      break;

    // The old connection is closed but left in the slot until ReplaceConnection swaps in the new
    // one.
    CloseSlot(m_managerSlot);
    PString account;
    PString digest;
    PString address;
    {
      PWaitAndSignal lock(m_infoMutex);
      account = m_account;
      digest = m_passwordDigest;
      address = m_managerAddress;
    }
    // The exchange runs without the connection's mutexes, so that logout
    // is not held up by a slow server; the new connection is put in place
    // only while the thread still runs.
    CKIVConnection* connection = nullptr;
    if (RunLoginExchange(account, digest, address, connection) == 0)
      ReplaceConnection(m_managerSlot, connection, &thread);
  }
}

// In cluster mode the video channel asks the directory for the best media server and falls back to
// the conference record when that gives nothing. Every other channel reconnects to the signal port
// of the joined conference.
PString CConnectionMgr::ChannelAddress(int channel)
{
  if (channel == KIVVideoChannel && m_clusterMode) {
    CConnectionDirectory* directory = m_directory;
    PString address;
    WORD port = 0;
    if (directory != nullptr && directory->GetBestMediaServer(address, port))
      return address + ":" + PString(static_cast<unsigned>(port));
  }
  PWaitAndSignal lock(m_infoMutex);
  const ConferenceRecord& conference = m_joinedConference;
  if (channel == KIVVideoChannel)
    return conference.serverAddress + ":" + conference.videoPort;
  return conference.serverAddress + ":" + conference.signalPort;
}

// The audio branch reads datagrams and never reopens its connection. The other channels read
// messages and reopen a failed connection after three seconds, at the address from ChannelAddress.
void CConnectionMgr::RunMCUReceiveLoop(CMCUMsgReceiveThread& thread)
{
  const int channel = thread.GetChannel();
  ConnectionSlot& slot = m_channelSlots[channel];

  if (channel == KIVAudioChannel) {
    BYTE datagram[kMaxAudioDatagram];
    while (thread.IsRunning()) {
      bool open = false;
      bool received = false;
      // Reset on each pass: it goes in as the buffer size and is then used as the length of the
      // datagram read.
      PINDEX count = kMaxAudioDatagram;
      {
        PWaitAndSignal lock(slot.readMutex);
        CKIVConnection* connection = slot.connection;
        if (connection != nullptr && connection->IsOpen()) {
          open = true;
          received = connection->ReadDatagram(datagram, count);
        }
      }
      if (!open) {
        // The audio channel is never reopened.
        thread.Pause(kAudioIdleDelay);
        continue;
      }
      if (received)
        HandleAudioDatagram(datagram, count);
    }
    return;
  }

  std::unique_ptr<CMsgBuf> buffer(new CMsgBuf);
  // Counts failed reads with no successful reopen in between; a successful reopen sets it back to
  // zero.
  uint32_t reconnectCount = 0;

  while (thread.IsRunning()) {
    bool received = false;
    PString errorText;
    {
      PWaitAndSignal lock(slot.readMutex);
      CKIVConnection* connection = slot.connection;
      if (connection != nullptr && connection->IsOpen()) {
        received = connection->ReadMessage(*buffer);
        if (!received)
          errorText = connection->ErrorText(PChannel::LastReadError);
      }
    }
    if (received) {
      DeliverMessage(*buffer);
      // The received byte count adds the header size to the body length and leaves out video
      // packets.
      if (!(channel == KIVVideoChannel && buffer->msgId == e_msg_video_packet))
        m_receivedBytes += static_cast<uint32_t>(buffer->GetBodyLength()) + CMsgBuf::HeaderSize;
      continue;
    }

    if (!thread.IsRunning() || !m_conferenceReconnectAllowed)
      break;
    ++reconnectCount;
    PTRACE(2, kChannelNames[channel] << " channel read error, error dicription: " << errorText
              << " ,Total reconnect times = " << reconnectCount
              << ", Try to reconnect to mcu after " << kChannelReconnectSeconds
              << " seconds ...");
    if (!thread.Pause(PTimeInterval(0, kChannelReconnectSeconds)))
      break;

    CloseSlot(slot);
    const PString address = ChannelAddress(channel);
    CKIVConnection* connection = nullptr;
    // A connection opened after the thread was stopped is deleted by ReplaceConnection and counts
    // as a failure.
    if (OpenChannel(connection, address, channel, GetUserName(), m_ownMemberId) == 0 &&
        ReplaceConnection(slot, connection, &thread)) {
      reconnectCount = 0;
      if (channel == KIVDataChannel)
        m_fileSendingEnabled = true;
      if (channel == KIVSignalChannel)
        m_signalReopened = true;
    }

    // Only the signal channel gives up. If its first two attempts fail and the third fails too,
    // the conference is marked unreachable and the thread ends; the other channels keep trying for
    // as long as they run.
    if (channel == KIVSignalChannel && reconnectCount >= kSignalReopenAttempts) {
      m_conferenceReachable = false;
      PTRACE(2, "Reconnect to MCU timeout, connection index = " << channel);
      break;
    }
  }
}

// Answers two kinds of probe addressed to the own member id: an 8-byte datagram starting with that
// id is sent back unchanged, and a 12-byte datagram {0, id, x} is answered with {1, id, x}. Any
// other datagram, including probes for other ids, goes to the audio sink.
void CConnectionMgr::HandleAudioDatagram(const BYTE* data, PINDEX length)
{
  const uint32_t ownMemberId = m_ownMemberId;
  BYTE reply[12];
  PINDEX replyLength = 0;

  if (length == 8 && ReadBigEndian32(data) == ownMemberId) {
    // Echo probe: back as it came.
    std::memcpy(reply, data, 8);
    replyLength = 8;
  }
  else if (length == 12 && ReadBigEndian32(data) == 0 && ReadBigEndian32(data + 4) == ownMemberId) {
    // Delay probe {0, own id, x}: answered with {1, own id, x}.
    WriteBigEndian32(reply, 1);
    WriteBigEndian32(reply + 4, ownMemberId);
    std::memcpy(reply + 8, data + 8, 4);
    replyLength = 12;
  }

  if (replyLength != 0) {
    SendAudioDatagram(reply, replyLength);
    return;
  }

  CAudioDatagramSink* sink = m_audioSink;
  if (sink != nullptr)
    sink->OnAudioDatagram(data, length);
}
