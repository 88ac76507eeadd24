// Data-activity event handlers: file transfers, media-playback actions, the
// data tab, scroll positions, data-operation rights and the terminals'
// network figures. Run by the dispatcher on the message processor's thread,
// except the start of a file transfer, a file packet and a media-playback
// action, which the receipt hook hands over at once on the receive thread
// of the channel that carried them.
//
// A file offer is taken only when it is addressed to everyone or to this
// terminal; an application for the data-operation right is taken for the
// member it names, as the speaking applications are. The data tab and
// the scroll positions are taken from whoever sends them: a terminal that
// joined after synchronisation began was never told that it did, nor who
// chairs. What the server says (the data-right list, the leave to transfer
// a file, the network figures) is taken whatever sender id it carries:
// servers differ in the id they put on their own messages. A confirmation
// of a file sent is taken from anyone too (the receiving terminal writes it
// under its own id and a server may pass it on unchanged) when it names
// this member as the file's sender: it can do no more than end the wait for
// the file at the head of the send list.
#include "KIVProtocolImpl.h"

#include <algorithm>
#include <cstring>

#include "AppShare.h"
#include "FFplay.h"
#include "FileShare.h"
#include "FileTransferWire.h"
#include "HandlerHelpers.h"
#include "MCUCallback.h"
#include "MemberMgr.h"
#include "MessageCatalogue.h"
#include "RightsList.h"
#include "Vote.h"
#include "WebShare.h"
#include "Whiteboard.h"

using namespace HandlerHelpers;

// Receive threads.
void CKIVProtocolImpl::HandleStartFileTransferMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, CFileTransferWire::StartItemCount,
                  "HandleStartFileTransferMessage() -> invalid xml format",
                  "HandleStartFileTransferMessage() -> invalid parameters!", groups))
    return;
  FileTransferInfo info;
  CFileTransferWire::ParseStartItems(groups, info);
  StartReceivedFile(info, msg.senderId);
}

// Data channel's receive thread: a file packet for the file receiver.
void CKIVProtocolImpl::HandleFilePacketMessage(const CMsgBuf& msg)
{
  uint32_t transferId = 0, senderId = 0;
  const unsigned char* data = nullptr;
  size_t length = 0;
  if (!CFileTransferWire::ParsePacket(msg.GetBody(), msg.GetBodyLength(), transferId, senderId,
                                      data, length))
    return;
  // A packet belongs to the member whose envelope carries it, as the start
  // message does: another member's packets never join the file.
  if (senderId != msg.senderId)
    return;
  WriteReceivedPacket(transferId, senderId, length, data);
}

// Receive threads: a media-playback action for the media-playback module.
void CKIVProtocolImpl::HandleFFPlayActionMessage(const CMsgBuf& msg)
{
  CModuleSlot<CFFplay>::Use player(m_pFFPlayer);
  if (player)
    player->ReceiveAction(msg.GetBody(), msg.GetBodyLength());
}

void CKIVProtocolImpl::HandleCompleteFileTransferMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 2, "HandleCompleteFileTransferMessage(), -> invalid xml format!",
                  "HandleCompleteFileTransferMessage(), -> invalid parameters!", groups))
    return;
  const uint32_t transferId = static_cast<uint32_t>(groups[0][0].AsUnsigned());
  // Transfer ids repeat across members (a page image is named after its
  // board and page): only a confirmation that names this member as the
  // file's sender is about a file of ours.
  if (ItemNumber(groups[0][1]) != OwnMemberId(*m_pConnectionMgr))
    return;
  int32_t lastKind = 0;
  if (!CompleteFrontFile(transferId, &lastKind) || lastKind != 1)
    return;
  CModuleSlot<CFileShare>::Use fileShare(m_pFileShare);
  if (fileShare)
    fileShare->OnTransferComplete(static_cast<int>(transferId), true);
}

void CKIVProtocolImpl::HandleFileInformationMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, CFileTransferWire::StartItemCount,
                  "HandleFileInformationMessage() -> invalid xml format",
                  "HandleFileInformationMessage() -> invalid parameters!", groups))
    return;
  // Offers travel to one member each; one meant for another is not ours.
  if (msg.extraParam != 0 && !IsAddressedToMe(msg, *m_pConnectionMgr))
    return;
  // Item 5 is what the offering member's file-sharing module put in its
  // record, which it need not fill in: it is passed on as it came.
  FileTransferInfo info;
  CFileTransferWire::ParseStartItems(groups, info);
  OfferFileToModule(info);
}

void CKIVProtocolImpl::HandleAllowFileTransferMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 2, "HandleAllowFileTransferMessage() -> invalid xml format",
                  "HandleAllowFileTransferMessage() -> invalid parameters!", groups))
    return;
  {
    CModuleSlot<CWhiteboard>::Use whiteboard(m_pWhiteboard);
    if (whiteboard)
      whiteboard->SetReady(static_cast<uint32_t>(groups[0][0].AsUnsigned()));
  }
  CModuleSlot<CFileShare>::Use fileShare(m_pFileShare);
  if (fileShare)
    fileShare->AllowFileTransfer(ItemNumber(groups[0][1]));
}

void CKIVProtocolImpl::HandleSetDataConferenceLayoutMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 1, "HandleSetDataConferenceLayoutMessage() -> invalid xml format",
                  "HandleSetDataConferenceLayoutMessage() -> invalid parameters!", groups))
    return;
  if (CMCUCallback* sink = m_pMCUCallback)
    sink->OnDataConferenceLayout(ItemNumber(groups[0][0]));
}

void CKIVProtocolImpl::HandleScrollPosSettingMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 3, "HandleScrollPosSettingMessage() -> invalid xml format",
                  "HandleScrollPosSettingMessage() -> invalid parameters!", groups))
    return;
  const int module = ItemNumber(groups[0][0]);
  const int x = ItemNumber(groups[0][1]);
  const int y = ItemNumber(groups[0][2]);
  if (module == 0) {
    CModuleSlot<CWhiteboard>::Use whiteboard(m_pWhiteboard);
    if (whiteboard)
      whiteboard->SetScrollPosition(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  }
  else if (module == 1) {
    CModuleSlot<CWebShare>::Use webShare(m_pWebShare);
    if (webShare)
      webShare->SetScrollPosition(x, y);
  }
}

void CKIVProtocolImpl::HandleApplyDataOperationRightMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 1, "HandleApplyDataOperationRightMessage() -> invalid xml format",
                  "HandleApplyDataOperationRightMessage() -> invalid parameters!", groups))
    return;
  // The member is the one the item names, whoever signs the envelope: a
  // server may pass an application on under its own id, and a grant its
  // sender made as the chair left it reaches the new chairman as written.
  int memberId = 0;
  MemberRecord member;
  if (!KeepRightRequest(groups, m_dataRightRequests, memberId, member))
    return;
  if (CMCUCallback* sink = m_pMCUCallback)
    sink->OnApplyDataOperationRight(member.name, memberId);
}

void CKIVProtocolImpl::HandleDataOperationRightListMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (!ReadGroups(msg, 1, "HandleDataOperationRightListMessage() -> invalid xml format",
                  "HandleDataOperationRightListMessage() -> invalid parameters!", groups))
    return;
  const CRightsList holders(groups[0][0]);
  const MemberMap members = m_pMemberMgr->GetMembers();
  {
    // The list also speaks of the members the member list has not brought
    // yet, this terminal's own entry among them: it applies to each when it
    // comes. A later list replaces it.
    PWaitAndSignal lock(m_operateRightMutex);
    if (!HandlingCurrentConference())
      return;
    m_haveDataRightList = true;
    m_dataRightListText = groups[0][0];
    m_dataRightListApplied.clear();
    for (const MemberMap::value_type& entry : members)
      m_dataRightListApplied.insert(entry.first);
  }
  const int ownId = OwnMemberId(*m_pConnectionMgr);
  for (const MemberMap::value_type& entry : members) {
    // A callback that left the conference ends the list here.
    if (!HandlingCurrentConference())
      return;
    ApplyDataRight(entry.first, entry.second.dataRight != 0, holders.Holds(entry.first), ownId);
  }
}

// Member-list handler: the newcomers the last data-right list has not been
// applied to yet.
void CKIVProtocolImpl::ApplyEarlyDataRights(const std::list<MemberRecord>& joined)
{
  struct Arrival
  {
    int memberId;
    bool had;
    bool has;
  };
  const int ownId = OwnMemberId(*m_pConnectionMgr);
  std::list<Arrival> arrivals;
  {
    PWaitAndSignal lock(m_operateRightMutex);
    if (!m_haveDataRightList || !HandlingCurrentConference())
      return;
    const CRightsList holders(m_dataRightListText);
    for (const MemberRecord& member : joined) {
      if (!m_dataRightListApplied.insert(member.memberId).second)
        continue;
      const bool has = holders.Holds(member.memberId);
      // Another member the list does not name holds nothing to change; this
      // terminal's modules are told either way.
      if (has || member.memberId == ownId)
        arrivals.push_back({member.memberId, member.dataRight != 0, has});
    }
  }
  for (const Arrival& arrival : arrivals) {
    if (!HandlingCurrentConference())
      return;
    ApplyDataRight(arrival.memberId, arrival.had, arrival.has, ownId);
  }
}

void CKIVProtocolImpl::ForgetEarlyDataRights()
{
  PWaitAndSignal lock(m_operateRightMutex);
  // First: a message handled meanwhile finds its conference gone.
  ++m_conferenceSerial;
  m_conferenceOpen = false;
  m_haveDataRightList = false;
  m_dataRightListText = PString();
  m_dataRightListApplied.clear();
  m_ownOperateRight = -1;
  ++m_ownOperateRightChanges;
}

void CKIVProtocolImpl::ApplyDataRight(int memberId, bool had, bool has, int ownId)
{
  if (has != had) {
    m_pMemberMgr->SetMemberDataRight(memberId, has);
    if (CMCUCallback* sink = m_pMCUCallback)
      sink->OnDataOperationRightChanged(memberId, has);
  }
  if (memberId == ownId)
    PassOperateRight(has);
}

// Every module hears of the own data-operation right, in this order. The
// value is noted under the lock and the modules are called without it: a
// module being made meanwhile is either in its slot already, and told
// here, or sees the change and is told this value when it is made (module
// host).
void CKIVProtocolImpl::PassOperateRight(bool granted)
{
  {
    PWaitAndSignal lock(m_operateRightMutex);
    if (!HandlingCurrentConference())
      return;
    m_ownOperateRight = granted ? 1 : 0;
    ++m_ownOperateRightChanges;
  }
  { CModuleSlot<CWhiteboard>::Use m(m_pWhiteboard); if (m) m->SetOperateRight(granted); }
  { CModuleSlot<CWebShare>::Use m(m_pWebShare); if (m) m->SetOperateRight(granted); }
  { CModuleSlot<CAppShare>::Use m(m_pAppShare); if (m) m->SetOperateRight(granted); }
  { CModuleSlot<CFileShare>::Use m(m_pFileShare); if (m) m->SetOperateRight(granted); }
  { CModuleSlot<CVote>::Use m(m_pVote); if (m) m->SetOperateRight(granted); }
  { CModuleSlot<CFFplay>::Use m(m_pFFPlayer); if (m) m->SetOperateRight(granted); }
}

void CKIVProtocolImpl::HandleTerminalsNetworkStatusMessage(const CMsgBuf& msg)
{
  ParamGroups groups;
  if (msg.GetBodyLength() == 0 || !CXmlProcessor::Parse(msg.GetBody(), groups)) {
    PTRACE(2, "HandleTerminalsNetworkStatusMessage() -> invalid xml format");
    return;
  }
  if (groups.empty()) {
    PTRACE(2, "HandleTerminalsNetworkStatusMessage() -> invalid parameters!");
    return;
  }
  for (const ParamGroup& group : groups) {
    if (group.size() < 5) {
      PTRACE(2, "HandleTerminalsNetworkStatusMessage() -> invalid parameters!");
      return;  // the groups before stay applied
    }
    m_pMemberMgr->SetMemberNetworkStatus(ItemNumber(group[0]), ItemNumber(group[1]),
                                         ItemNumber(group[2]), ItemNumber(group[3]),
                                         ItemNumber(group[4]));
  }
}
