// The wire format as the servers speak it: the 16-byte message header and
// the parameter-group (XML) bodies. Written for the simulator alone, from
// the documented formats, so that it can tell a faulty terminal from a
// faulty simulator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kivsim {

constexpr std::uint16_t kHeaderVersion = 0x0100;
constexpr std::size_t kHeaderSize = 16;
constexpr std::uint32_t kMaxBodyLength = 65530;

// Message ids the servers send or receive.
enum MsgId : std::uint32_t {
  e_msg_login_request = 1000000,
  e_msg_login_response = 1000001,
  e_msg_conferencelist_update = 1000002,
  e_msg_conference_members_count_update = 1000003,
  e_msg_logout = 1000004,
  e_msg_heartbeat = 1000006,
  e_msg_mgr_logined_list = 1000007,
  e_msg_mgr_invite_member = 1000008,
  e_msg_join_conference = 1000009,
  e_msg_cluster_server_list = 1000010,

  e_msg_open_channel = 2000000,
  e_msg_open_channel_response = 2000001,
  e_msg_open_video = 2000002,
  e_msg_close_video = 2000003,
  e_msg_apply_speaking = 2000004,
  e_msg_cancel_speaking = 2000006,
  e_msg_apply_chairman = 2000007,
  e_msg_apply_chairman_response = 2000008,
  e_msg_release_chairman = 2000009,
  e_msg_chairman_sync_action = 2000010,
  e_msg_video_packet = 2000011,
  e_msg_channel_heartbeat = 2000012,
  e_msg_leave_conference = 2000013,
  e_msg_memberlist_update = 2000015,
  e_msg_meeting_over = 2000016,
  e_msg_request_video_upload = 2000017,
  e_msg_stop_video_upload = 2000018,
  e_msg_set_chairman = 2000019,
  e_msg_speaking_member_list = 2000020,
  e_msg_start_chairman_sync = 2000021,
  e_msg_stop_chairman_sync = 2000022,
  e_msg_banner_text = 2000023,
  e_msg_rolling_text = 2000024,
  e_msg_start_chairman_speech_mode = 2000025,
  e_msg_stop_chairman_speech_mode = 2000026,
  e_msg_ptz_control_command = 2000027,
  e_msg_reconfig_encoder = 2000028,
  e_msg_notify_encoder_parameters = 2000029,
  e_msg_notify_conference_coming_to_end = 2000030,
  e_msg_kicked_by_chairman = 2000031,
  e_msg_set_conference_lock = 2000032,
  e_msg_lock_unlock_status = 2000033,
  e_msg_chat_message = 2000034,
  e_msg_file_packet = 2000038,
  e_msg_allow_create_collaborative_viewing = 2000046,
  e_msg_set_data_conference_layout = 2000049,
  e_msg_apply_data_operation_right = 2000051,
  e_msg_cancel_data_operation_right = 2000053,
  e_msg_data_operation_member_list = 2000054,
  e_msg_start_network_status_report = 2000055,
  e_msg_stop_network_status_report = 2000056,
  e_msg_invite_member = 2000058,
};

// The decoded 16-byte header.
struct Header {
  std::uint16_t version = kHeaderVersion;
  std::uint32_t msgId = 0;
  std::uint32_t senderId = 0;
  std::uint32_t extraParam = 0;
  std::uint16_t bodyLength = 0;
};

using Group = std::vector<std::string>;
using ParamGroups = std::vector<Group>;

// Writes the 16 header bytes, big-endian, in wire order.
void EncodeHeader(const Header& header, std::uint8_t out[kHeaderSize]);
// Reads the 16 header bytes; never fails (the caller checks bodyLength).
Header DecodeHeader(const std::uint8_t in[kHeaderSize]);
// Header and body as one byte string; empty when the body is too long.
std::string EncodeMessage(std::uint32_t msgId, std::uint32_t senderId,
                          std::uint32_t extraParam, const std::string& body);

// The document text of a list of groups, as the servers write it.
std::string BuildBody(const ParamGroups& groups);
// Reads a body back into groups; false when it is not a document with the
// root "kiv" and its "ct". Missing groups and items shorten the lists.
bool ParseBody(const std::string& body, ParamGroups& groups);

// Numbers as items: unsigned decimal text (an id of -1 is 4294967295).
std::string NumberText(std::uint32_t value);
std::string SignedText(std::int32_t value);
// Leading decimal digits (an optional "-" first); 0 when there are none.
std::uint32_t ReadNumber(const std::string& text);
// Strict form for configuration and commands: the whole text is unsigned
// decimal digits of at most 32 bits; false (out unchanged) for anything else.
bool ParseNumber(const std::string& text, std::uint32_t& out);

}  // namespace kivsim
