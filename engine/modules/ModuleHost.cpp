// The host of the data-activity modules: creating, configuring and
// destroying the whiteboard, shared browsing, desktop sharing, file sharing,
// voting and media playback through their libraries' exports; the engine's
// side of their callbacks; the completion of a received file; the
// media-server list and its best server. Operations run on the caller's
// thread, callbacks on the modules' threads.
//
// A module is made ready (configured and, once a data-right list has come,
// told the own data-operation right) before the handlers can see it, and is taken out of reach before it is
// destroyed: destruction waits for the
// calls that the message processor and the receive threads have in flight
// (CModuleSlot), so no thread calls a module that is being destroyed.
#include "KIVProtocolImpl.h"

#include <algorithm>
#include <cstring>

#include "AppShare.h"
#include "EngineFileTransfer.h"
#include "FFplay.h"
#include "FileShare.h"
#include "FileTransferWire.h"
#include "MemberMgr.h"
#include "MessageCatalogue.h"
#include "ModuleFactories.h"
#include "Vote.h"
#include "WebShare.h"
#include "Whiteboard.h"

namespace {

// A raw record a module hands over: refused when it cannot travel.
bool RawBodyFits(const void* data, int length)
{
  return length >= 0 && static_cast<uint32_t>(length) <= CMsgBuf::MaxBodyLength &&
         (length == 0 || data != nullptr);
}

PString Unsigned(uint32_t value)
{
  return PString(static_cast<unsigned long>(value));
}

// Takes the module out of its slot (waiting for the calls in flight) and
// destroys it through its library. A module that is not the slot's (an
// earlier one the caller still held) is destroyed all the same.
template <class T>
void DestroyModule(CModuleSlot<T>& slot, T* module, void (*destroy)(T*), const char* what)
{
  if (module == nullptr)
    return;
  if (!slot.Take(module))
    PTRACE(2, what << " destroyed that is not the engine's current one");
  if (destroy != nullptr)
    destroy(module);
}

// Until the conference's first data-right list a module keeps the right it
// starts with (granted): a server that lists nobody until somebody is given
// the right must not leave this member unable to draw, browse, share a file,
// vote or play media. After a list, a module made later is told what that
// list gave the modules made before it, so that it offers no right this
// member does not hold. The module is told without the right's lock held
// (it may answer on a thread that waits for the processor), and goes into
// its slot under the lock only when the right has not changed meanwhile:
// a data-right list handled after that finds it in its slot; one handled
// before sends it round again for the new value.
template <class T>
void MakeReachable(CModuleSlot<T>& slot, T* module, PMutex& rightMutex, const int& ownRight,
                   const uint64_t& changes)
{
  for (;;) {
    int right = -1;
    uint64_t seen = 0;
    {
      PWaitAndSignal lock(rightMutex);
      right = ownRight;
      seen = changes;
    }
    if (right >= 0)
      module->SetOperateRight(right != 0);
    PWaitAndSignal lock(rightMutex);
    if (changes == seen) {
      slot.Set(module);
      return;
    }
  }
}

PString ConfigString(PConfig* config, const char* key)
{
  return config != nullptr ? config->GetString(key) : PString();
}

long ConfigInteger(PConfig* config, const char* key, long dflt)
{
  return config != nullptr ? config->GetInteger(key, dflt) : dflt;
}

} // namespace

const ModuleFactories& CKIVProtocolImpl::GetModuleFactories()
{
  return LinkedModuleFactories();
}

int CKIVProtocolImpl::SetAppShareAuditControlRight(bool enable)
{
  CModuleSlot<CAppShare>::Use appShare(m_pAppShare);
  if (!appShare)
    return e_kiv_refused;
  appShare->SetAuditControlRight(enable);
  return e_kiv_ok;
}

int CKIVProtocolImpl::CaptureScreenToWhiteboard()
{
  CModuleSlot<CWhiteboard>::Use whiteboard(m_pWhiteboard);
  if (!whiteboard)
    return e_kiv_refused;
  whiteboard->ShareScreen();
  return e_kiv_ok;
}

CWhiteboard* CKIVProtocolImpl::CreateWhiteboard()
{
  const ModuleFactories& factories = GetModuleFactories();
  CWhiteboard* whiteboard = factories.createWhiteboard != nullptr ? factories.createWhiteboard() : nullptr;
  if (whiteboard == nullptr)
    return nullptr;
  const PString folder = ConfigString(m_pConfig, "virtual_print_folder");
  const long pages = ConfigInteger(m_pConfig, "max_virtual_print_pages", 100);
  whiteboard->SetLocalId(m_pConnectionMgr->GetOwnMemberId());
  whiteboard->SetPrintFolder(folder);
  whiteboard->SetMaxPrintPages(static_cast<uint32_t>(pages));
  whiteboard->SetCallback(static_cast<CPlaxCallbackPort*>(this));
  MakeReachable(m_pWhiteboard, whiteboard, m_operateRightMutex, m_ownOperateRight,
                m_ownOperateRightChanges);
  return whiteboard;
}

CWebShare* CKIVProtocolImpl::CreateWebShare()
{
  const ModuleFactories& factories = GetModuleFactories();
  CWebShare* webShare = factories.createWebShare != nullptr ? factories.createWebShare() : nullptr;
  if (webShare == nullptr)
    return nullptr;
  webShare->SetLocalId(static_cast<int>(m_pConnectionMgr->GetOwnMemberId()));
  webShare->SetCallback(static_cast<CWebShareCallbackPort*>(this));
  MakeReachable(m_pWebShare, webShare, m_operateRightMutex, m_ownOperateRight,
                m_ownOperateRightChanges);
  return webShare;
}

CAppShare* CKIVProtocolImpl::CreateAppShare()
{
  const ModuleFactories& factories = GetModuleFactories();
  CAppShare* appShare = factories.createAppShare != nullptr ? factories.createAppShare() : nullptr;
  if (appShare == nullptr)
    return nullptr;
  const bool audit = ConfigInteger(m_pConfig, "appshare_audit_control_right", 0) != 0;
  const bool extraInfo = ConfigInteger(m_pConfig, "appshare_show_extra_info", 0) != 0;
  const PString sound = ConfigString(m_pConfig, "system_prompt_sound");
  appShare->SetAuditControlRight(audit);
  appShare->SetPromptSound(sound);
  appShare->SetLocalId(static_cast<int>(m_pConnectionMgr->GetOwnMemberId()));
  appShare->SetShowExtraInfo(extraInfo);
  appShare->SetCallback(static_cast<CAppShareCallbackPort*>(this));
  MakeReachable(m_pAppShare, appShare, m_operateRightMutex, m_ownOperateRight,
                m_ownOperateRightChanges);
  return appShare;
}

CFileShare* CKIVProtocolImpl::CreateFileShare()
{
  const ModuleFactories& factories = GetModuleFactories();
  CFileShare* fileShare = factories.createFileShare != nullptr ? factories.createFileShare() : nullptr;
  if (fileShare == nullptr)
    return nullptr;
  const long maxSize = ConfigInteger(m_pConfig, "max_transfer_file_size", 0);
  fileShare->SetLocalId(static_cast<int>(m_pConnectionMgr->GetOwnMemberId()));
  fileShare->SetDownloadFolder(ConfigString(m_pConfig, "download_folder"));
  fileShare->SetMaxTransferFileSize(static_cast<int>(maxSize));
  fileShare->SetCallback(static_cast<CFileShareCallbackPort*>(this));
  MakeReachable(m_pFileShare, fileShare, m_operateRightMutex, m_ownOperateRight,
                m_ownOperateRightChanges);
  return fileShare;
}

CVote* CKIVProtocolImpl::CreateVote()
{
  const ModuleFactories& factories = GetModuleFactories();
  CVote* vote = factories.createVote != nullptr ? factories.createVote() : nullptr;
  if (vote == nullptr)
    return nullptr;
#pragma push_macro("GetUserName")
#undef GetUserName
  const PString userName = GetUserName();
#pragma pop_macro("GetUserName")
  vote->SetLocalUser(GetLocalMemberId(), userName);
  vote->SetCallback(static_cast<CVoteCallbackPort*>(this));
  MakeReachable(m_pVote, vote, m_operateRightMutex, m_ownOperateRight,
                m_ownOperateRightChanges);
  return vote;
}

CFFplay* CKIVProtocolImpl::CreateFFPlayer()
{
  const ModuleFactories& factories = GetModuleFactories();
  CFFplay* player = factories.createFFPlayer != nullptr ? factories.createFFPlayer() : nullptr;
  if (player == nullptr)
    return nullptr;
  player->SetLocalId(static_cast<int>(m_pConnectionMgr->GetOwnMemberId()));
  player->SetCallback(static_cast<CFFCallbackPort*>(this));
  MakeReachable(m_pFFPlayer, player, m_operateRightMutex, m_ownOperateRight,
                m_ownOperateRightChanges);
  return player;
}

void CKIVProtocolImpl::DestroyWhiteboard(CWhiteboard* whiteboard)
{
  DestroyModule(m_pWhiteboard, whiteboard, GetModuleFactories().destroyWhiteboard, "whiteboard");
}

void CKIVProtocolImpl::DestroyWebShare(CWebShare* webShare)
{
  DestroyModule(m_pWebShare, webShare, GetModuleFactories().destroyWebShare, "shared browser");
}

void CKIVProtocolImpl::DestroyAppShare(CAppShare* appShare)
{
  DestroyModule(m_pAppShare, appShare, GetModuleFactories().destroyAppShare, "desktop sharing");
}

void CKIVProtocolImpl::DestroyFileShare(CFileShare* fileShare)
{
  DestroyModule(m_pFileShare, fileShare, GetModuleFactories().destroyFileShare, "file sharing");
}

void CKIVProtocolImpl::DestroyVote(CVote* vote)
{
  DestroyModule(m_pVote, vote, GetModuleFactories().destroyVote, "voting");
}

void CKIVProtocolImpl::DestroyFFPlayer(CFFplay* player)
{
  DestroyModule(m_pFFPlayer, player, GetModuleFactories().destroyFFPlayer, "media playback");
}

// Major and minor number, then the build date.
PString CKIVProtocolImpl::GetVersion()
{
  return psprintf("%d.%d.%s", 1, 0, "20141111");
}

int CKIVProtocolImpl::SetAppShareShowExtraInfo(bool show)
{
  CModuleSlot<CAppShare>::Use appShare(m_pAppShare);
  if (!appShare)
    return e_kiv_refused;
  appShare->SetShowExtraInfo(show);
  return e_kiv_ok;
}

void CKIVProtocolImpl::SetVideoPolling(bool polling)
{
  m_videoPolling = polling ? 1 : 0;
  if (!polling)
    m_pMemberMgr->SetPollingPosition(0);
}

bool CKIVProtocolImpl::IsVideoPolling()
{
  return m_videoPolling != 0;
}

void CKIVProtocolImpl::SetServerList(std::list<ServerRecord> servers)
{
  PWaitAndSignal lock(m_serverListMutex);
  m_serverList.swap(servers);
}

uint32_t CKIVProtocolImpl::ScoreMediaServer(const ServerRecord& server)
{
  const uint32_t load = static_cast<uint32_t>(server.load);
  const uint32_t loadTerm = load > 30 ? 30 : load;
  // Summed wide: five samples of up to 4294967295 ms never wrap.
  uint64_t delaySum = 0;
  for (int i = 0; i < ServerRecord::kDelayCount; ++i)
    delaySum += static_cast<uint32_t>(server.delay[i]);
  const double score = (static_cast<double>(delaySum) / 5 / 2000 + loadTerm / 30.0) * 50;
  return score >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(score);
}

// Conference receive threads (the video channel reconnecting in cluster mode).
bool CKIVProtocolImpl::GetBestMediaServer(PString& address, WORD& port)
{
  PWaitAndSignal lock(m_serverListMutex);
  uint32_t best = 0xFFFFFFFFu;
  bool chosen = false;
  for (const ServerRecord& server : m_serverList) {
    const uint32_t score = ScoreMediaServer(server);
    if (score < best) {
      best = score;
      address = PString(server.address, static_cast<PINDEX>(strnlen(server.address, sizeof(server.address))));
      port = static_cast<WORD>(server.mediaPort);
      chosen = true;
    }
  }
  return chosen;
}

// --- The completion of a received file (data channel's receive thread) --------

void CKIVProtocolImpl::OnFileReceived(int32_t kind, uint32_t senderId, uint32_t transferId,
                                      bool stored)
{
  // The word tells the sender's file-sharing module that its file arrived:
  // a shared file that is not on the disk here is not confirmed (the
  // module that asked for it hears that it failed). A page image's sender
  // tells its whiteboard nothing and its queue waits for the word, so it
  // goes whether or not the page could be kept; only a page on the disk is
  // worth a refresh.
  if (kind == 0 || stored)
    QueueSignalMessage(e_msg_complete_file_transfer, 0, {{Unsigned(transferId), Unsigned(senderId)}});
  if (kind == 0 && stored) {
    CModuleSlot<CWhiteboard>::Use whiteboard(m_pWhiteboard);
    if (whiteboard)
      whiteboard->Refresh(transferId);
  }
}

void CKIVProtocolImpl::OfferFileToModule(const FileTransferInfo& info)
{
  MemberRecord sender;
  const PString name = m_pMemberMgr->GetMember(static_cast<int>(info.senderId), &sender)
                           ? sender.name : PString();
  CModuleSlot<CFileShare>::Use fileShare(m_pFileShare);
  if (fileShare)
    fileShare->OnFileInformation(info, name);
}

// --- Module callbacks (the modules' threads) ----------------------------------

bool CKIVProtocolImpl::QueueRawRecord(int channel, uint32_t msgId, const void* data, int length,
                                      uint32_t extraParam)
{
  if (!RawBodyFits(data, length))
    return false;
  return m_pConnectionMgr->QueueMCUMessage(channel, msgId, extraParam,
                                           static_cast<uint16_t>(length), data);
}

bool CKIVProtocolImpl::MaySynchronise()
{
  return IsChairman() && m_chairmanSync != 0;
}

void CKIVProtocolImpl::CopyMemberName(char* buffer, int memberId)
{
  MemberRecord member;
  if (buffer == nullptr || !m_pMemberMgr->GetMember(memberId, &member))
    return;
  const size_t length = std::min<size_t>(static_cast<size_t>(member.name.GetLength()), 255);
  memcpy(buffer, member.name.GetPointer(), length);
  buffer[length] = '\0';
}

void CKIVProtocolImpl::PlaxSendFile(const char* path, int fileId)
{
  m_pFileTransfer->Sender().AddFileToSend(static_cast<uint32_t>(fileId), 0, path);
}

bool CKIVProtocolImpl::PlaxSendAction(const void* data, int length, int headerValue)
{
  return QueueRawRecord(KIVSignalChannel, e_msg_whiteboard_action, data, length,
                        static_cast<uint32_t>(headerValue));
}

int CKIVProtocolImpl::PlaxSendScrollPosition(int x, int y)
{
  if (!MaySynchronise())
    return 0;
  return QueueSignalMessage(e_msg_set_scroll_pos, 0, {{PString(0), Unsigned(static_cast<uint32_t>(x)), Unsigned(static_cast<uint32_t>(y))}}) ? 1 : 0;
}

bool CKIVProtocolImpl::PlaxCancelFileSend(int fileId)
{
  return m_pFileTransfer->Sender().RemoveFileToSend(static_cast<uint32_t>(fileId));
}

bool CKIVProtocolImpl::PlaxCanBroadcast()
{
  return MaySynchronise();
}

bool CKIVProtocolImpl::WebShareSendAction(const void* data, int length, int headerValue)
{
  return QueueRawRecord(KIVSignalChannel, e_msg_collaborative_viewing_action, data, length,
                        static_cast<uint32_t>(headerValue));
}

int CKIVProtocolImpl::WebShareSendScrollPosition(int x, int y)
{
  if (!MaySynchronise())
    return 0;
  return QueueSignalMessage(e_msg_set_scroll_pos, 0, {{PString(1), Unsigned(static_cast<uint32_t>(x)), Unsigned(static_cast<uint32_t>(y))}}) ? 1 : 0;
}

bool CKIVProtocolImpl::WebShareCanBroadcast()
{
  return MaySynchronise();
}

int CKIVProtocolImpl::AppShareOpenSharedStream(int memberId)
{
  if (memberId == GetLocalMemberId())
    return memberId;
  return OpenMemberVideo(memberId, 1, nullptr, true);
}

int CKIVProtocolImpl::AppShareCloseSharedStream(int memberId)
{
  if (memberId == GetLocalMemberId())
    return memberId;
  return CloseMemberVideo(memberId, 1, true);
}

bool CKIVProtocolImpl::AppShareSendAction(const void* data, int length, int headerValue)
{
  return QueueRawRecord(KIVSignalChannel, e_msg_app_sharing_action, data, length,
                        static_cast<uint32_t>(headerValue));
}

void CKIVProtocolImpl::AppShareGetMemberName(char* buffer, int memberId)
{
  CopyMemberName(buffer, memberId);
}

void CKIVProtocolImpl::FileShareGetMemberList(std::list<FileShareMember>& members)
{
  members.clear();
  for (const MemberMap::value_type& entry : m_pMemberMgr->GetMembers()) {
    if (entry.second.memberListValue != 1)
      continue;
    FileShareMember member;
    memset(&member, 0, sizeof(member));
    member.memberId = entry.first;
    const size_t length = std::min<size_t>(static_cast<size_t>(entry.second.name.GetLength()), 255);
    memcpy(member.name, entry.second.name.GetPointer(), length);
    members.push_back(member);
  }
}

void CKIVProtocolImpl::FileShareSendFile(const char* path, int fileId)
{
  m_pFileTransfer->Sender().AddFileToSend(static_cast<uint32_t>(fileId), 1, path);
}

void CKIVProtocolImpl::FileShareRequestFileTransfer(int first, int second)
{
  QueueSignalMessage(e_msg_request_file_transfer, 0,
                     {{Unsigned(static_cast<uint32_t>(GetLocalMemberId())),
                       Unsigned(static_cast<uint32_t>(second)), Unsigned(static_cast<uint32_t>(first))}});
}

void CKIVProtocolImpl::FileShareSendFileInformation(const std::list<int>& recipients,
                                                    const FileTransferInfo& info)
{
  const ParamGroups items = CFileTransferWire::BuildStartItems(info);
  for (int recipient : recipients)
    QueueSignalMessage(e_msg_file_information, static_cast<uint32_t>(recipient), items);
}

bool CKIVProtocolImpl::FileShareCancelFileSend(int fileId)
{
  return m_pFileTransfer->Sender().RemoveFileToSend(static_cast<uint32_t>(fileId));
}

void CKIVProtocolImpl::FileShareStopFileTransfer(int first, int second)
{
  QueueSignalMessage(e_msg_stop_file_transfer, 0,
                     {{Unsigned(static_cast<uint32_t>(second)), Unsigned(static_cast<uint32_t>(first))}});
}

bool CKIVProtocolImpl::FFSendAction(const void* data, int length, bool viaSignal)
{
  const bool queued = QueueRawRecord(viaSignal ? KIVSignalChannel : KIVVideoChannel,
                                     e_msg_ffplay_action, data, length, 0);
  if (!queued)
    PTRACE(2, "Media-playback action of " << length << " bytes not queued on the "
              << (viaSignal ? "signal" : "video") << " queue");
  return queued;
}

void CKIVProtocolImpl::FFGetMemberName(char* buffer, int memberId)
{
  CopyMemberName(buffer, memberId);
}

bool CKIVProtocolImpl::VoteSendAction(const void* data, int length, int headerValue)
{
  return QueueRawRecord(KIVSignalChannel, e_msg_vote_action, data, length,
                        static_cast<uint32_t>(headerValue));
}
