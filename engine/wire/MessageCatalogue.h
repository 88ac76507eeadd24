// The catalogue of every signalling message id of the protocol: its name, the
// direction it travels and the connection or channel that carries it.
//
// Ids 1000000-1000010 are the manager's, 2000000-2000058 the conference
// server's; 1000005, 2000005, 2000014 and 2000052 are not used.
#pragma once

#include <cstddef>
#include <cstdint>

// Values are the ids as they travel on the wire. The manager's ids count up from 1000000 and the
// conference server's from 2000000. An unused id has no enumerator and no catalogue row, so
// FindMessage returns null for it.
enum KIVMessageId : std::uint32_t
{
  // Manager connection.
  e_msg_login_request = 1000000,
  // The catalogue gives it as manager to client, the reverse of the login request just above. Like
  // every manager id, its only carrier is e_carrier_manager.
  e_msg_login_response = 1000001,
  // Manager to client.
  e_msg_conferencelist_update = 1000002,
  // Manager to client.
  e_msg_conference_members_count_update = 1000003,
  // Client to manager. It is one of the four manager ids the client sends, with the login request,
  // the heartbeat and e_msg_mgr_invite_member.
  e_msg_logout = 1000004,
  // The id 1000005 is skipped, so FindMessage(1000005) is null and MessageName(1000005) gives "".
  e_msg_heartbeat = 1000006,
  // Manager to client.
  e_msg_mgr_logined_list = 1000007,
  // Client to manager on the manager connection. It is a separate id from e_msg_invite_member
  // (2000058), which goes to the conference server on channel 0.
  e_msg_mgr_invite_member = 1000008,
  // The catalogue gives it as manager to client.
  e_msg_join_conference = 1000009,
  // Highest manager id; manager to client.
  e_msg_cluster_server_list = 1000010,

  // Conference server channels.
  e_msg_open_channel = 2000000,
  // Only channel 0 carries this reply, while e_msg_open_channel may be sent on any of the three
  // TCP channels.
  e_msg_open_channel_response = 2000001,
  // Client to server on channel 0.
  e_msg_open_video = 2000002,
  e_msg_close_video = 2000003,
  // Listed as travelling both ways on channel 0.
  e_msg_apply_speaking = 2000004,
  // The id 2000005 is skipped.
  e_msg_cancel_speaking = 2000006,
  e_msg_apply_chairman = 2000007,
  e_msg_apply_chairman_response = 2000008,
  e_msg_release_chairman = 2000009,
  // Both directions, channel 0.
  e_msg_chairman_sync_action = 2000010,
  // Raw body carried on channel 1 only, in both directions; IsRawBodyMessage is true for it.
  e_msg_video_packet = 2000011,
  // Like e_msg_open_channel it has the carrier bits e_carrier_tcp_channels, so channels 0, 1 and 3
  // may each send it. It goes from client to server only.
  e_msg_channel_heartbeat = 2000012,
  // Client to server on channel 0.
  e_msg_leave_conference = 2000013,
  // The id 2000014 is skipped.
  e_msg_memberlist_update = 2000015,
  // Server to client on channel 0.
  e_msg_meeting_over = 2000016,
  e_msg_request_video_upload = 2000017,
  e_msg_stop_video_upload = 2000018,
  // Server to client.
  e_msg_set_chairman = 2000019,
  e_msg_speaking_member_list = 2000020,
  e_msg_start_chairman_sync = 2000021,
  e_msg_stop_chairman_sync = 2000022,
  e_msg_banner_text = 2000023,
  e_msg_rolling_text = 2000024,
  e_msg_start_chairman_speech_mode = 2000025,
  e_msg_stop_chairman_speech_mode = 2000026,
  // Both directions, channel 0.
  e_msg_ptz_control_command = 2000027,
  e_msg_reconfig_encoder = 2000028,
  e_msg_notify_encoder_parameters = 2000029,
  e_msg_notify_conference_coming_to_end = 2000030,
  // Listed as travelling both ways.
  e_msg_kicked_by_chairman = 2000031,
  e_msg_set_conference_lock = 2000032,
  e_msg_lock_unlock_status = 2000033,
  e_msg_chat_message = 2000034,
  // Raw body although it travels on the signal channel.
  e_msg_whiteboard_action = 2000035,
  // Carried on channel 3, while the stop, complete and information messages of a transfer travel
  // on channel 0.
  e_msg_start_file_transfer = 2000036,
  e_msg_stop_file_transfer = 2000037,
  // Raw body on channel 3 only.
  e_msg_file_packet = 2000038,
  e_msg_complete_file_transfer = 2000039,
  e_msg_file_information = 2000040,
  e_msg_request_file_transfer = 2000041,
  e_msg_allow_file_transfer = 2000042,
  // Raw body on channel 0, both directions; the same holds for the two ids after it.
  e_msg_collaborative_viewing_action = 2000043,
  e_msg_app_sharing_action = 2000044,
  e_msg_vote_action = 2000045,
  e_msg_allow_create_collaborative_viewing = 2000046,
  e_msg_allow_create_voting = 2000047,
  // Its carrier value is 0x04 | 0x02 = 0x06, the only catalogue row with two single-channel bits.
  e_msg_ffplay_action = 2000048,
  e_msg_set_data_conference_layout = 2000049,
  e_msg_set_scroll_pos = 2000050,
  e_msg_apply_data_operation_right = 2000051,
  // Follows 2000051, because 2000052 is skipped.
  e_msg_cancel_data_operation_right = 2000053,
  e_msg_data_operation_member_list = 2000054,
  e_msg_start_network_status_report = 2000055,
  e_msg_stop_network_status_report = 2000056,
  e_msg_terminals_network_status = 2000057,
  // Highest id in the catalogue; it stays the last row, since the rows are kept in ascending
  // order.
  e_msg_invite_member = 2000058,
};

// The connections that may carry a message, as a set of bits. The audio
// channel carries the voice engine's datagrams only, never a message.
enum KIVCarrier : std::uint8_t
{
  // What MessageCarrier returns for an id with no catalogue row.
  e_carrier_none = 0,
  e_carrier_manager = 0x01,  // the manager connection
  e_carrier_signal = 0x02,   // conference channel 0
  e_carrier_video = 0x04,    // conference channel 1
  e_carrier_data = 0x08,     // conference channel 3
  // Value 0x0E, every TCP channel bit but not the manager bit. For example,
  // MessageCarrier(e_msg_channel_heartbeat) & e_carrier_video is non-zero.
  e_carrier_tcp_channels = e_carrier_signal | e_carrier_video | e_carrier_data,
};

// Numbered from 0 in order, so e_dir_client_to_manager is 1 and e_dir_both is 5. No manager id
// uses e_dir_both in the catalogue.
enum KIVDirection : std::uint8_t
{
  e_dir_unknown = 0,
  e_dir_client_to_manager,
  e_dir_manager_to_client,
  e_dir_client_to_server,
  e_dir_server_to_client,
  e_dir_both,                // conference server to client and client to server
};

// One catalogue row. The array is inline constexpr, so a pointer returned by FindMessage stays
// valid for the whole run.
struct KIVMessageInfo
{
  // The rows must be in strictly ascending id order, because the lookup is a binary search that
  // relies on it.
  std::uint32_t id;
  // The spelling of the enumerator itself, a string literal.
  const char* name;
  KIVDirection direction;
  // An OR of KIVCarrier values, stored as uint8_t because OR-ing two enumerators yields an int.
  std::uint8_t carriers;     // KIVCarrier bits
  // True for seven rows: video and file packets, and the whiteboard, collaborative viewing, app
  // sharing, vote and playback actions.
  bool rawBody;              // raw bytes rather than parameter groups
};

// In ascending id order.
inline constexpr KIVMessageInfo kMessageCatalogue[] = {
  {e_msg_login_request, "e_msg_login_request", e_dir_client_to_manager, e_carrier_manager, false},
  {e_msg_login_response, "e_msg_login_response", e_dir_manager_to_client, e_carrier_manager, false},
  {e_msg_conferencelist_update, "e_msg_conferencelist_update", e_dir_manager_to_client, e_carrier_manager, false},
  {e_msg_conference_members_count_update, "e_msg_conference_members_count_update", e_dir_manager_to_client, e_carrier_manager, false},
  {e_msg_logout, "e_msg_logout", e_dir_client_to_manager, e_carrier_manager, false},
  {e_msg_heartbeat, "e_msg_heartbeat", e_dir_client_to_manager, e_carrier_manager, false},
  {e_msg_mgr_logined_list, "e_msg_mgr_logined_list", e_dir_manager_to_client, e_carrier_manager, false},
  {e_msg_mgr_invite_member, "e_msg_mgr_invite_member", e_dir_client_to_manager, e_carrier_manager, false},
  {e_msg_join_conference, "e_msg_join_conference", e_dir_manager_to_client, e_carrier_manager, false},
  {e_msg_cluster_server_list, "e_msg_cluster_server_list", e_dir_manager_to_client, e_carrier_manager, false},

  {e_msg_open_channel, "e_msg_open_channel", e_dir_client_to_server, e_carrier_tcp_channels, false},
  {e_msg_open_channel_response, "e_msg_open_channel_response", e_dir_server_to_client, e_carrier_signal, false},
  {e_msg_open_video, "e_msg_open_video", e_dir_client_to_server, e_carrier_signal, false},
  {e_msg_close_video, "e_msg_close_video", e_dir_client_to_server, e_carrier_signal, false},
  {e_msg_apply_speaking, "e_msg_apply_speaking", e_dir_both, e_carrier_signal, false},
  {e_msg_cancel_speaking, "e_msg_cancel_speaking", e_dir_client_to_server, e_carrier_signal, false},
  {e_msg_apply_chairman, "e_msg_apply_chairman", e_dir_client_to_server, e_carrier_signal, false},
  {e_msg_apply_chairman_response, "e_msg_apply_chairman_response", e_dir_server_to_client, e_carrier_signal, false},
  {e_msg_release_chairman, "e_msg_release_chairman", e_dir_client_to_server, e_carrier_signal, false},
  {e_msg_chairman_sync_action, "e_msg_chairman_sync_action", e_dir_both, e_carrier_signal, false},
  {e_msg_video_packet, "e_msg_video_packet", e_dir_both, e_carrier_video, true},
  {e_msg_channel_heartbeat, "e_msg_channel_heartbeat", e_dir_client_to_server, e_carrier_tcp_channels, false},
  {e_msg_leave_conference, "e_msg_leave_conference", e_dir_client_to_server, e_carrier_signal, false},
  {e_msg_memberlist_update, "e_msg_memberlist_update", e_dir_server_to_client, e_carrier_signal, false},
  {e_msg_meeting_over, "e_msg_meeting_over", e_dir_server_to_client, e_carrier_signal, false},
  {e_msg_request_video_upload, "e_msg_request_video_upload", e_dir_server_to_client, e_carrier_signal, false},
  {e_msg_stop_video_upload, "e_msg_stop_video_upload", e_dir_server_to_client, e_carrier_signal, false},
  {e_msg_set_chairman, "e_msg_set_chairman", e_dir_server_to_client, e_carrier_signal, false},
  {e_msg_speaking_member_list, "e_msg_speaking_member_list", e_dir_server_to_client, e_carrier_signal, false},
  {e_msg_start_chairman_sync, "e_msg_start_chairman_sync", e_dir_both, e_carrier_signal, false},
  {e_msg_stop_chairman_sync, "e_msg_stop_chairman_sync", e_dir_both, e_carrier_signal, false},
  {e_msg_banner_text, "e_msg_banner_text", e_dir_server_to_client, e_carrier_signal, false},
  {e_msg_rolling_text, "e_msg_rolling_text", e_dir_server_to_client, e_carrier_signal, false},
  {e_msg_start_chairman_speech_mode, "e_msg_start_chairman_speech_mode", e_dir_both, e_carrier_signal, false},
  {e_msg_stop_chairman_speech_mode, "e_msg_stop_chairman_speech_mode", e_dir_both, e_carrier_signal, false},
  {e_msg_ptz_control_command, "e_msg_ptz_control_command", e_dir_both, e_carrier_signal, false},
  {e_msg_reconfig_encoder, "e_msg_reconfig_encoder", e_dir_both, e_carrier_signal, false},
  {e_msg_notify_encoder_parameters, "e_msg_notify_encoder_parameters", e_dir_both, e_carrier_signal, false},
  {e_msg_notify_conference_coming_to_end, "e_msg_notify_conference_coming_to_end", e_dir_server_to_client, e_carrier_signal, false},
  {e_msg_kicked_by_chairman, "e_msg_kicked_by_chairman", e_dir_both, e_carrier_signal, false},
  {e_msg_set_conference_lock, "e_msg_set_conference_lock", e_dir_client_to_server, e_carrier_signal, false},
  {e_msg_lock_unlock_status, "e_msg_lock_unlock_status", e_dir_server_to_client, e_carrier_signal, false},
  {e_msg_chat_message, "e_msg_chat_message", e_dir_both, e_carrier_signal, false},
  {e_msg_whiteboard_action, "e_msg_whiteboard_action", e_dir_both, e_carrier_signal, true},
  {e_msg_start_file_transfer, "e_msg_start_file_transfer", e_dir_both, e_carrier_data, false},
  {e_msg_stop_file_transfer, "e_msg_stop_file_transfer", e_dir_both, e_carrier_signal, false},
  {e_msg_file_packet, "e_msg_file_packet", e_dir_both, e_carrier_data, true},
  {e_msg_complete_file_transfer, "e_msg_complete_file_transfer", e_dir_both, e_carrier_signal, false},
  {e_msg_file_information, "e_msg_file_information", e_dir_both, e_carrier_signal, false},
  {e_msg_request_file_transfer, "e_msg_request_file_transfer", e_dir_client_to_server, e_carrier_signal, false},
  {e_msg_allow_file_transfer, "e_msg_allow_file_transfer", e_dir_server_to_client, e_carrier_signal, false},
  {e_msg_collaborative_viewing_action, "e_msg_collaborative_viewing_action", e_dir_both, e_carrier_signal, true},
  {e_msg_app_sharing_action, "e_msg_app_sharing_action", e_dir_both, e_carrier_signal, true},
  {e_msg_vote_action, "e_msg_vote_action", e_dir_both, e_carrier_signal, true},
  {e_msg_allow_create_collaborative_viewing, "e_msg_allow_create_collaborative_viewing", e_dir_server_to_client, e_carrier_signal, false},
  {e_msg_allow_create_voting, "e_msg_allow_create_voting", e_dir_server_to_client, e_carrier_signal, false},
  // The media-playback module chooses the video or the signal queue per action.
  {e_msg_ffplay_action, "e_msg_ffplay_action", e_dir_both, e_carrier_video | e_carrier_signal, true},
  {e_msg_set_data_conference_layout, "e_msg_set_data_conference_layout", e_dir_both, e_carrier_signal, false},
  {e_msg_set_scroll_pos, "e_msg_set_scroll_pos", e_dir_both, e_carrier_signal, false},
  {e_msg_apply_data_operation_right, "e_msg_apply_data_operation_right", e_dir_both, e_carrier_signal, false},
  {e_msg_cancel_data_operation_right, "e_msg_cancel_data_operation_right", e_dir_client_to_server, e_carrier_signal, false},
  {e_msg_data_operation_member_list, "e_msg_data_operation_member_list", e_dir_server_to_client, e_carrier_signal, false},
  {e_msg_start_network_status_report, "e_msg_start_network_status_report", e_dir_client_to_server, e_carrier_signal, false},
  {e_msg_stop_network_status_report, "e_msg_stop_network_status_report", e_dir_client_to_server, e_carrier_signal, false},
  {e_msg_terminals_network_status, "e_msg_terminals_network_status", e_dir_server_to_client, e_carrier_signal, false},
  {e_msg_invite_member, "e_msg_invite_member", e_dir_client_to_server, e_carrier_signal, false},
};

// Counts the rows: 66 here, 10 manager ids and 56 conference server ids. A lookup therefore takes
// at most seven comparisons.
inline constexpr std::size_t kMessageCatalogueSize =
    sizeof(kMessageCatalogue) / sizeof(kMessageCatalogue[0]);

// The catalogue entry of an id; null for an id the protocol does not use.
const KIVMessageInfo* FindMessage(std::uint32_t id);

// "e_msg_chat_message" for 2000034; "" for an unused or unknown id, so that
// the result can always be written to a trace line.
const char* MessageName(std::uint32_t id);

// The KIVCarrier bits of the connections that carry the id;
// e_carrier_none for an unused or unknown id.
std::uint8_t MessageCarrier(std::uint32_t id);

// e_dir_unknown for an unused or unknown id.
KIVDirection MessageDirection(std::uint32_t id);

// Whether the body is raw bytes (video and file packets, the data modules'
// action records) rather than parameter groups; false for an unknown id.
bool IsRawBodyMessage(std::uint32_t id);
