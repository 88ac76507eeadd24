#include "KIVProtocolImpl.h"

#include <algorithm>

#include "ConferenceTable.h"
#include "MCUCallback.h"
#include "MGRCallback.h"
#include "MemberMgr.h"
#include "MessageCatalogue.h"
#include "AppShare.h"
#include "FFplay.h"
#include "Vote.h"
#include "WebShare.h"
#include "Whiteboard.h"

namespace {

// Both engine threads carry this name in traces.
const char* const kEngineThreadName = "CMCUMsgReceiveThread";

// The first id of the conference server's messages; the manager's are below.
const uint32_t kFirstConferenceMessageId = e_msg_open_channel;

// How long a stopping thread is waited for before it is given up.
const long kThreadStopWaitMs = 5000;

// How long the message processor rests when there is nothing to do.
const long kIdlePollMs = 5;

PString Unsigned(uint32_t value)
{
  return PString(static_cast<unsigned long>(value));
}

}  // namespace

// ---------------------------------------------------------------------------
// Engine threads

CEngineThread::CEngineThread(const PString& name)
  : PThread(StackSize, NoAutoDeleteThread, NormalPriority, name),
    m_running(true)
{
}

CEngineThread::~CEngineThread()
{
}

CMessageProcessor::CMessageProcessor(CKIVProtocolImpl* engine)
  : CEngineThread(kEngineThreadName),
    m_engine(engine)
{
}

CMessageProcessor::~CMessageProcessor()
{
}

void CMessageProcessor::Main()
{
  while (IsRunning()) {
    if (m_engine != nullptr && m_engine->DispatchReceivedMessage())
      continue;
    PThread::Sleep(PTimeInterval(kIdlePollMs));
  }
}

// ---------------------------------------------------------------------------
// Construction and destruction

CKIVProtocolImpl::CKIVProtocolImpl(PConfig* config)
  : CKIVProtocolImpl(config, ConnectionTimings(), kDefaultBlockingWindowSeconds)
{
}

CKIVProtocolImpl::CKIVProtocolImpl(PConfig* config, const ConnectionTimings& timings,
                                   int64_t blockingWindowSeconds)
  : m_pConnectionMgr(new CConnectionMgr(timings)),
    m_pConferenceTable(new CConferenceTable),
    m_pMemberMgr(new CMemberMgr),
    m_pVideoMgr(nullptr),
    m_pAudioMgr(nullptr),
    m_pMessageProcessor(nullptr),
    m_pPTZControl(nullptr),
    m_chairmanId(-1),
    m_chairmanRequestNumber(0),
    m_chairmanAnswered(0),
    m_chairmanSync(0),
    m_lectureMode(0),
    m_lecturerId(-1),
    m_networkAdaptive(0),
    m_sessionState(0),
    m_reservedFlag(0),
    m_conferenceLocked(0),
    m_dataTab(0),
    m_recording(0),
    m_videoPolling(0),
    m_pConfig(config),
    m_blockingCount(0),
    m_blockingWindowSeconds(blockingWindowSeconds),
    m_pMGRCallback(nullptr),
    m_pMCUCallback(nullptr),
    m_pRecorder(nullptr),
    m_pDeviceState(nullptr),
    m_pFileTransfer(nullptr)
{
  m_pConnectionMgr->SetMessageSink(this);
  m_pConnectionMgr->SetDirectory(this);
  CreateDeviceState();
  CreateFileTransfer();
  CreateVideoManager();
  CreateAudioManager();
}

CKIVProtocolImpl::~CKIVProtocolImpl()
{
  // Close both sessions the way a caller would, so that the servers are
  // told, then make sure no thread of ours still runs before anything it
  // uses goes away.
  LeaveConference();
  LogoutFromManager();
  {
    PWaitAndSignal lock(m_sessionMutex);
    CEngineThread* processor = m_pMessageProcessor;
    m_pMessageProcessor = nullptr;
    StopEngineThread(processor);
    DestroyCameraControl();
    ReapRetiredThreads(true);
  }

  // The recorder lets go of the voice engine before audio goes, and audio
  // before the connection manager: the voice engine's thread sends through
  // it until audio stops.
  DestroyDeviceState();
  DestroyAudioManager();

  // The connection manager waits for its own threads, which may still be
  // handing a message to us.
  m_pConnectionMgr.reset();
  DestroyFileTransfer();  // its sender ran on the data channel's send thread

  DestroyVideoManager();
  m_pMemberMgr.reset();
  m_pConferenceTable.reset();
  ClearReceivedQueue(true, true);
}

// ---------------------------------------------------------------------------
// Threads

void CKIVProtocolImpl::StopEngineThread(CEngineThread* thread)
{
  if (thread == nullptr)
    return;
  thread->Stop();
  // A thread cannot wait for itself (a leave started from a callback), and
  // one that is still inside a callback after the wait must not be deleted
  // under its feet: both are kept until they have ended.
  if (PThread::Current() == thread ||
      !thread->WaitForTermination(PTimeInterval(kThreadStopWaitMs))) {
    m_retiredThreads.push_back(thread);
    return;
  }
  delete thread;
}

void CKIVProtocolImpl::ReapRetiredThreads(bool waitForAll)
{
  std::list<CEngineThread*>::iterator it = m_retiredThreads.begin();
  while (it != m_retiredThreads.end()) {
    CEngineThread* thread = *it;
    if (PThread::Current() == thread) {
      ++it;  // the engine is being destroyed from this very thread
      continue;
    }
    if (waitForAll)
      thread->WaitForTermination();
    if (thread->IsTerminated()) {
      delete thread;
      it = m_retiredThreads.erase(it);
    }
    else
      ++it;
  }
}

void CKIVProtocolImpl::StartMessageProcessor()
{
  ReapRetiredThreads(false);
  if (m_pMessageProcessor != nullptr)
    return;
  CMessageProcessor* processor = new CMessageProcessor(this);
  m_pMessageProcessor = processor;
  processor->Resume();
}

// ---------------------------------------------------------------------------
// Sessions

int CKIVProtocolImpl::LoginToManager(const PString& account, const PString& password,
                                     const PString& serverAddress)
{
  PWaitAndSignal lock(m_sessionMutex);
  int result = m_pConnectionMgr->LoginToManager(account, password, serverAddress);
  if (result == 0)
    StartMessageProcessor();
  return result;
}

int CKIVProtocolImpl::JoinConference(const PString& serverAddress, int signalPort, int videoPort,
                                     int videoPort2, int audioPort, int memberId,
                                     const PString& userName, bool clusterMode,
                                     const PString& clusterAddress, int clusterPort)
{
  PWaitAndSignal lock(m_sessionMutex);
  const bool wasOpen = OpenConference();
  int result = m_pConnectionMgr->JoinConference(serverAddress, signalPort, videoPort, videoPort2,
                                                audioPort, static_cast<uint32_t>(memberId),
                                                userName, clusterMode, clusterAddress,
                                                clusterPort);
  if (result != 0) {
    m_conferenceOpen = wasOpen;
    return result;
  }
  StartMessageProcessor();
  CreateCameraControl();
  m_sessionState = 1;
  m_adaptationTime = PTime();
  return 0;
}

int CKIVProtocolImpl::JoinConferenceById(int conferenceId, const PString& password)
{
  PWaitAndSignal lock(m_sessionMutex);
  const bool wasOpen = OpenConference();
  const int result = m_pConnectionMgr->JoinConferenceById(conferenceId, password);
  if (result != 0)
    m_conferenceOpen = wasOpen;
  return result;
}

bool CKIVProtocolImpl::OpenConference()
{
  // Open before the channels are: their first messages may be handled
  // before the connection manager says it has joined. Whatever a message
  // of an earlier conference still being handled would change is dropped
  // from here on.
  const bool wasOpen = m_conferenceOpen;
  if (!wasOpen) {
    ++m_conferenceSerial;
    m_conferenceOpen = true;
  }
  return wasOpen;
}

void CKIVProtocolImpl::LogoutFromManager()
{
  PWaitAndSignal lock(m_sessionMutex);
  if (!m_pConnectionMgr->IsLoggedInToManager())
    return;
  m_pConnectionMgr->LogoutFromManager();
  // A terminal still in a conference keeps its processor: the conference's
  // messages and the watch over its server still need it.
  if (!m_pConnectionMgr->IsConferenceConnected()) {
    CEngineThread* processor = m_pMessageProcessor;
    m_pMessageProcessor = nullptr;
    StopEngineThread(processor);
  }
  ClearReceivedQueue(true, false);
}

void CKIVProtocolImpl::LeaveConference()
{
  PWaitAndSignal lock(m_sessionMutex);
  if (!m_pConnectionMgr->IsConferenceConnected())
    return;
  LeaveConferenceLocked();
}

void CKIVProtocolImpl::LeaveConferenceLocked()
{
  // Without a chairman the conference is no longer held locked here either.
  m_chairmanId = -1;
  m_chairmanSync = 0;
  m_lectureMode = 0;
  m_conferenceLocked = 0;
  m_reservedFlag = 0;
  StopSendingFiles();
  m_pConnectionMgr->LeaveConference();
  CloseAllVideoStreams();
  // The channels' threads have stopped: no file of this conference reaches
  // the next one (one queued while leaving neither), and a file half
  // received is dropped.
  ResetFileTransfer();
  m_pMemberMgr->Clear();
  // Final for what is in flight: a message still being handled no longer
  // gives rights, applies a list or keeps a request of this conference.
  ForgetEarlyDataRights();
  {
    PWaitAndSignal requestsLock(m_requestsMutex);
    m_speakingRequests.clear();
    m_dataRightRequests.clear();
  }
  if (!m_pConnectionMgr->IsLoggedInToManager()) {
    CEngineThread* processor = m_pMessageProcessor;
    m_pMessageProcessor = nullptr;
    StopEngineThread(processor);
  }
  if (CModuleSlot<CFFplay>::Use player(m_pFFPlayer); player)
    player->OnLeaveConference();
  DestroyCameraControl();
  ClearReceivedQueue(false, true);
}

void CKIVProtocolImpl::ClearReceivedQueue(bool managerMessages, bool conferenceMessages)
{
  PWaitAndSignal lock(m_receivedMutex);
  m_receivedQueue.RemoveIf([=](const CMsgBuf& msg) {
    bool fromManager = msg.msgId < kFirstConferenceMessageId;
    return fromManager ? managerMessages : conferenceMessages;
  });
}

size_t CKIVProtocolImpl::GetReceivedQueueLength() const
{
  PWaitAndSignal lock(m_receivedMutex);
  return m_receivedQueue.Size();
}

bool CKIVProtocolImpl::IsLoggedInToManager()
{
  return m_pConnectionMgr->IsLoggedInToManager();
}

bool CKIVProtocolImpl::IsInConference()
{
  return m_pConnectionMgr->IsConferenceConnected();
}

void CKIVProtocolImpl::SetMGRCallback(CMGRCallback* callback)
{
  m_pMGRCallback = callback;
}

void CKIVProtocolImpl::SetMCUCallback(CMCUCallback* callback)
{
  // The sink first: the first message read may already be reported.
  m_pMCUCallback = callback;
  m_pConnectionMgr->ResumeReceiveThreads();
}

// ---------------------------------------------------------------------------
// Member videos, lists and records

bool CKIVProtocolImpl::QueueSignalMessage(uint32_t msgId, uint32_t extraParam,
                                          const ParamGroups& groups)
{
  PString body = CXmlProcessor::Build(groups);
  if (static_cast<size_t>(body.GetLength()) > CMsgBuf::MaxBodyLength)
    return false;
  return m_pConnectionMgr->QueueMCUMessage(0, msgId, extraParam,
                                           static_cast<uint16_t>(body.GetLength()),
                                           body.GetPointer());
}

int CKIVProtocolImpl::OpenMemberVideo(int memberId, int stream, KIVWindowHandle window,
                                      bool force)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  if ((m_chairmanSync || m_lectureMode) && !IsChairman() && !force)
    return e_kiv_refused;
  if (!OpenVideoStream(memberId, stream, window))
    return e_kiv_refused;
  uint32_t ownId = m_pConnectionMgr->GetOwnMemberId();
  if (!QueueSignalMessage(e_msg_open_video, 0,
                          {{Unsigned(ownId), Unsigned(static_cast<uint32_t>(memberId)),
                            Unsigned(static_cast<uint32_t>(stream))}})) {
    // The server was not asked: the stream goes again and the mark stays.
    CloseVideoStream(memberId, stream);
    return m_pConnectionMgr->IsConferenceConnected() ? e_kiv_refused : e_kiv_not_in_conference;
  }
  m_pMemberMgr->SetMemberVideoOpened(memberId, stream, true);
  return e_kiv_ok;
}

int CKIVProtocolImpl::CloseMemberVideo(int memberId, int stream, bool force)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  if ((m_chairmanSync || m_lectureMode) && !IsChairman() && !force)
    return e_kiv_refused;
  // A stream that is not open here was never asked for (or is closed
  // already): the server is not told about it.
  if (!HasVideoStream(memberId, stream))
    return e_kiv_refused;
  // The server is asked before the stream goes: when it cannot be, the video
  // stays as it is.
  uint32_t ownId = m_pConnectionMgr->GetOwnMemberId();
  if (!QueueSignalMessage(e_msg_close_video, 0,
                          {{Unsigned(ownId), Unsigned(static_cast<uint32_t>(memberId)),
                            Unsigned(static_cast<uint32_t>(stream))}}))
    return m_pConnectionMgr->IsConferenceConnected() ? e_kiv_refused : e_kiv_not_in_conference;
  CloseVideoStream(memberId, stream);
  m_pMemberMgr->SetMemberVideoOpened(memberId, stream, false);
  return e_kiv_ok;
}

bool CKIVProtocolImpl::IsMemberVideoOpened(int memberId, int stream)
{
  MemberRecord member;
  if (!m_pMemberMgr->GetMember(memberId, &member))
    return false;
  return (stream == 0 ? member.stream0Opened : member.stream1Opened) != 0;
}

int CKIVProtocolImpl::GetConferenceList(std::list<ConferenceRecord>& conferences)
{
  if (m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_already_in_conference;
  if (!m_pConnectionMgr->IsLoggedInToManager())
    return e_kiv_not_logged_in;
  ConferenceMap table = m_pConferenceTable->CopyAll();
  conferences.clear();
  for (const ConferenceMap::value_type& entry : table)
    conferences.push_back(entry.second);
  return e_kiv_ok;
}

int CKIVProtocolImpl::GetMemberList(std::list<MemberRecord>& members)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  MemberMap table = m_pMemberMgr->GetMembers();
  int chairmanId = m_chairmanId;
  members.clear();
  for (const MemberMap::value_type& entry : table) {
    members.push_back(entry.second);
    members.back().chairman = entry.second.memberId == chairmanId;
  }
  return e_kiv_ok;
}

int CKIVProtocolImpl::GetMemberInfo(MemberRecord* info, int memberId)
{
  if (info == nullptr)
    return e_kiv_refused;
  return m_pMemberMgr->GetMember(memberId, info) ? e_kiv_ok : e_kiv_refused;
}

int CKIVProtocolImpl::GetMemberCount()
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return 0;
  return m_pMemberMgr->GetMemberCount();
}

int CKIVProtocolImpl::GetConferenceInfo(ConferenceRecord* info)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  if (info == nullptr)
    return e_kiv_refused;
  *info = m_pConnectionMgr->GetJoinedConference();
  int chairmanId = m_chairmanId;
  info->sessionState = m_sessionState;
  if (chairmanId == -1)
    info->conferenceMode = 0;
  else if (m_chairmanSync)
    info->conferenceMode = 2;
  else if (m_lectureMode)
    info->conferenceMode = 3;
  else
    info->conferenceMode = 1;
  info->ownMemberId = static_cast<int32_t>(m_pConnectionMgr->GetOwnMemberId());
  info->chairmanId = chairmanId;
  info->syncFlag = m_chairmanSync ? 1 : 0;
  info->secondFlag = 0;
  return e_kiv_ok;
}

int CKIVProtocolImpl::GetSessionState()
{
  return m_sessionState;
}

int CKIVProtocolImpl::SetReservedFlag(bool flag)
{
  m_reservedFlag = flag ? 1 : 0;
  return e_kiv_ok;
}

bool CKIVProtocolImpl::IsMCUConnected(int /*unused*/)
{
  return m_pConnectionMgr->IsConferenceConnected();
}

bool CKIVProtocolImpl::IsMCUReachable(int /*unused*/)
{
  return m_pConnectionMgr->IsConferenceConnected();
}

int CKIVProtocolImpl::ReservedRequest(int /*unused*/)
{
  return e_kiv_ok;
}

bool CKIVProtocolImpl::IsReservedFeatureOn()
{
  return false;
}

bool CKIVProtocolImpl::FindConference(int conferenceId, ConferenceRecord& record)
{
  return m_pConferenceTable->Find(conferenceId, &record);
}
