// The connection manager: login to and logout from the manager, opening the
// conference channels, joining and leaving.
#include "ConnectionMgr.h"

#include "AdapterAddress.h"
#include "ConnectionMgrDetail.h"
#include "MD5.h"
#include "MessageCatalogue.h"
#include "MsgWrapper.h"
#include "XmlProcessor.h"

#include <cstring>
#include <memory>

using namespace ConnectionMgrDetail;

namespace {

// A message is written whole or not at all: a body longer than the envelope
// can say would go out cut.
std::unique_ptr<CMsgBuf> WholeMessage(uint32_t msgId, const PString& body)
{
  // Returns null instead of cutting the body short: the login request then fails with 4 and a
  // channel opening with 12, the same codes as a failed write.
  if (static_cast<size_t>(body.GetLength()) > CMsgBuf::MaxBodyLength)
    return nullptr;
  return std::unique_ptr<CMsgBuf>(new CMsgBuf(msgId, 0, body.GetPointer(),
                                              static_cast<uint16_t>(body.GetLength())));
}

}  // namespace

// ---------------------------------------------------------------------------
// Login and logout

int CConnectionMgr::LoginToManager(const PString& account, const PString& password,
                                   const PString& address)
{
  // Logging in again while logged in does nothing and reports success, so the existing manager
  // threads and connection are kept.
  if (m_managerLoggedIn)
    return 0;
  if (account.IsEmpty() || password.IsEmpty() || address.IsEmpty())
    return 2;

  // Deletes the stopped threads of an earlier logout or leave that have ended since, before new
  // threads are created.
  ReapRetiredThreads(false);

  // Only this hex MD5 digest goes to the manager and is stored for reconnection; the password
  // itself is not kept.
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
  // With no thread given, the new connection is always put in place and any connection left in the
  // manager slot is deleted.
  ReplaceConnection(m_managerSlot, connection, nullptr);
  m_managerReconnectAllowed = true;

  {
    PWaitAndSignal lock(m_threadMutex);
    // Both threads are created and resumed while m_threadMutex is held, so a concurrent reader of
    // the thread table sees either none or both.
    m_mgrSendThread = new CMGRMsgSendThread(*this);
    m_mgrReceiveThread = new CMGRMsgReceiveThread(*this);
    m_mgrSendThread->Resume();
    m_mgrReceiveThread->Resume();
  }
  // Set only after the threads run, so while it is false a second LoginToManager goes through the
  // full exchange instead of returning at once.
  m_managerLoggedIn = true;
  return 0;
}

int CConnectionMgr::RunLoginExchange(const PString& account, const PString& digest,
                                     const PString& address, CKIVConnection*& connection)
{
  CH323TransportTCP* transport = new CH323TransportTCP(*this);
  if (!transport->SetPeer(CH323TransportAddress(address)) || !transport->ConnectPeer()) {
    delete transport;
    return 3;
  }
  // From here the unique_ptr owns the connection: every early return below deletes it, and only an
  // accepted login releases it to the caller.
  std::unique_ptr<CKIVConnection> candidate(new CKIVConnection(transport, 0, PString(), 0, 0));

  const PString body =
      CXmlProcessor::Build(ParamGroups{ ParamGroup{ account, digest, "1", GetAdapterAddressText() } });
  std::unique_ptr<CMsgBuf> request = WholeMessage(e_msg_login_request, body);
  if (request == nullptr || !candidate->WriteMessage(*request))
    return 4;

  // Bounds the wait for the answer; a server that never answers makes the read fail and the login
  // return 4.
  candidate->SetReadLimit(m_timings.ioLimit);
  std::unique_ptr<CMsgBuf> answer(new CMsgBuf);
  if (!candidate->ReadMessage(*answer))
    return 4;

  ParamGroups groups;
  // An answer of the wrong type, with an empty body, that does not parse or that has fewer than
  // five items in its first group is rejected as 2.
  if (answer->msgId != e_msg_login_response || answer->GetBodyLength() == 0 ||
      !CXmlProcessor::Parse(answer->GetBody(), groups) || groups.empty() ||
      groups[0].size() < 5)
    return 2;

  const ParamGroup& items = groups[0];
  // A nonzero first item accepts the login: item 1 is the user id and item 2 the display name, and
  // both read and write then get the I/O limit.
  if (items[0].AsInteger() != 0) {
    candidate->SetReadLimit(m_timings.ioLimit);
    candidate->SetWriteLimit(m_timings.ioLimit);
    candidate->SetDisplayName(items[2]);
    candidate->SetUserId(static_cast<int32_t>(items[1].AsUnsigned()));
    connection = candidate.release();
    return 0;
  }

  // On a refusal, item 3 is the reason code; code 1 also carries an update notice in item 4, which
  // is only traced.
  const long code = items[3].AsInteger();
  if (code == 1) {
    // The update notice: version#size#URL.
    const PString& notice = items[4];
    PString version = notice;
    PString size;
    PString url;
    // Example: "2.1#300#x" gives version 2.1, size 300 and url x. "2.1#300" has no second '#', so
    // Left takes the whole rest and the url stays empty. Without any '#' the whole notice is the
    // version.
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
  static const int kRefusals[] = { 5, 6, 7, 8, 9, 56, 57, 58 };
  // Reason codes 1 to 8 map through the table, e.g. code 3 gives 7 and code 7 gives 57; any other
  // code gives 2.
  return code >= 1 && code <= 8 ? kRefusals[code - 1] : 2;
}

void CConnectionMgr::LogoutFromManager()
{
  if (!m_managerLoggedIn)
    return;

  // Cleared before the goodbye is queued and the connection is closed, so reconnection of the
  // manager connection is no longer allowed while it goes away.
  m_managerReconnectAllowed = false;
  const PString body = CXmlProcessor::Build(ParamGroups{ ParamGroup{ "goodbye!" } });
  // Only queued; the refusal result is ignored, and the one-second sleep gives the send thread
  // time to write it before it is stopped.
  QueueMGRMessage(e_msg_logout, 0, static_cast<uint16_t>(body.GetLength()), body.GetPointer());
  PThread::Sleep(kGoodbyeDelay);

  std::vector<CConnectionThread*> threads;
  {
    PWaitAndSignal lock(m_threadMutex);
    // The pointers are taken and cleared under m_threadMutex before Stop, so IsCurrentThread is
    // already false for these threads when they notice the stop.
    threads.push_back(m_mgrSendThread);
    threads.push_back(m_mgrReceiveThread);
    m_mgrSendThread = nullptr;
    m_mgrReceiveThread = nullptr;
  }
  for (CConnectionThread* thread : threads)
    if (thread != nullptr)
      thread->Stop();
  // Stop ends a Pause but not a wait on the queue's sync point, so the idle send loop is woken
  // here.
  m_managerQueue.ready.Signal();  // the send thread may be asleep on it
  // Closing first wakes a receive thread blocked in its read.
  CloseSlot(m_managerSlot);
  // DeleteConnection takes the reader, writer and slot mutexes, so it waits for a read or write
  // still in progress to give them up.
  DeleteConnection(m_managerSlot);
  StopThreads(threads);

  {
    PWaitAndSignal lock(m_managerQueue.mutex);
    // Messages that were never written go back to the free list, so a later login does not send
    // them.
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
  // Only the four channel indexes 0 to 3 are accepted; any other gives 2.
  if (index < 0 || index > 3)
    return 2;

  // The audio channel is UDP with no opening exchange. Its read and write have no time limit, so
  // only closing its transport ends a blocked read.
  if (index == KIVAudioChannel) {
    CH323TransportUDP* transport = new CH323TransportUDP(*this);
    transport->SetPeer(CH323TransportAddress(address));
    if (!transport->ConnectPeer()) {
      delete transport;
      PTRACE(2, "Could not connect to mcu,[Audio Connection] [ " << address << " ]");
      // A failed connect of any channel, UDP or TCP, gives 11.
      return 11;
    }
    CKIVConnection* audio = new CKIVConnection(transport, index, PString(), 0, 0);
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
  // Only the signal channel's connection carries the member id; every other channel gets 0.
  std::unique_ptr<CKIVConnection> candidate(new CKIVConnection(
      transport, index, userName,
      index == KIVSignalChannel ? static_cast<int32_t>(ownMemberId) : 0, 0));

  // The opening message carries the user name, the member id as decimal text, the channel index
  // and "1".
  const PString body = CXmlProcessor::Build(
      ParamGroups{ ParamGroup{ userName, IdText(ownMemberId), PString(index), "1" } });
  std::unique_ptr<CMsgBuf> opening = WholeMessage(e_msg_open_channel, body);
  if (opening == nullptr || !candidate->WriteMessage(*opening)) {
    candidate.reset();
    PTRACE(2, (index == KIVSignalChannel ? "Write signal mesage error!"
                                         : "Write video channel message error!"));
    return 12;
  }

  // The video and data channels are kept as soon as the opening is written; only the signal
  // channel waits for an answer.
  if (index != KIVSignalChannel) {
    candidate->SetReadLimit(m_timings.ioLimit);
    candidate->SetWriteLimit(m_timings.ioLimit);
    connection = candidate.release();
    return 0;
  }

  candidate->SetReadLimit(m_timings.ioLimit);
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

  // A nonzero first item accepts the signal channel. Otherwise the second item is the refusal
  // reason: 1 gives 13, 2 gives 15, 3 gives 16, 4 gives 55, and any other gives 2.
  if (groups[0][0].AsInteger() != 0) {
    candidate->SetReadLimit(m_timings.ioLimit);
    candidate->SetWriteLimit(m_timings.ioLimit);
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
    // The conference id is the member id's upper 16 bits and the manager user id its lower 16.
    // Example: 0x00050007 gives conference 5 and user 7.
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
  // In cluster mode only the video channel goes to the cluster server, and only when both its
  // address and port are given; otherwise it uses the conference server's video port.
  if (clusterMode && !clusterAddress.IsEmpty() && clusterPort != 0)
    videoAddress = clusterAddress + ":" + PString(clusterPort);

  // The data channel (index 3) connects to the signal port, the same address as the signal
  // channel.
  const PString addresses[KIVChannelCount] = {
    serverAddress + ":" + PString(signalPort),
    videoAddress,
    serverAddress + ":" + PString(audioPort),
    serverAddress + ":" + PString(signalPort),
  };
  // resumeAll false leaves the receive threads suspended until ResumeReceiveThreads is called.
  return ConnectChannels(addresses, userName, ownMemberId, false);
}

int CConnectionMgr::JoinConferenceById(int conferenceId, const PString& password)
{
  if (m_conferenceConnected)
    return 0;

  ReapRetiredThreads(false);
  ConferenceRecord record;
  CConnectionDirectory* directory = m_directory;
  // A missing directory and an unknown conference id both give 15; a password that differs from
  // the record's gives 14.
  if (directory == nullptr || !directory->FindConference(conferenceId, record))
    return 15;
  if (password != record.conferencePassword)
    return 14;

  // Example: conference 5 and manager user id 7 give 5 << 16 | 7 = 327687.
  const uint32_t ownMemberId =
      static_cast<uint32_t>(conferenceId) << 16 | (m_managerUserId & 0xFFFF);
  PString userName;
  {
    PWaitAndSignal lock(m_infoMutex);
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

int CConnectionMgr::ConnectChannels(const PString (&addresses)[KIVChannelCount],
                                    const PString& userName, uint32_t ownMemberId, bool resumeAll)
{
  CKIVConnection* opened[KIVChannelCount] = {};
  // The channels open in order 0 to 3. If one fails, those already opened are deleted and the
  // slots are left as they were, so a join keeps either all four channels or none.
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

  m_conferenceReconnectAllowed = true;
  StartConferenceThreads(resumeAll);
  ResetVideoStatistics();
  m_conferenceConnected = true;
  m_conferenceReachable = true;
  return 0;
}

void CConnectionMgr::StartConferenceThreads(bool resumeAll)
{
  PWaitAndSignal lock(m_threadMutex);
  for (int channel = 0; channel < KIVChannelCount; ++channel) {
    // The audio channel gets no send thread: outgoing audio is written directly through
    // SendAudioDatagram.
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
  // The leave notice carries this terminal's member id and goes through the signal queue; the
  // sleep that follows gives the signal send thread time to write it.
  const PString body = CXmlProcessor::Build(ParamGroups{ ParamGroup{ IdText(m_ownMemberId) } });
  QueueMCUMessage(KIVSignalChannel, e_msg_leave_conference, 0,
                  static_cast<uint16_t>(body.GetLength()), body.GetPointer());
  PThread::Sleep(kGoodbyeDelay);

  std::vector<CConnectionThread*> threads;
  {
    // As in logout, the thread table is emptied under m_threadMutex before any thread is stopped,
    // so none of these threads is current any more.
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
  // Wakes the signal and video send loops that wait on their queues, which Stop alone would not
  // end.
  m_signalQueue.ready.Signal();  // their send threads may be asleep on them
  m_videoQueue.ready.Signal();
  // Closing every transport first wakes the receive threads blocked in a
  // read, the audio one included (its read has no time-out).
  for (ConnectionSlot& slot : m_channelSlots)
    CloseSlot(slot);
  for (ConnectionSlot& slot : m_channelSlots)
    DeleteConnection(slot);
  StopThreads(threads);

  // Signal and video messages that were never written go back to their free lists, so they cannot
  // reach the server of a later join.
  for (MsgQueue* queue : { &m_signalQueue, &m_videoQueue }) {
    PWaitAndSignal lock(queue->mutex);
    RecycleWaiting(*queue);
  }
  // Cleared last, after every thread is stopped or retired, so that a join starts new threads only
  // once the old ones are out of the table.
  m_conferenceConnected = false;
  ReapRetiredThreads(false);
}
