// The manager's and the conference server's handlers, each reached through
// the engine's dispatcher with a fuzzed body: a series of messages, each
// of an id the dispatcher has a handler for (chosen by one byte), with a
// sender and an extra parameter taken from the members the bodies name
// (or fuzzed), handed to the receipt hook and dispatched at once, with
// the engine in a session state and with a fuzzed own member id. The
// series lets one handler act on what others built (member lists,
// chairman, rights, synchronisation).
// Input: [state | own id] then records [id selector][sender][extra]
// [body length, 2 bytes little-endian][body].
// Properties: every message is dispatched at once, and the engine can
// always be taken down.
#include "EngineFuzzSupport.h"

#include <cstdint>
#include <cstdlib>

using namespace enginefuzz;

namespace {

const uint32_t kOwnIds[] = {327683, 0, 327684, 0xFFFFFFFFu};
const uint32_t kPeople[] = {0, 327683, 327684, 327685, 0xFFFFFFFFu, 1001, 65536, 5};

const uint32_t kHandled[] = {
    e_msg_conferencelist_update, e_msg_conference_members_count_update, e_msg_mgr_logined_list,
    e_msg_join_conference, e_msg_cluster_server_list, e_msg_apply_speaking,
    e_msg_apply_chairman_response, e_msg_chairman_sync_action, e_msg_memberlist_update,
    e_msg_meeting_over, e_msg_request_video_upload, e_msg_stop_video_upload, e_msg_set_chairman,
    e_msg_speaking_member_list, e_msg_start_chairman_sync, e_msg_stop_chairman_sync,
    e_msg_banner_text, e_msg_rolling_text, e_msg_start_chairman_speech_mode,
    e_msg_stop_chairman_speech_mode, e_msg_ptz_control_command, e_msg_reconfig_encoder,
    e_msg_notify_encoder_parameters, e_msg_notify_conference_coming_to_end,
    e_msg_kicked_by_chairman, e_msg_lock_unlock_status, e_msg_chat_message,
    e_msg_whiteboard_action, e_msg_complete_file_transfer, e_msg_file_information,
    e_msg_allow_file_transfer, e_msg_collaborative_viewing_action, e_msg_app_sharing_action,
    e_msg_vote_action, e_msg_allow_create_collaborative_viewing, e_msg_allow_create_voting,
    e_msg_set_data_conference_layout, e_msg_set_scroll_pos, e_msg_apply_data_operation_right,
    e_msg_data_operation_member_list, e_msg_terminals_network_status};

uint32_t Person(uint8_t selector)
{
  return kPeople[selector % (sizeof(kPeople) / sizeof(kPeople[0]))];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const SessionState state = static_cast<SessionState>(1 + data[0] % 3);  // a session
  const uint32_t ownId = kOwnIds[(data[0] >> 2) & 3];
  FuzzEngine engine(state, ownId);

  size_t pos = 1;
  while (pos + 5 <= size) {
    const uint32_t msgId = kHandled[data[pos] % (sizeof(kHandled) / sizeof(kHandled[0]))];
    const uint32_t sender = Person(data[pos + 1]);
    const uint32_t extra = Person(data[pos + 2]);
    size_t length = data[pos + 3] | static_cast<size_t>(data[pos + 4]) << 8;
    pos += 5;
    if (length > size - pos)
      length = size - pos;
    if (length > CMsgBuf::MaxBodyLength)
      length = CMsgBuf::MaxBodyLength;
    CMsgBuf msg;
    msg.SetPayload(data + pos, length, msgId, sender, extra);
    pos += length;
    if (engine.Receive(msg) != 1)
      std::abort();
  }
  return 0;
}
