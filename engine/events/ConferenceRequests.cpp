// Conference requests: the chairman role, speaking rights, chairman
// synchronisation and lecture mode, encoder parameters of members, camera
// commands, invitations, removing members, the shared video layout, muting,
// locking, chat, the data tab, data-operation rights and network-status
// reports, with the flag and id getters the client asks before it offers
// them.
//
// Each request checks the local rules, builds its parameter groups and hands
// them to the conference server's signal queue (an invitation also to the
// manager's queue). The server's answers come back later through the
// handlers. Every operation runs on the caller's thread (in the client, the
// window thread); the flags and ids it shares with the handlers are atomic
// and the kept layout is copied under m_layoutMutex.
//
// Results: 0 when the message was queued (or nothing had to be sent), 18
// when not in a conference, 1 for a local refusal. A message that the queue
// refuses is not reported as sent: the request then answers 18 when the
// conference is gone and 1 otherwise (queue full, body too long).
#include "KIVProtocolImpl.h"

#include <chrono>
#include <cstring>
#include <random>

#include "HandlerHelpers.h"
#include "MemberMgr.h"
#include "MessageCatalogue.h"
#include "WebShare.h"
#include "Whiteboard.h"

using namespace HandlerHelpers;

namespace {

// An application for the chairman role waits up to 500 x 10 ms for the
// server's answer.
const int kChairmanAnswerPolls = 500;
const long kChairmanAnswerPollMs = 10;

// Chairman request numbers are remainders of a division by this.
const uint32_t kChairmanRequestRange = 9000000;

// The chairman grants the speaking right to at most this many members.
const int kMaxSpeakers = 5;

// The window entries of a layout message: 16 of the client, and a
// seventeenth that is always sent empty.
const int kLayoutWindows = VideoLayoutRecord::kEntryCount;

// The sizes against which the own encoder is classed when it is announced:
// the first whose width reaches the encoder's, the last one otherwise.
struct SizeClass
{
  int width;
  int height;
};
const SizeClass kSizeClasses[] = {
  {176, 144}, {352, 288}, {720, 576}, {1280, 720}, {1920, 1080},
};

// The next chairman request number. The generator is seeded once per
// process from the clock and the applying member's id, so that terminals
// started together do not send the same numbers and a stale answer to
// another terminal's application is not taken for this one's.
PMutex g_chairmanNumberMutex;  // guards g_chairmanNumbers and g_chairmanNumbersSeeded
std::mt19937 g_chairmanNumbers;
bool g_chairmanNumbersSeeded = false;

int NextChairmanRequestNumber(uint32_t memberId)
{
  PWaitAndSignal lock(g_chairmanNumberMutex);
  if (!g_chairmanNumbersSeeded) {
    const uint64_t wall = static_cast<uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count());
    const uint64_t tick = static_cast<uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    std::seed_seq seed{static_cast<uint32_t>(wall), static_cast<uint32_t>(wall >> 32),
                       static_cast<uint32_t>(tick), static_cast<uint32_t>(tick >> 32),
                       memberId};
    g_chairmanNumbers.seed(seed);
    g_chairmanNumbersSeeded = true;
  }
  return static_cast<int>(g_chairmanNumbers() % kChairmanRequestRange);
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers shared with the handlers and the device operations

bool CKIVProtocolImpl::AnnounceEncoderParameters()
{
  const int chairmanId = m_chairmanId;
  if (!m_pConnectionMgr->IsConferenceConnected() || chairmanId == -1 || IsChairman())
    return true;
  VideoStreamConfig settings;
  if (!GetEncoderSettings(0, settings))
    return true;

  const SizeClass* sizeClass = &kSizeClasses[sizeof(kSizeClasses) / sizeof(kSizeClasses[0]) - 1];
  for (const SizeClass& candidate : kSizeClasses) {
    if (candidate.width >= settings.width) {
      sizeClass = &candidate;
      break;
    }
  }
  return QueueSignalMessage(e_msg_notify_encoder_parameters, static_cast<uint32_t>(chairmanId),
                            {{Signed(0), Unsigned(sizeClass->width), Unsigned(sizeClass->height),
                              Unsigned(settings.frameRate), Unsigned(settings.bitRate)},
                             {Signed(m_networkAdaptive ? 1 : 0)}});
}

bool CKIVProtocolImpl::SendKeptLayout()
{
  VideoLayoutRecord layout;
  {
    PWaitAndSignal lock(m_layoutMutex);
    layout = m_keptLayout;
  }
  ParamGroups groups;
  groups.push_back({Unsigned(layout.layoutMode)});
  for (int i = 0; i < kLayoutWindows; ++i) {
    // The seventeenth window is never the client's: always sent empty.
    const bool last = i == kLayoutWindows - 1;
    groups.push_back({Unsigned(i), Unsigned(last ? -1 : layout.memberIds[i]),
                      Unsigned(last ? 0 : layout.streams[i])});
  }
  return QueueSignalMessage(e_msg_chairman_sync_action, 0, groups);
}

bool CKIVProtocolImpl::SendDataTab()
{
  if (!QueueSignalMessage(e_msg_set_data_conference_layout, 0, {{Unsigned(m_dataTab.load())}}))
    return false;
  // The members that now switch tabs get the chairman's current page.
  if (CModuleSlot<CWhiteboard>::Use whiteboard(m_pWhiteboard); whiteboard)
    whiteboard->AnnounceCurrentPage();
  if (CModuleSlot<CWebShare>::Use webShare(m_pWebShare); webShare)
    webShare->Resync();
  return true;
}

// ---------------------------------------------------------------------------
// Chairman role

int CKIVProtocolImpl::SetChairmanPassword(const PString& password)
{
  m_pConnectionMgr->SetChairmanPassword(password);
  return e_kiv_ok;
}

int CKIVProtocolImpl::ApplyForChairman(const PString& password)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  if (IsChairman())
    return e_kiv_ok;
  if (m_chairmanId != -1)
    return e_kiv_other_chairman;
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_refused;
  if (password != m_pConnectionMgr->GetJoinedConference().chairmanPassword)
    return e_kiv_wrong_chairman_password;

  const uint32_t ownId = m_pConnectionMgr->GetOwnMemberId();
  // The number first: an answer to an earlier number must not set the mark
  // once it is cleared.
  const int number = NextChairmanRequestNumber(ownId);
  m_chairmanRequestNumber = number;
  m_chairmanAnswered = 0;
  if (!QueueSignalMessage(e_msg_apply_chairman, 0, {{Unsigned(ownId), Unsigned(number)}}))
    return e_kiv_refused;

  // The message processor sets the mark when the answer to this number
  // arrives.
  for (int poll = 0; poll < kChairmanAnswerPolls && !m_chairmanAnswered; ++poll)
    PThread::Sleep(PTimeInterval(kChairmanAnswerPollMs));
  if (!m_chairmanAnswered)
    ReleaseChairman();  // gives back a grant that comes too late
  return IsChairman() ? e_kiv_ok : e_kiv_refused;
}

int CKIVProtocolImpl::ReleaseChairman()
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  // The chairman id changes when the server answers.
  return QueuedResult(*m_pConnectionMgr,
                      QueueSignalMessage(e_msg_release_chairman, 0,
                                         {{Unsigned(m_pConnectionMgr->GetOwnMemberId())}}));
}

bool CKIVProtocolImpl::IsChairman()
{
  return m_pConnectionMgr->IsConferenceConnected() &&
         m_chairmanId == static_cast<int>(m_pConnectionMgr->GetOwnMemberId());
}

int CKIVProtocolImpl::GetChairmanId()
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return -1;
  return m_chairmanId;
}

// ---------------------------------------------------------------------------
// Speaking

int CKIVProtocolImpl::ApplyForSpeaking(int memberId)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  const int ownId = static_cast<int>(m_pConnectionMgr->GetOwnMemberId());
  const int chairmanId = m_chairmanId;
  const bool chairman = chairmanId == ownId;
  if (!chairman && memberId != ownId)
    return e_kiv_refused;
  if (m_pMemberMgr->IsMemberSpeaking(memberId))
    return e_kiv_ok;
  // The limit holds for the chairman's own application too.
  if (chairman && m_pMemberMgr->GetSpeakerCount() >= kMaxSpeakers)
    return e_kiv_too_many_speakers;

  ParamGroup group;
  if (chairmanId != -1)
    group = {Unsigned(memberId), Unsigned(chairman ? 0 : chairmanId), Signed(0)};
  else
    group = {Unsigned(memberId), Signed(0), Signed(1)};
  return QueuedResult(*m_pConnectionMgr, QueueSignalMessage(e_msg_apply_speaking, 0, {group}));
}

int CKIVProtocolImpl::CancelSpeaking(int memberId)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  // The chairman's right cannot be taken.
  if (memberId == m_chairmanId)
    return e_kiv_refused;
  return QueuedResult(*m_pConnectionMgr,
                      QueueSignalMessage(e_msg_cancel_speaking, 0, {{Unsigned(memberId)}}));
}

bool CKIVProtocolImpl::IsSpeaking()
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return false;
  return m_pMemberMgr->IsMemberSpeaking(static_cast<int>(m_pConnectionMgr->GetOwnMemberId()));
}

int CKIVProtocolImpl::TakeSpeakingRequests(std::list<KIVSpeakingRequest>& requests)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  std::list<int> pending;
  {
    PWaitAndSignal lock(m_requestsMutex);
    pending.swap(m_speakingRequests);
  }
  requests.clear();
  for (int memberId : pending) {
    MemberRecord member;
    if (m_pMemberMgr->GetMember(memberId, &member))  // requesters who left are dropped
      requests.push_back(KIVSpeakingRequest(memberId, member.name));
  }
  return e_kiv_ok;
}

namespace {

int RemoveFirstRequest(PMutex& mutex, std::list<int>& requests, int memberId)
{
  PWaitAndSignal lock(mutex);
  for (std::list<int>::iterator it = requests.begin(); it != requests.end(); ++it) {
    if (*it == memberId) {
      requests.erase(it);
      return e_kiv_ok;
    }
  }
  return e_kiv_refused;
}

}  // namespace

int CKIVProtocolImpl::RemoveSpeakingRequest(int memberId)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  return RemoveFirstRequest(m_requestsMutex, m_speakingRequests, memberId);
}

int CKIVProtocolImpl::RemoveDataOperationRightRequest(int memberId)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  return RemoveFirstRequest(m_requestsMutex, m_dataRightRequests, memberId);
}

int CKIVProtocolImpl::MuteAllMembers()
{
  if (!IsChairman())
    return e_kiv_refused;
  const int chairmanId = m_chairmanId;
  int result = e_kiv_ok;
  for (const MemberMap::value_type& entry : m_pMemberMgr->GetMembers()) {
    if (!entry.second.speaking || entry.first == chairmanId)
      continue;  // the chairman keeps its own right
    const int cancelled = CancelSpeaking(entry.first);
    if (cancelled != e_kiv_ok && result == e_kiv_ok)
      result = cancelled;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Chairman synchronisation and lecture mode

int CKIVProtocolImpl::StartChairmanSync()
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  if (!IsChairman() || m_lectureMode)
    return e_kiv_refused;
  if (!QueueSignalMessage(e_msg_start_chairman_sync, 0,
                          {{Unsigned(m_pConnectionMgr->GetOwnMemberId())}}))
    return QueuedResult(*m_pConnectionMgr, false);
  m_chairmanSync = 1;
  const bool layoutSent = SendKeptLayout();
  const bool tabSent = SendDataTab();
  return QueuedResult(*m_pConnectionMgr, layoutSent && tabSent);
}

int CKIVProtocolImpl::StopChairmanSync()
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  if (!IsChairman())
    return e_kiv_refused;
  if (!QueueSignalMessage(e_msg_stop_chairman_sync, 0,
                          {{Unsigned(m_pConnectionMgr->GetOwnMemberId())}}))
    return QueuedResult(*m_pConnectionMgr, false);
  m_chairmanSync = 0;
  return e_kiv_ok;
}

bool CKIVProtocolImpl::IsChairmanSyncOn()
{
  return m_chairmanSync != 0;
}

int CKIVProtocolImpl::StartChairmanSpeechMode()
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  if (!IsChairman() || m_chairmanSync)
    return e_kiv_refused;
  if (!QueueSignalMessage(e_msg_start_chairman_speech_mode, 0,
                          {{Unsigned(m_pConnectionMgr->GetOwnMemberId())}}))
    return QueuedResult(*m_pConnectionMgr, false);
  m_lectureMode = 1;
  return e_kiv_ok;
}

int CKIVProtocolImpl::StopChairmanSpeechMode()
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  if (!IsChairman() || !m_lectureMode)
    return e_kiv_refused;
  if (!QueueSignalMessage(e_msg_stop_chairman_speech_mode, 0,
                          {{Unsigned(m_pConnectionMgr->GetOwnMemberId())}}))
    return QueuedResult(*m_pConnectionMgr, false);
  m_lectureMode = 0;
  return e_kiv_ok;
}

bool CKIVProtocolImpl::IsChairmanSpeechModeOn()
{
  return m_pConnectionMgr->IsConferenceConnected() && m_lectureMode != 0;
}

bool CKIVProtocolImpl::IsLayoutChangeAllowed()
{
  if (m_chairmanSync || m_lectureMode)
    return IsChairman();
  return true;
}

void CKIVProtocolImpl::SetVideoLayout(VideoLayoutRecord layout)
{
  {
    PWaitAndSignal lock(m_layoutMutex);
    m_keptLayout = layout;
  }
  if (m_chairmanSync && IsChairman())
    SendKeptLayout();
}

int CKIVProtocolImpl::SetDataConferenceLayout(int dataTab)
{
  m_dataTab = dataTab;
  if (IsChairman() && m_chairmanSync)
    return QueuedResult(*m_pConnectionMgr, SendDataTab());
  return e_kiv_ok;
}

int CKIVProtocolImpl::GetDataConferenceLayout()
{
  return m_dataTab;
}

// ---------------------------------------------------------------------------
// Encoder parameters

int CKIVProtocolImpl::GetEncoderParameters(int memberId, int stream, int* width, int* height,
                                           int* frameRate, int* kbps, bool* networkAdaptive)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  if (memberId != static_cast<int>(m_pConnectionMgr->GetOwnMemberId())) {
    return m_pMemberMgr->GetMemberEncoderParameters(memberId, stream, width, height, frameRate,
                                                    kbps, networkAdaptive)
               ? e_kiv_ok
               : e_kiv_refused;
  }

  VideoStreamConfig settings;
  if (stream < 0 || stream >= VideoEngineConfig::kStreamCount ||
      !GetEncoderSettings(stream, settings))
    return e_kiv_refused;
  if (width != nullptr)
    *width = settings.width;
  if (height != nullptr)
    *height = settings.height;
  if (frameRate != nullptr)
    *frameRate = settings.frameRate;
  if (kbps != nullptr)
    *kbps = settings.bitRate;
  if (networkAdaptive != nullptr)
    *networkAdaptive = m_networkAdaptive != 0;
  return e_kiv_ok;
}

int CKIVProtocolImpl::SetEncoderParameters(int memberId, int stream, int width, int height,
                                           int frameRate, int kbps, bool networkAdaptive)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  if (stream < 0 || stream >= VideoEngineConfig::kStreamCount)
    return e_kiv_refused;  // a member has streams 0 and 1 only

  if (memberId == static_cast<int>(m_pConnectionMgr->GetOwnMemberId())) {
    m_networkAdaptive = networkAdaptive ? 1 : 0;
    SetEncoderSettings(stream, width, height, frameRate, kbps);
    if (stream == 0)
      return QueuedResult(*m_pConnectionMgr, AnnounceEncoderParameters());
    return e_kiv_ok;
  }

  if (!QueueSignalMessage(e_msg_reconfig_encoder, static_cast<uint32_t>(memberId),
                          {{Signed(stream), Unsigned(width), Unsigned(height),
                            Unsigned(frameRate), Unsigned(kbps)},
                           {Signed(networkAdaptive ? 1 : 0)}}))
    return QueuedResult(*m_pConnectionMgr, false);
  // Only what the member was told is recorded for it.
  m_pMemberMgr->UpdateMemberEncoderParameters(memberId, stream, width, height, frameRate, kbps,
                                              networkAdaptive);
  return e_kiv_ok;
}

// ---------------------------------------------------------------------------
// Members, camera and invitations

int CKIVProtocolImpl::ControlPTZ(int memberId, int command)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  if (memberId == static_cast<int>(m_pConnectionMgr->GetOwnMemberId())) {
    QueueCameraCommand(command, false);
    return e_kiv_ok;
  }
  if (!IsChairman())
    return e_kiv_refused;
  return QueuedResult(*m_pConnectionMgr,
                      QueueSignalMessage(e_msg_ptz_control_command,
                                         static_cast<uint32_t>(memberId),
                                         {{Unsigned(command)}}));
}

int CKIVProtocolImpl::InviteMember(int userId, int conferenceId, const PString& password)
{
  // Through the conference server to a member's terminal and, independently,
  // through the manager to the user's launcher. The caller hears 0 whatever
  // became of either (a refusal by a queue is never reported back); a body
  // too long for one message is not sent at all rather than sent cut.
  if (m_pConnectionMgr->IsConferenceConnected()) {
    const uint32_t invited =
        (static_cast<uint32_t>(conferenceId) << 16) | static_cast<uint32_t>(userId);
    QueueSignalMessage(e_msg_invite_member, m_pConnectionMgr->GetOwnMemberId(),
                       {{Unsigned(invited)}});
  }
  if (m_pConnectionMgr->IsLoggedInToManager()) {
    PString body = CXmlProcessor::Build(
        {{Unsigned(m_pConnectionMgr->GetMGRUserId()), Unsigned(userId), Unsigned(conferenceId),
          password}});
    if (static_cast<size_t>(body.GetLength()) <= CMsgBuf::MaxBodyLength)
      m_pConnectionMgr->QueueMGRMessage(e_msg_mgr_invite_member, static_cast<uint32_t>(userId),
                                        static_cast<uint16_t>(body.GetLength()),
                                        body.GetPointer());
  }
  return e_kiv_ok;
}

int CKIVProtocolImpl::KickMember(int memberId)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  // Only the chairman removes members; the server relays whatever it gets.
  if (!IsChairman())
    return e_kiv_refused;
  if (memberId == static_cast<int>(m_pConnectionMgr->GetOwnMemberId()))
    return e_kiv_refused;
  // Header only: the member to remove travels in the extra parameter.
  return QueuedResult(*m_pConnectionMgr,
                      m_pConnectionMgr->QueueMCUMessage(KIVSignalChannel,
                                                        e_msg_kicked_by_chairman,
                                                        static_cast<uint32_t>(memberId), 0,
                                                        nullptr));
}

int CKIVProtocolImpl::LockConference(bool lock)
{
  if (!IsChairman())
    return e_kiv_refused;
  // The lock flag follows the server's answer.
  return QueuedResult(*m_pConnectionMgr,
                      QueueSignalMessage(e_msg_set_conference_lock, 0,
                                         {{Unsigned(m_pConnectionMgr->GetOwnMemberId()),
                                           Signed(lock ? 1 : 0)}}));
}

bool CKIVProtocolImpl::IsConferenceLocked()
{
  return m_conferenceLocked != 0;
}

int CKIVProtocolImpl::GetNextPollingMember(int* memberId, PString* name)
{
  const int next = m_pMemberMgr->GetNextPollingMember();
  if (memberId != nullptr)
    *memberId = next;
  MemberRecord member;
  if (next == -1 || !m_pMemberMgr->GetMember(next, &member))
    return e_kiv_refused;
  if (name != nullptr)
    *name = member.name;
  return e_kiv_ok;
}

#pragma push_macro("GetUserName")
#undef GetUserName
PString CKIVProtocolImpl::GetUserName()
{
  return m_pConnectionMgr->GetUserName();
}
#pragma pop_macro("GetUserName")

int CKIVProtocolImpl::GetMGRUserId()
{
  if (!m_pConnectionMgr->IsLoggedInToManager())
    return -1;
  return static_cast<int>(m_pConnectionMgr->GetMGRUserId());
}

int CKIVProtocolImpl::GetLocalMemberId()
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return -1;
  return static_cast<int>(m_pConnectionMgr->GetOwnMemberId());
}

int CKIVProtocolImpl::GetMGROnlineMemberList(std::list<OnlineUserRecord>& users)
{
  PWaitAndSignal lock(m_onlineUsersMutex);
  users = m_onlineUsers;
  return e_kiv_ok;
}

// ---------------------------------------------------------------------------
// Chat, data rights and reports

int CKIVProtocolImpl::SendChatMessage(int recipient, const PString& text, ChatFormat format)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  // The face name is read only within its field, whatever the caller left
  // in it.
  const size_t faceField = ChatFormat::kFaceNameSize - 1;
  const char* faceEnd = static_cast<const char*>(std::memchr(format.szFaceName, 0, faceField));
  const size_t faceLength =
      faceEnd != nullptr ? static_cast<size_t>(faceEnd - format.szFaceName) : faceField;
  const PString faceName(format.szFaceName, static_cast<PINDEX>(faceLength));
  return QueuedResult(
      *m_pConnectionMgr,
      QueueSignalMessage(e_msg_chat_message, static_cast<uint32_t>(recipient),
                         {{text, Unsigned(format.cbSize), Unsigned(format.dwMask),
                           Unsigned(format.dwEffects), Signed(format.yHeight),
                           Signed(format.yOffset), Unsigned(format.crTextColor),
                           Signed(format.bCharSet), Signed(format.bPitchAndFamily),
                           faceName}}));
}

bool CKIVProtocolImpl::HasDataOperationRight()
{
  return m_pMemberMgr->HasMemberDataRight(GetLocalMemberId());
}

int CKIVProtocolImpl::ApplyDataOperationRight(int memberId)
{
  // The own id applies for the right; another id is the chairman granting it.
  return QueuedResult(*m_pConnectionMgr,
                      QueueSignalMessage(e_msg_apply_data_operation_right, 0,
                                         {{Unsigned(memberId)}}));
}

int CKIVProtocolImpl::CancelDataOperationRight(int memberId)
{
  if (IsChairman() && memberId == static_cast<int>(m_pConnectionMgr->GetOwnMemberId()))
    return e_kiv_refused;
  return QueuedResult(*m_pConnectionMgr,
                      QueueSignalMessage(e_msg_cancel_data_operation_right, 0,
                                         {{Unsigned(memberId)}}));
}

int CKIVProtocolImpl::CancelAllDataOperationRights()
{
  if (!IsChairman())
    return e_kiv_refused;
  const int ownId = static_cast<int>(m_pConnectionMgr->GetOwnMemberId());
  bool refused = false;
  // Whether or not each member holds the right.
  for (const MemberMap::value_type& entry : m_pMemberMgr->GetMembers()) {
    if (entry.first == ownId)
      continue;
    if (!QueueSignalMessage(e_msg_cancel_data_operation_right, 0, {{Unsigned(entry.first)}}))
      refused = true;
  }
  return QueuedResult(*m_pConnectionMgr, !refused);
}

int CKIVProtocolImpl::SetNetworkStatusReport(bool on)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  // Header only.
  return QueuedResult(*m_pConnectionMgr,
                      m_pConnectionMgr->QueueMCUMessage(
                          KIVSignalChannel,
                          on ? e_msg_start_network_status_report : e_msg_stop_network_status_report,
                          0, 0, nullptr));
}
