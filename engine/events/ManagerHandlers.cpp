// Manager event handlers: the conference list, the online counts, the
// logged-in users, invitations and the media-server list, turned into the
// engine's tables and CMGRCallback events. Run by the dispatcher on the
// message processor's thread, after it has written the message's
// processing line.
//
// The manager's groups are read by position. A group that is too short is
// skipped in the conference and server lists, so one bad entry never hides
// the others; only the online-user list takes a short group as a fault of
// the whole message.
#include "KIVProtocolImpl.h"

#include <cstring>

#include "ConferenceTable.h"
#include "HandlerHelpers.h"
#include "MGRCallback.h"

using namespace HandlerHelpers;

namespace {

// Items of a conference's group.
const size_t kAccessListItem = 32;
const size_t kClusterModeItem = 33;
// A conference group needs every item up to and including the access list.
const size_t kMinConferenceItems = kAccessListItem + 1;
const size_t kMinOnlineUserItems = 2;
const size_t kInvitationItems = 3;
const size_t kCountItems = 2;
const size_t kMinServerItems = 8;

// The access list: user ids separated by ",". Empty: every user sees the
// conference; otherwise only a user whose id is one of the pieces, read
// whole as numbers (the user 3 does not see a conference for "12,34").
bool IsConferenceVisible(const PString& accessList, uint32_t userId)
{
  if (accessList.IsEmpty())
    return true;
  PINDEX start = 0;
  for (;;) {
    PINDEX comma = accessList.Find(',', start);
    PString piece = comma == P_MAX_INDEX ? accessList.Mid(start)
                                         : accessList.Mid(start, comma - start);
    if (static_cast<uint32_t>(piece.AsUnsigned()) == userId)
      return true;
    if (comma == P_MAX_INDEX)
      return false;
    start = comma + 1;
  }
}

// The record of one conference group (at least 33 items). The online count
// and the state fields are not in the group.
ConferenceRecord BuildConferenceRecord(const ParamGroup& items)
{
  ConferenceRecord record;
  record.id = ItemNumber(items[0]);
  record.name = items[1];
  record.startTime = items[2];
  record.endTime = items[3];
  record.creator = items[4];
  record.conferencePassword = items[5];
  record.chairmanPassword = items[6];
  record.value7 = ItemNumber(items[7]);
  record.roomSize = ItemNumber(items[8]);
  record.serverAddress = items[9];
  record.signalPort = items[10];
  record.audioPort = items[11];
  record.videoPort = items[12];
  record.videoPort2 = items[13];
  record.text14 = items[14];
  record.audioCodec = ItemNumber(items[15]);
  record.echoCancellation = ItemFlag(items[16]);
  record.gainControl = ItemFlag(items[17]);
  record.noiseSuppression = ItemFlag(items[18]);
  record.voiceDetection = ItemFlag(items[19]);
  record.value20 = ItemNumber(items[20]);
  ItemSize(items[21], record.sizeAWidth, record.sizeAHeight);
  record.value22 = ItemNumber(items[22]);
  record.bandwidth = ItemNumber(items[23]);
  record.value24 = ItemNumber(items[24]);
  record.value25 = ItemNumber(items[25]);
  record.value26 = ItemNumber(items[26]);
  ItemSize(items[27], record.sizeBWidth, record.sizeBHeight);
  record.value28 = ItemNumber(items[28]);
  record.value29 = ItemNumber(items[29]);
  record.value30 = ItemNumber(items[30]);
  record.value31 = ItemNumber(items[31]);
  // Older managers send no item 33: such a conference is not clustered.
  record.clusterMode = items.size() > kClusterModeItem ? ItemFlag(items[kClusterModeItem]) : 0;
  return record;
}

// Every byte of the record is set: the launcher keeps it raw.
OnlineUserRecord BuildOnlineUserRecord(const ParamGroup& items)
{
  OnlineUserRecord record;
  std::memset(&record, 0, sizeof(record));
  record.userId = ItemNumber(items[0]);
  KIVCopyText(record.name, items[1]);
  return record;
}

// Zero-filled, so that the launcher's raw copy carries nothing stale; the
// delays read "no answer yet" until the launcher probes.
ServerRecord BuildServerRecord(const ParamGroup& items)
{
  ServerRecord record;
  std::memset(&record, 0, sizeof(record));
  record.serverId = ItemNumber(items[0]);
  KIVCopyText(record.zone, items[1]);
  KIVCopyText(record.address, items[2], ServerRecord::kAddressMaxLength);
  record.value3 = ItemNumber(items[3]);
  record.probePort = ItemNumber(items[4]);
  record.mediaPort = ItemNumber(items[5]);
  record.value6 = ItemNumber(items[6]);
  record.load = ItemNumber(items[7]);
  for (int i = 0; i < ServerRecord::kDelayCount; ++i)
    record.delay[i] = ServerRecord::kNoAnswerDelay;
  return record;
}

}  // namespace

void CKIVProtocolImpl::HandleUpdateConferenceListMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ParseBody(msg, groups)) {
    PTRACE(2, "HandleUpdateConferenceListMessage(), -> invalid parameters! ");
    return;
  }

  const uint32_t ownUserId = m_pConnectionMgr->GetMGRUserId();
  std::list<ConferenceRecord> conferences;
  for (const ParamGroup& items : groups) {
    if (items.size() < kMinConferenceItems)
      continue;
    if (!IsConferenceVisible(items[kAccessListItem], ownUserId))
      continue;
    ConferenceRecord record = BuildConferenceRecord(items);
    // The list carries no counts: a conference keeps the one it had, a new
    // one shows 0 until the next count message.
    record.onlineCount = m_pConferenceTable->GetOnlineCount(record.id);
    conferences.push_back(record);
  }

  m_pConferenceTable->ReplaceAll(conferences);
  if (CMGRCallback* sink = m_pMGRCallback)
    sink->OnConferenceListUpdated(conferences);
}

void CKIVProtocolImpl::HandleConferenceOnlineNumsUpdateMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ParseBody(msg, groups)) {
    PTRACE(2, "HandleConferenceOnlineNumsUpdateMessage(), -> invalid xml format! ");
    return;
  }
  if (groups.empty()) {
    PTRACE(2, "HandleConferenceOnlineNumsUpdateMessage(), -> invalid parameters! ");
    return;
  }

  for (const ParamGroup& items : groups) {
    if (items.size() != kCountItems)
      continue;
    const int conferenceId = ItemNumber(items[0]);
    const int onlineCount = ItemNumber(items[1]);
    // An id the table does not hold changes nothing there, but the launcher
    // is still told.
    m_pConferenceTable->SetOnlineCount(conferenceId, onlineCount);
    if (CMGRCallback* sink = m_pMGRCallback)
      sink->OnConferenceOnlineNumsUpdated(conferenceId, onlineCount);
  }
}

void CKIVProtocolImpl::HandleUpdateMGROnlineMemberListMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ParseBody(msg, groups)) {
    PTRACE(2, "HandleUpdateMGROnlineMemberListMessage(), -> invalid xml format!");
    return;
  }

  // Built aside and put in place whole, so that GetMGROnlineMemberList on
  // the caller's thread sees the old list or the new one.
  const int32_t ownUserId = static_cast<int32_t>(m_pConnectionMgr->GetMGRUserId());
  std::list<OnlineUserRecord> users;
  for (const ParamGroup& items : groups) {
    if (items.size() < kMinOnlineUserItems) {
      PTRACE(2, "HandleUpdateMGROnlineMemberListMessage(), -> invalid parameters!");
      PWaitAndSignal lock(m_onlineUsersMutex);
      m_onlineUsers.clear();
      return;
    }
    OnlineUserRecord user = BuildOnlineUserRecord(items);
    if (user.userId != ownUserId)
      users.push_back(user);
  }

  {
    PWaitAndSignal lock(m_onlineUsersMutex);
    m_onlineUsers = users;
  }
  if (CMGRCallback* sink = m_pMGRCallback)
    sink->OnMGROnlineMemberListUpdated(users);
}

void CKIVProtocolImpl::HandleJoingConferenceMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ParseBody(msg, groups)) {
    PTRACE(2, "HandleJoingConferenceMessage(), -> invalid xml format!");
    return;
  }
  if (groups.empty() || groups[0].size() < kInvitationItems) {
    PTRACE(2, "HandleJoingConferenceMessage(), -> invalid parameters!");
    return;
  }

  // Item 0 is the inviter's text, which nobody shows. Whether to join is
  // the launcher's decision.
  const ParamGroup& items = groups[0];
  if (CMGRCallback* sink = m_pMGRCallback)
    sink->OnJoinConference(ItemNumber(items[1]), items[2]);
}

void CKIVProtocolImpl::HandleUpdateClusterServerListMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ParseBody(msg, groups)) {
    PTRACE(2, "HandleUpdateClusterServerListMessage() -> invalid xml format");
    return;
  }
  if (groups.empty()) {
    PTRACE(2, "HandleUpdateClusterServerListMessage() -> invalid parameters!");
    return;
  }

  // The engine keeps nothing of it: the launcher probes the servers and
  // hands its choice back with SetServerList.
  std::list<ServerRecord> servers;
  for (const ParamGroup& items : groups) {
    if (items.size() < kMinServerItems)
      continue;
    servers.push_back(BuildServerRecord(items));
  }
  if (CMGRCallback* sink = m_pMGRCallback)
    sink->OnClusterServerListUpdated(servers);
}
