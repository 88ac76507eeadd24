// Conference event handlers: the member list, the chairman role, speaking
// rights, chairman synchronisation and lecture mode, video upload requests,
// encoder settings, chat and notices, the lock state, remote camera commands
// and the end of the meeting, turned into engine state and CMCUCallback
// events. Run by the dispatcher on the message processor's thread, one
// message at a time, after it has written the message's processing line.
//
// A handler parses the body into parameter groups. An empty or unparsable
// body is logged with the handler's "invalid xml format" line, a missing
// group or item with its "invalid parameters" line, and the message is
// dropped. State changes are made whether or not a conference sink is set;
// callbacks only when one is.
//
// The server relays some messages to every member although they are meant
// for one (a camera command, an encoder change, a private chat line name
// their target in the envelope's extra parameter): those act only on the
// member they name.
#include "KIVProtocolImpl.h"

#include <algorithm>
#include <cstring>

#include "AppShare.h"
#include "HandlerHelpers.h"
#include "MCUCallback.h"
#include "MemberMgr.h"
#include "RightsList.h"
#include "Vote.h"

using namespace HandlerHelpers;

namespace {

// What this system offers for a local encoder, and so all that a chairman's
// change may ask: the picture sizes from 176 x 144 to 1920 x 1080, 1 to 30
// frames per second and 64 to 8192 kbit/s, for the camera (0) or the second
// stream (1).
const int kMinEncoderWidth = 176;
const int kMaxEncoderWidth = 1920;
const int kMinEncoderHeight = 144;
const int kMaxEncoderHeight = 1080;
const int kMinEncoderFrameRate = 1;
const int kMaxEncoderFrameRate = 30;
const int kMinEncoderKbps = 64;
const int kMaxEncoderKbps = 8192;

// A layout whose windows show nobody: mode 0, no captions, every member id
// and stream -1.
VideoLayoutRecord EmptyLayout()
{
  VideoLayoutRecord layout;
  layout.layoutMode = 0;
  layout.reserved = 0;
  for (int k = 0; k < VideoLayoutRecord::kEntryCount; ++k) {
    layout.memberIds[k] = -1;
    layout.streams[k] = -1;
  }
  return layout;
}

// "会议即将在" and "分钟后结束" in code page 936, as the engine's notices are.
const char* const kComingToEndBefore = "\xbb\xe1\xd2\xe9\xbc\xb4\xbd\xab\xd4\xda";
const char* const kComingToEndAfter = "\xb7\xd6\xd6\xd3\xba\xf3\xbd\xe1\xca\xf8";

const char* const kNetworkAdaptiveKey = "video_network_adaptive";

// Requests of members the table does not hold yet are kept up to this many
// pending requests, so that ids nobody will ever list cannot fill memory.
const size_t kMaxPendingRightRequests = 4096;

bool ByMemberId(const MemberRecord& a, const MemberRecord& b)
{
  return a.memberId < b.memberId;
}

}  // namespace

// ---------------------------------------------------------------------------
// The member list

void CKIVProtocolImpl::HandleUpdateMemberListMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (msg.GetBodyLength() == 0 || !CXmlProcessor::Parse(msg.GetBody(), groups)) {
    PTRACE(2, "HandleUpdateMemberListMessage() errors occured, invalid parameters!");
    return;
  }
  if (groups.empty()) {
    PTRACE(2, "HandleUpdateMemberListMessage(), -> invalid parameters! ");
    return;
  }

  MemberList complete;
  switch (m_memberListAccumulator.AddMessage(groups, complete)) {
    case CMemberListAccumulator::Incomplete:
      return;
    case CMemberListAccumulator::PageOutOfSequence:
      PTRACE(2, "HandleUpdateMemberListMessage(), -> page " << groups[0][1] << " of "
                << groups[0][0] << " out of sequence, member list discarded!");
      return;
    case CMemberListAccumulator::TooManyMembers:
      PTRACE(2, "HandleUpdateMemberListMessage(), -> more than "
                << CMemberListAccumulator::kMaxMembers << " members, member list discarded!");
      return;
    case CMemberListAccumulator::Complete:
      break;
  }

  m_pMemberMgr->UpdateMemberList(complete);
  MemberList joined = m_pMemberMgr->TakeJoinedMembers();
  MemberList left = m_pMemberMgr->TakeLeftMembers();
  joined.sort(ByMemberId);
  left.sort(ByMemberId);

  // A request of a member who has gone can no longer be granted.
  if (!left.empty()) {
    PWaitAndSignal lock(m_requestsMutex);
    for (const MemberRecord& member : left) {
      m_speakingRequests.remove(member.memberId);
      m_dataRightRequests.remove(member.memberId);
    }
  }

  CMCUCallback* sink = m_pMCUCallback;
  if (sink != nullptr) {
    for (const MemberRecord& member : joined)
      sink->OnMemberJoined(member.memberId, member.name, member.memberListValue);
  }
  for (const MemberRecord& member : left) {
    if (sink != nullptr)
      sink->OnMemberLeft(member.memberId, member.name);
    if (CModuleSlot<CAppShare>::Use appShare(m_pAppShare); appShare)
      appShare->OnMemberLeft(member.memberId);
    FileSenderLeft(static_cast<uint32_t>(member.memberId));
  }
  ReportArrivedRequests(joined);
  ApplyEarlyDataRights(joined);

  // Bring newcomers into the mode the chairman runs.
  if (!joined.empty() && HoldsChair(*m_pConnectionMgr, m_chairmanId)) {
    if (m_chairmanSync)
      StartChairmanSync();
    if (m_lectureMode)
      StartChairmanSpeechMode();
  }
}

// ---------------------------------------------------------------------------
// Video upload

void CKIVProtocolImpl::HandleVideoUploadRequestMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 1, "HandleVideoUploadRequestMessage(), -> invalid xml format! ",
                  "HandleVideoUploadRequestMessage(), -> invalid parameters! ", groups))
    return;
  EnableStreamUpload(ItemNumber(groups[0][0]), true);
}

void CKIVProtocolImpl::HandleVideoStopUploadMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 1, "HandleVideoStopUploadMessage(), -> invalid xml format! ",
                  "HandleVideoStopUploadMessage(), -> invalid parameters! ", groups))
    return;
  EnableStreamUpload(ItemNumber(groups[0][0]), false);
}

// ---------------------------------------------------------------------------
// The chairman

void CKIVProtocolImpl::HandleApplyForChairmanResponseMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 4, "HandleApplyForChairmanResponseMessage(), -> invalid xml format! ",
                  "HandleApplyForChairmanResponseMessage(), -> invalid parameters! ", groups))
    return;
  const int result = ItemNumber(groups[0][0]);
  const int requestNumber = ItemNumber(groups[0][1]);
  if (requestNumber != m_chairmanRequestNumber)
    return;  // the answer to another application

  if (result == 1) {
    const int ownId = OwnMemberId(*m_pConnectionMgr);
    m_chairmanId = ownId;
    if (CModuleSlot<CVote>::Use vote(m_pVote); vote)
      vote->SetChairman(true);
    if (CMCUCallback* sink = m_pMCUCallback)
      sink->OnChairmanChanged(ownId);
  }
  // Last: the waiting application reads the chairman id once it sees this.
  m_chairmanAnswered = 1;
}

void CKIVProtocolImpl::HandleChairmanSettingMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 1, "HandleChairmanSettingMessage(), -> invalid xml format! ",
                  "HandleChairmanSettingMessage(), -> invalid parameters! ", groups))
    return;
  const int chairmanId = ItemNumber(groups[0][0]);
  const bool heldChair = HoldsChair(*m_pConnectionMgr, m_chairmanId);
  m_chairmanId = chairmanId;
  CMCUCallback* sink = m_pMCUCallback;

  if (chairmanId == -1) {
    // Without a chairman there is nobody to synchronise, lecture or lock.
    m_chairmanSync = 0;
    m_lectureMode = 0;
    m_conferenceLocked = 0;
    if (sink != nullptr)
      sink->OnConferenceModeChanged(true);
    if (CModuleSlot<CVote>::Use vote(m_pVote); vote)
      vote->SetChairman(false);
  }
  else if (HoldsChair(*m_pConnectionMgr, chairmanId)) {
    if (CModuleSlot<CVote>::Use vote(m_pVote); vote)
      vote->SetChairman(true);
  }
  else {
    // The chair went to another member: the voting module must not go on
    // offering this terminal the chairman's functions.
    if (heldChair) {
      if (CModuleSlot<CVote>::Use vote(m_pVote); vote)
        vote->SetChairman(false);
    }
    AnnounceEncoderParameters();
  }

  if (sink != nullptr)
    sink->OnChairmanChanged(chairmanId);
  PTRACE(2, "HandleChairmanSettingMessage() -> current chairman id = " << chairmanId);
}

// ---------------------------------------------------------------------------
// Speaking rights

void CKIVProtocolImpl::HandleVoiceMemberListUpdateMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 1, "HandleVoiceMemberListUpdateMessage(), -> invalid xml format!",
                  "HandleVoiceMemberListUpdateMessage(), -> invalid parameters!", groups))
    return;
  const CRightsList speakers(groups[0][0]);
  const MemberMap members = m_pMemberMgr->GetMembers();
  for (const MemberMap::value_type& entry : members) {
    const bool speaking = speakers.Holds(entry.first);
    if (speaking == (entry.second.speaking != 0))
      continue;
    m_pMemberMgr->SetMemberSpeaking(entry.first, speaking);
    if (CMCUCallback* sink = m_pMCUCallback)
      sink->OnSpeakingRightChanged(entry.first, speaking);
  }
}

void CKIVProtocolImpl::HandleVoiceRequest(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 3, "HandleVoiceRequest(), -> invalid xml format!",
                  "HandleVoiceRequest(), -> invalid parameters!", groups))
    return;
  int memberId = 0;
  MemberRecord member;
  if (!KeepRightRequest(groups, m_speakingRequests, memberId, member))
    return;
  if (CMCUCallback* sink = m_pMCUCallback)
    sink->OnApplyForSpeaking(member.name, memberId);
}

bool CKIVProtocolImpl::KeepRightRequest(const ParamGroups& groups, std::list<int>& requests, int& memberId,
                                        MemberRecord& member)
{
  if (!HoldsChair(*m_pConnectionMgr, m_chairmanId))
    return false;  // only the chairman grants a right
  memberId = ItemNumber(groups[0][0]);
  // A request relayed before the member list that brings its member is kept
  // all the same: the chairman is told of it when the member comes
  // (ReportArrivedRequests), and its list of requests shows it from then on.
  const bool known = m_pMemberMgr->GetMember(memberId, &member);
  PWaitAndSignal lock(m_requestsMutex);
  if (!HandlingCurrentConference())
    return false;  // left meanwhile
  if (std::find(requests.begin(), requests.end(), memberId) != requests.end())
    return false;
  if (!known && requests.size() >= kMaxPendingRightRequests) {
    PTRACE(2, "KeepRightRequest() -> too many pending requests, member " << memberId << " dropped");
    return false;
  }
  requests.push_back(memberId);
  return known;
}

// Member-list handler: the requests kept while their members were not yet
// listed reach the chairman once the members are, speaking requests first.
void CKIVProtocolImpl::ReportArrivedRequests(const std::list<MemberRecord>& joined)
{
  if (!HoldsChair(*m_pConnectionMgr, m_chairmanId))
    return;
  std::list<const MemberRecord*> speaking, dataRight;
  {
    PWaitAndSignal lock(m_requestsMutex);
    if (!HandlingCurrentConference())
      return;
    for (const MemberRecord& member : joined) {
      const int id = member.memberId;
      if (std::find(m_speakingRequests.begin(), m_speakingRequests.end(), id) != m_speakingRequests.end())
        speaking.push_back(&member);
      if (std::find(m_dataRightRequests.begin(), m_dataRightRequests.end(), id) != m_dataRightRequests.end())
        dataRight.push_back(&member);
    }
  }
  for (const MemberRecord* member : speaking) {
    if (!HandlingCurrentConference())
      return;  // a callback left the conference
    if (CMCUCallback* sink = m_pMCUCallback)
      sink->OnApplyForSpeaking(member->name, member->memberId);
  }
  for (const MemberRecord* member : dataRight) {
    if (!HandlingCurrentConference())
      return;
    if (CMCUCallback* sink = m_pMCUCallback)
      sink->OnApplyDataOperationRight(member->name, member->memberId);
  }
}

// ---------------------------------------------------------------------------
// Chairman synchronisation and lecture mode

void CKIVProtocolImpl::HandleStartChairmanSyncMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 1, "HandleStartChairmanSyncMessage(), -> invalid xml format! ",
                  "HandleStartChairmanSyncMessage(), -> invalid parameters! ", groups))
    return;
  m_chairmanSync = 1;
  if (CMCUCallback* sink = m_pMCUCallback)
    sink->OnConferenceModeChanged(false);
}

void CKIVProtocolImpl::HandleStopChairmanSyncMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 1, "HandleStopChairmanSyncMessage(), -> invalid xml format! ",
                  "HandleStopChairmanSyncMessage(), -> invalid parameters! ", groups))
    return;
  m_chairmanSync = 0;
  if (CMCUCallback* sink = m_pMCUCallback)
    sink->OnConferenceModeChanged(true);
}

void CKIVProtocolImpl::HandleChairmanSyncActionMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 1, "HandleChairmanSyncActionMessage(), -> invalid xml format! ",
                  "HandleChairmanSyncActionMessage(), -> invalid parameters! ", groups))
    return;
  if (!m_chairmanSync)
    return;
  if (HoldsChair(*m_pConnectionMgr, m_chairmanId)) {
    PTRACE(2, "HandleChairmanSyncActionMessage() error occured, sync right already owned!");
    return;
  }

  // Group k + 1 is window k: window index, member id, stream. The client
  // shows 16 windows; the seventeenth entry is nobody.
  VideoLayoutRecord layout = EmptyLayout();
  layout.layoutMode = ItemNumber(groups[0][0]);
  const size_t kWindowItems = 3;
  for (int k = 0; k < VideoLayoutRecord::kEntryCount - 1; ++k) {
    const size_t g = static_cast<size_t>(k) + 1;
    if (g >= groups.size() || groups[g].size() != kWindowItems) {
      PTRACE(2, "HandleChairmanSyncActionMessage(), -> invalid parameters [2]! ");
      return;
    }
    layout.memberIds[k] = ItemNumber(groups[g][1]);
    layout.streams[k] = ItemNumber(groups[g][2]);
  }
  if (CMCUCallback* sink = m_pMCUCallback)
    sink->OnVideoLayoutSync(layout);
}

void CKIVProtocolImpl::HandleStartChairmanSpeechModeMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 1, "HandleStartChairmanSpeechModeMessage(), -> invalid xml format",
                  "HandleStartChairmanSpeechModeMessage(), -> invalid parameters! ", groups))
    return;
  // Everybody watches the chairman's camera in one window. A terminal whose
  // server never names the chairman, or that joined after it was named,
  // does not know it: the member who started the lecture is then the one
  // to watch.
  const int starterId = ItemNumber(groups[0][0]);
  const int chairmanId = m_chairmanId;
  const int shownId = chairmanId != -1 ? chairmanId : m_lecturerId.load();
  if (m_lectureMode && starterId == shownId)
    return;  // the lecture under way, announced again
  const int lecturerId = chairmanId != -1 ? chairmanId : starterId;
  m_lecturerId = lecturerId;
  m_lectureMode = 1;

  VideoLayoutRecord layout = EmptyLayout();
  layout.memberIds[0] = lecturerId;
  layout.streams[0] = 0;
  if (CMCUCallback* sink = m_pMCUCallback) {
    sink->OnConferenceModeChanged(false);
    sink->OnVideoLayoutSync(layout);
  }
}

void CKIVProtocolImpl::HandleStopChairmanSpeechModeMeesage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 1, "HandleStopChairmanSpeechModeMeesagsete(), -> invalid xml format!",
                  "HandleStopChairmanSpeechModeMeesage(), -> invalid parameters! ", groups))
    return;
  m_lectureMode = 0;
  if (CMCUCallback* sink = m_pMCUCallback)
    sink->OnConferenceModeChanged(true);
}

// ---------------------------------------------------------------------------
// The end of the meeting

void CKIVProtocolImpl::HandleMeetingOverMessage(const CMsgBuf& /*msg*/)
{
  m_sessionState = 2;
  // The server has closed the conference: reopening its channels would
  // only be refused.
  if (m_pConnectionMgr->IsConferenceConnected())
    m_pConnectionMgr->SetConferenceReconnectionAllowed(false);
  if (CMCUCallback* sink = m_pMCUCallback)
    sink->OnMeetingOver();
}

void CKIVProtocolImpl::HandleConferenceComingToEndMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 1, "HandleConferenceComingToEndMessage(), -> invalid xml format!",
                  "HandleConferenceComingToEndMessage(), -> invalid parameters! ", groups))
    return;
  PString notice(kComingToEndBefore);
  notice += groups[0][0];
  notice += kComingToEndAfter;
  if (CMCUCallback* sink = m_pMCUCallback)
    sink->OnConferenceComingToEnd(notice);
}

// ---------------------------------------------------------------------------
// Texts, lock and chat

void CKIVProtocolImpl::HandleBannerTextSettingMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  ReadGroups(msg, 1, "HandleBannerTextSettingMessage(), -> invalid xml format!",
             "HandleBannerTextSettingMessage(), -> invalid parameters!", groups);
}

void CKIVProtocolImpl::HandleRollingTexSettingtMeesage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 1, "HandleRollingTexSettingtMeesage(), -> invalid xml format!",
                  "HandleRollingTexSettingtMeesage(), -> invalid parameters!", groups))
    return;
  if (CMCUCallback* sink = m_pMCUCallback)
    sink->OnRollingText(static_cast<int>(msg.senderId), groups[0][0]);
}

void CKIVProtocolImpl::HandleUpdateConfLockStatusMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 1, "HandleUpdateConfLockStatusMessage(), -> invalid xml format!",
                  "HandleUpdateConfLockStatusMessage(), -> invalid parameters!", groups))
    return;
  m_conferenceLocked = ItemNumber(groups[0][0]) != 0 ? 1 : 0;
}

void CKIVProtocolImpl::HandleChatMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 10, "HandleChatMessage(), -> invalid xml format!",
                  "HandleChatMessage(), -> invalid parameters!", groups))
    return;
  // Extra parameter 0: a line for everybody; otherwise the one member it is
  // for. Another member's private line is not ours to show.
  if (msg.extraParam != 0 && !IsAddressedToMe(msg, *m_pConnectionMgr))
    return;

  const ParamGroup& items = groups[0];
  ChatFormat format;
  std::memset(&format, 0, sizeof(format));
  format.cbSize = static_cast<uint32_t>(items[1].AsUnsigned());
  format.dwMask = static_cast<uint32_t>(items[2].AsUnsigned());
  format.dwEffects = static_cast<uint32_t>(items[3].AsUnsigned());
  format.yHeight = ItemNumber(items[4]);
  format.yOffset = ItemNumber(items[5]);
  format.crTextColor = static_cast<uint32_t>(items[6].AsUnsigned());
  format.bCharSet = static_cast<uint8_t>(ItemNumber(items[7]));
  format.bPitchAndFamily = static_cast<uint8_t>(ItemNumber(items[8]));
  KIVCopyText(format.szFaceName, items[9].GetPointer());
  if (CMCUCallback* sink = m_pMCUCallback)
    sink->OnChatMessage(static_cast<int>(msg.senderId), items[0], format);
}

// ---------------------------------------------------------------------------
// Camera and encoder

void CKIVProtocolImpl::HandlePTZControlMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 1, "HandlePTZControlMessage(), -> invalid xml format!",
                  "HandlePTZControlMessage(), -> invalid parameters! ", groups))
    return;
  // Only the camera the command means moves. Whether a remote command moves
  // it at all is the local user's choice, which the camera-control thread
  // keeps: a terminal need not know who chairs to obey the chairman.
  if (!IsAddressedToMe(msg, *m_pConnectionMgr))
    return;
  QueueCameraCommand(ItemNumber(groups[0][0]), true);
}

void CKIVProtocolImpl::HandleReconfigEncoderMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 5, "HandleReconfigEncoderMessage(), -> invalid parameters!",
                  "HandleReconfigEncoderMessage(), -> invalid parameters!", groups))
    return;
  // Only the encoder of the member the change means is changed.
  if (!IsAddressedToMe(msg, *m_pConnectionMgr))
    return;

  const ParamGroup& items = groups[0];
  const int stream = ItemNumber(items[0]);
  if (stream != 0 && stream != 1) {
    PTRACE(2, "HandleReconfigEncoderMessage(), -> no such stream, dropped! streamId:" << stream);
    return;
  }
  if (groups.size() > 1 && !groups[1].empty()) {
    const bool adaptive = ItemNumber(groups[1][0]) != 0;
    m_networkAdaptive = adaptive ? 1 : 0;
    if (m_pConfig != nullptr)
      m_pConfig->SetInteger(kNetworkAdaptiveKey, adaptive ? 1 : 0);
  }
  ApplyChairmanEncoderSettings(stream, ItemNumber(items[1]), ItemNumber(items[2]),
                               ItemNumber(items[3]), ItemNumber(items[4]));
}

// The chairman's remote video dialog sends what it shows, and a box with
// nothing selected sends -1 (a frame rate the encoder never announced, for
// one). The video engine is never asked for what the system does not offer:
// such a value leaves the stream's current setting as it is.
void CKIVProtocolImpl::ApplyChairmanEncoderSettings(int stream, int width, int height,
                                                    int frameRate, int kbps)
{
  const bool sizeOffered = width >= kMinEncoderWidth && width <= kMaxEncoderWidth &&
                           height >= kMinEncoderHeight && height <= kMaxEncoderHeight;
  const bool frameRateOffered =
      frameRate >= kMinEncoderFrameRate && frameRate <= kMaxEncoderFrameRate;
  const bool kbpsOffered = kbps >= kMinEncoderKbps && kbps <= kMaxEncoderKbps;
  if (!sizeOffered || !frameRateOffered || !kbpsOffered) {
    VideoStreamConfig current;
    if (!GetEncoderSettings(stream, current)) {
      PTRACE(2, "HandleReconfigEncoderMessage(), -> encoder parameters refused! streamId:"
                << stream << " ,width:" << width << " ,height:" << height
                << " ,framerate:" << frameRate << " ,bitrate:" << kbps);
      return;
    }
    PTRACE(2, "HandleReconfigEncoderMessage(), -> keeping the current value for what is not offered! streamId:"
              << stream << " ,width:" << width << " ,height:" << height
              << " ,framerate:" << frameRate << " ,bitrate:" << kbps);
    if (!sizeOffered) {
      width = current.width;
      height = current.height;
    }
    if (!frameRateOffered)
      frameRate = current.frameRate;
    if (!kbpsOffered)
      kbps = current.bitRate;
  }
  SetEncoderSettings(stream, width, height, frameRate, kbps);
}

void CKIVProtocolImpl::HandleEncoderParametersNotifyMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 5, "HandleEncoderParametersNotifyMessage(), -> invalid xml format!",
                  "HandleEncoderParametersNotifyMessage(), -> invalid parameters!", groups))
    return;
  const ParamGroup& items = groups[0];
  const bool adaptive = groups.size() > 1 && !groups[1].empty() && ItemNumber(groups[1][0]) != 0;
  // An unknown sender or a stream other than 0 and 1 changes nothing.
  m_pMemberMgr->UpdateMemberEncoderParameters(
      static_cast<int>(msg.senderId), ItemNumber(items[0]), ItemNumber(items[1]),
      ItemNumber(items[2]), ItemNumber(items[3]), ItemNumber(items[4]), adaptive);
}
