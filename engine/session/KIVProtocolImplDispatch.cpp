// The engine object's receipt hook (receive threads), its dispatcher and the
// handlers of the dispatcher's own messages (message processor's thread).
#include "KIVProtocolImpl.h"

#include <algorithm>
#include <chrono>
#include <mutex>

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
// How often a receive thread waiting for room looks at the queue again
// when no signal came.
const int kReceivedRoomRecheckMs = 100;
}

// ---------------------------------------------------------------------------
// The receipt hook (receive threads)

void CKIVProtocolImpl::OnMessageReceived(CMsgBuf& msg)
{
  // Bulk media must never wait behind signalling or a slow callback.
  switch (msg.msgId) {
    case e_msg_video_packet:
      ReceiveVideoPacket(msg);
      return;
    case e_msg_start_file_transfer:
      PTRACE(2, "Processing message from mcu -> e_msg_start_file_transfer");
      HandleStartFileTransferMessage(msg);
      return;
    case e_msg_stop_file_transfer:
      PTRACE(2, "Processing message from mcu -> e_msg_stop_file_transfer");
      return;
    case e_msg_file_packet:
      HandleFilePacketMessage(msg);
      return;
    case e_msg_ffplay_action:
      HandleFFPlayActionMessage(msg);
      return;
    default:
      break;
  }

  // A callback that blocks stops the dispatcher; the receive threads go on
  // up to the bound and then wait for room, so that no member list, right
  // or record is lost. Only a thread that leave and logout can stop may
  // wait: any other caller's message is dropped at the bound. Copied into a
  // recycled buffer (header and body bytes only); a message the pool cannot
  // hold is dropped.
  const CConnectionThread* receiver = CConnectionMgr::CurrentThread();
  bool waitLogged = false;
  for (;;) {
    uint64_t seen = 0;
    {
      PWaitAndSignal lock(m_receivedMutex);
      if (!m_receivedQueue.IsFull()) {
        m_receivedQueue.PushBackCopy(msg);
        return;
      }
      seen = ReceivedRoomEvents();
    }
    // Leave and logout stop the thread while it waits here, possibly behind
    // a callback that waits for them: the message belongs to the session
    // that ends.
    if (receiver == nullptr || !receiver->IsRunning()) {
      PTRACE(2, "Received message queue is full, message dropped! msgId:" << msg.msgId);
      return;
    }
    if (!waitLogged) {
      PTRACE(2, "Received message queue is full, waiting for the dispatcher, msgId:" << msg.msgId);
      waitLogged = true;
    }
    // Also looked at again now and then: emptying the queue on logout or
    // leave makes room without a signal.
    std::unique_lock<PPlainLock> lock(m_receivedRoomLock);
    m_receivedRoom.wait_for(lock, std::chrono::milliseconds(kReceivedRoomRecheckMs),
                            [&] { return m_receivedRoomEvents != seen; });
  }
}

uint64_t CKIVProtocolImpl::ReceivedRoomEvents()
{
  std::unique_lock<PPlainLock> lock(m_receivedRoomLock);
  return m_receivedRoomEvents;
}

void CKIVProtocolImpl::SignalReceivedRoom()
{
  {
    std::unique_lock<PPlainLock> lock(m_receivedRoomLock);
    ++m_receivedRoomEvents;
  }
  m_receivedRoom.NotifyAll();
}

void CKIVProtocolImpl::WakeStoppedReceivers()
{
  SignalReceivedRoom();
}

// ---------------------------------------------------------------------------
// The dispatcher (message processor's thread)

bool CKIVProtocolImpl::DispatchReceivedMessage()
{
  // One message at a time, in arrival order, even while a processor that was
  // given up finishes its last one.
  PWaitAndSignal dispatching(m_dispatchMutex);
  ++m_dispatchRounds;

  if (m_pConnectionMgr->IsConferenceConnected()) {
    if (!m_pConnectionMgr->IsConferenceServerReachable()) {
      HandleConferenceServerLost();
      return false;
    }
    RunVideoBlockingMonitor();
    RunStatusTexts();
    DropFilesOfLeftMembers();
    if (m_pConnectionMgr->TakeSignalReopened())
      ReopenAllVideos();
  }

  // The message is taken under the queue's mutex and handled after it is
  // released, so that the receive threads keep appending while a handler
  // and its callbacks run.
  CMsgBuf* msg = nullptr;
  {
    PWaitAndSignal lock(m_receivedMutex);
    if (m_receivedQueue.Empty())
      return false;
    // Messages wait until the caller has a sink for them.
    if (m_pMGRCallback == nullptr && m_pMCUCallback == nullptr)
      return false;
    if (!m_pConnectionMgr->IsConferenceConnected() && !m_pConnectionMgr->IsLoggedInToManager())
      return false;
    msg = m_receivedQueue.PopFront();
    m_dispatchSerial = m_conferenceSerial.load();
    SignalReceivedRoom();
  }
  DispatchMessage(*msg);
  PWaitAndSignal lock(m_receivedMutex);
  m_receivedQueue.Recycle(msg);  // its pool block, if any, goes back too
  return true;
}

bool CKIVProtocolImpl::HandlingCurrentConference() const
{
  // Leaving closes the channels before it moves the count and closes the
  // conference here, and joining moves the count before it opens them: a
  // message taken before a leave is refused by the count, one taken after
  // by the closed conference.
  return m_conferenceOpen.load() && m_dispatchSerial == m_conferenceSerial.load();
}

void CKIVProtocolImpl::HandleConferenceServerLost()
{
  // A session operation of the caller that holds the lock settles the
  // conference itself; the next step looks again.
  if (!m_sessionMutex.Wait(PTimeInterval(0)))
    return;
  bool lost = m_pConnectionMgr->IsConferenceConnected() &&
              !m_pConnectionMgr->IsConferenceServerReachable();
  if (lost) {
    // Whichever way the conference was joined. A meeting that is over stays
    // over.
    if (m_sessionState != 2)
      m_sessionState = 3;
    LeaveConferenceLocked();
  }
  m_sessionMutex.Signal();

  if (!lost)
    return;
  if (CMCUCallback* sink = m_pMCUCallback)
    sink->OnMCUDisconnected();
  PTRACE(2, "********* Warnning! MCU disconnect! **********");
}

const CKIVProtocolImpl::DispatchEntry* CKIVProtocolImpl::FindDispatchEntry(uint32_t msgId)
{
  typedef CKIVProtocolImpl E;
  static const DispatchEntry table[] = {
    {e_msg_conferencelist_update, "mcu -> e_msg_conferencelist_update",
     &E::HandleUpdateConferenceListMessage},
    {e_msg_conference_members_count_update, "mcu -> e_msg_conference_members_count_update",
     &E::HandleConferenceOnlineNumsUpdateMessage},
    {e_msg_mgr_logined_list, "mgr -> e_msg_mgr_logined_list",
     &E::HandleUpdateMGROnlineMemberListMessage},
    {e_msg_join_conference, "mgr -> e_msg_join_conference", &E::HandleJoingConferenceMessage},
    {e_msg_cluster_server_list, "mcu -> e_msg_cluster_server_list",
     &E::HandleUpdateClusterServerListMessage},
    {e_msg_apply_speaking, "mcu -> e_msg_apply_speaking", &E::HandleVoiceRequest},
    {e_msg_apply_chairman_response, "mcu -> e_msg_apply_chairman_response",
     &E::HandleApplyForChairmanResponseMessage},
    {e_msg_chairman_sync_action, "mcu -> e_msg_chairman_sync_action",
     &E::HandleChairmanSyncActionMessage},
    {e_msg_memberlist_update, "mcu -> e_msg_memberlist_update", &E::HandleUpdateMemberListMessage},
    {e_msg_meeting_over, "mcu -> e_msg_meeting_over", &E::HandleMeetingOverMessage},
    {e_msg_request_video_upload, "mcu -> e_msg_request_video_upload",
     &E::HandleVideoUploadRequestMessage},
    {e_msg_stop_video_upload, "mcu -> e_msg_stop_video_upload", &E::HandleVideoStopUploadMessage},
    {e_msg_set_chairman, "mcu -> e_msg_set_chairman", &E::HandleChairmanSettingMessage},
    {e_msg_speaking_member_list, "mcu -> e_msg_speaking_member_list",
     &E::HandleVoiceMemberListUpdateMessage},
    {e_msg_start_chairman_sync, "mcu -> e_msg_start_chairman_sync",
     &E::HandleStartChairmanSyncMessage},
    {e_msg_stop_chairman_sync, "mcu -> e_msg_stop_chairman_sync",
     &E::HandleStopChairmanSyncMessage},
    {e_msg_banner_text, "mcu -> e_msg_banner_text", &E::HandleBannerTextSettingMessage},
    {e_msg_rolling_text, "mcu -> e_msg_rolling_text", &E::HandleRollingTexSettingtMeesage},
    {e_msg_start_chairman_speech_mode, "mcu -> e_msg_start_chairman_speech_mode",
     &E::HandleStartChairmanSpeechModeMessage},
    {e_msg_stop_chairman_speech_mode, "mcu -> e_msg_stop_chairman_speech_mode",
     &E::HandleStopChairmanSpeechModeMeesage},
    {e_msg_ptz_control_command, "mcu -> e_msg_ptz_control_command", &E::HandlePTZControlMessage},
    {e_msg_reconfig_encoder, "mcu -> e_msg_reconfig_encoder", &E::HandleReconfigEncoderMessage},
    {e_msg_notify_encoder_parameters, "mcu -> e_msg_notify_encoder_parameters",
     &E::HandleEncoderParametersNotifyMessage},
    {e_msg_notify_conference_coming_to_end, "mcu -> e_msg_notify_conference_coming_to_end",
     &E::HandleConferenceComingToEndMessage},
    {e_msg_kicked_by_chairman, "mcu -> e_msg_kicked_by_chairman",
     &E::HandleKickedByChairmanMessage},
    {e_msg_lock_unlock_status, "mcu -> e_msg_lock_unlock_status",
     &E::HandleUpdateConfLockStatusMessage},
    {e_msg_chat_message, "mcu -> e_msg_chat_message", &E::HandleChatMessage},
    {e_msg_whiteboard_action, "mcu -> e_msg_whiteboard_action",
     &E::HandleWhiteboardActionMessage},
    {e_msg_start_file_transfer, "mcu -> e_msg_start_file_transfer",
     &E::HandleStartFileTransferMessage},
    {e_msg_stop_file_transfer, "mcu -> e_msg_stop_file_transfer", nullptr},
    {e_msg_file_packet, "mcu -> e_msg_file_packet", &E::HandleFilePacketMessage},
    {e_msg_complete_file_transfer, "mcu -> e_msg_complete_file_transfer",
     &E::HandleCompleteFileTransferMessage},
    {e_msg_file_information, "mcu -> e_msg_file_information", &E::HandleFileInformationMessage},
    {e_msg_allow_file_transfer, "mcu -> e_msg_allow_file_transfer",
     &E::HandleAllowFileTransferMessage},
    {e_msg_collaborative_viewing_action, "mcu -> e_msg_collaborative_viewing_action",
     &E::HandleCollaborativeViewingActionMessage},
    {e_msg_app_sharing_action, "mcu -> e_msg_app_sharing_action",
     &E::HandleAppSharingActionMessage},
    {e_msg_vote_action, "mcu -> e_msg_vote_action", &E::HandleVoteActionMessage},
    {e_msg_allow_create_collaborative_viewing, "mcu -> e_msg_allow_create_collaborative_viewing",
     &E::HandleAllowCreateCollaborativeViewingMessage},
    {e_msg_allow_create_voting, "mcu -> e_msg_allow_create_voting",
     &E::HandleAllowCreateVotingMessage},
    {e_msg_ffplay_action, "mcu -> e_msg_ffplay_action", &E::HandleFFPlayActionMessage},
    {e_msg_set_data_conference_layout, "mcu -> e_msg_set_data_conference_layout",
     &E::HandleSetDataConferenceLayoutMessage},
    {e_msg_set_scroll_pos, "mcu -> e_msg_set_scroll_pos", &E::HandleScrollPosSettingMessage},
    {e_msg_apply_data_operation_right, "mcu -> e_msg_apply_data_operation_right",
     &E::HandleApplyDataOperationRightMessage},
    {e_msg_data_operation_member_list, "mcu -> e_msg_data_operation_member_list",
     &E::HandleDataOperationRightListMessage},
    {e_msg_terminals_network_status, "mcu -> e_msg_terminals_network_status",
     &E::HandleTerminalsNetworkStatusMessage},
  };
  for (const DispatchEntry& entry : table) {
    if (entry.msgId == msgId)
      return &entry;
  }
  return nullptr;
}

void CKIVProtocolImpl::DispatchMessage(const CMsgBuf& msg)
{
  const DispatchEntry* entry = FindDispatchEntry(msg.msgId);
  if (entry == nullptr)
    return;  // ids without an action are dropped silently
  PTRACE(2, "Processing message from " << entry->source);
  if (entry->handler != nullptr)
    (this->*entry->handler)(msg);
}

// ---------------------------------------------------------------------------
// Handlers of the dispatcher's own messages

void CKIVProtocolImpl::HandleKickedByChairmanMessage(const CMsgBuf& msg)
{
  // The server sends the removal to the members as well; only the member
  // it names has been removed.
  if (!m_pConnectionMgr->IsConferenceConnected())
    return;
  if (msg.extraParam != m_pConnectionMgr->GetOwnMemberId())
    return;
  if (CMCUCallback* sink = m_pMCUCallback)
    sink->OnKickedByChairman();
}

// The records of the data modules go to them whoever sent them: a member's
// own module keeps its user from drawing or browsing without the right, and
// the server decides who holds it. A record that crossed a change of right
// or chair on its way, or came before this terminal heard of the sender's
// right, is still what the sender's board or browser did; dropping it here
// would leave this member's board or page list different from everybody
// else's for the rest of the meeting. A record too short for its module is
// the module's to refuse.
void CKIVProtocolImpl::HandleWhiteboardActionMessage(const CMsgBuf& msg)
{
  if (CModuleSlot<CWhiteboard>::Use whiteboard(m_pWhiteboard); whiteboard)
    whiteboard->ReceiveAction(msg.GetBody(), msg.GetBodyLength());
}

void CKIVProtocolImpl::HandleCollaborativeViewingActionMessage(const CMsgBuf& msg)
{
  if (CModuleSlot<CWebShare>::Use webShare(m_pWebShare); webShare)
    webShare->ReceiveAction(msg.GetBody(), msg.GetBodyLength());
}

void CKIVProtocolImpl::HandleAppSharingActionMessage(const CMsgBuf& msg)
{
  if (CModuleSlot<CAppShare>::Use appShare(m_pAppShare); appShare)
    appShare->ReceiveAction(msg.GetBody(), msg.GetBodyLength());
}

void CKIVProtocolImpl::HandleVoteActionMessage(const CMsgBuf& msg)
{
  if (CModuleSlot<CVote>::Use vote(m_pVote); vote)
    vote->ReceiveAction(msg.GetBody(), msg.GetBodyLength());
}

void CKIVProtocolImpl::HandleAllowCreateCollaborativeViewingMessage(const CMsgBuf& /*msg*/)
{
  if (CModuleSlot<CWebShare>::Use webShare(m_pWebShare); webShare)
    webShare->SetReady();
}

void CKIVProtocolImpl::HandleAllowCreateVotingMessage(const CMsgBuf& /*msg*/)
{
  if (CModuleSlot<CVote>::Use vote(m_pVote); vote)
    vote->AllowCreateVoting();
}
