// The message catalogue against the protocol's table of ids, names,
// directions and carriers, written out here as the protocol documents them.
#include "MessageCatalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// One row of the protocol's message table kept as its own text, so the catalogue is compared with
// the table's words through CarrierBits and DirectionOf rather than with the catalogue's enum
// values.
struct DocumentedMessage
{
  // The numeric id, which is also the key the catalogue lookups take.
  std::uint32_t id;
  const char* name;
  const char* direction;  // "C>M", "M>C", "C>S", "S>C", "both"
  const char* carrier;    // as the protocol's table words it
  // Expected result of IsRawBodyMessage for this id.
  bool raw;
};

// Every id in use, in the protocol's own order.
const DocumentedMessage kDocumented[] = {
  {1000000, "e_msg_login_request", "C>M", "manager", false},
  {1000001, "e_msg_login_response", "M>C", "manager", false},
  {1000002, "e_msg_conferencelist_update", "M>C", "manager", false},
  {1000003, "e_msg_conference_members_count_update", "M>C", "manager", false},
  {1000004, "e_msg_logout", "C>M", "manager", false},
  {1000006, "e_msg_heartbeat", "C>M", "manager", false},
  {1000007, "e_msg_mgr_logined_list", "M>C", "manager", false},
  {1000008, "e_msg_mgr_invite_member", "C>M", "manager", false},
  {1000009, "e_msg_join_conference", "M>C", "manager", false},
  {1000010, "e_msg_cluster_server_list", "M>C", "manager", false},
  {2000000, "e_msg_open_channel", "C>S", "each TCP channel", false},
  {2000001, "e_msg_open_channel_response", "S>C", "signal", false},
  {2000002, "e_msg_open_video", "C>S", "signal", false},
  {2000003, "e_msg_close_video", "C>S", "signal", false},
  {2000004, "e_msg_apply_speaking", "both", "signal", false},
  {2000006, "e_msg_cancel_speaking", "C>S", "signal", false},
  {2000007, "e_msg_apply_chairman", "C>S", "signal", false},
  {2000008, "e_msg_apply_chairman_response", "S>C", "signal", false},
  {2000009, "e_msg_release_chairman", "C>S", "signal", false},
  {2000010, "e_msg_chairman_sync_action", "both", "signal", false},
  {2000011, "e_msg_video_packet", "both", "video", true},
  {2000012, "e_msg_channel_heartbeat", "C>S", "signal, video, data", false},
  {2000013, "e_msg_leave_conference", "C>S", "signal", false},
  {2000015, "e_msg_memberlist_update", "S>C", "signal", false},
  {2000016, "e_msg_meeting_over", "S>C", "signal", false},
  {2000017, "e_msg_request_video_upload", "S>C", "signal", false},
  {2000018, "e_msg_stop_video_upload", "S>C", "signal", false},
  {2000019, "e_msg_set_chairman", "S>C", "signal", false},
  {2000020, "e_msg_speaking_member_list", "S>C", "signal", false},
  {2000021, "e_msg_start_chairman_sync", "both", "signal", false},
  {2000022, "e_msg_stop_chairman_sync", "both", "signal", false},
  {2000023, "e_msg_banner_text", "S>C", "signal", false},
  {2000024, "e_msg_rolling_text", "S>C", "signal", false},
  {2000025, "e_msg_start_chairman_speech_mode", "both", "signal", false},
  {2000026, "e_msg_stop_chairman_speech_mode", "both", "signal", false},
  {2000027, "e_msg_ptz_control_command", "both", "signal", false},
  {2000028, "e_msg_reconfig_encoder", "both", "signal", false},
  {2000029, "e_msg_notify_encoder_parameters", "both", "signal", false},
  {2000030, "e_msg_notify_conference_coming_to_end", "S>C", "signal", false},
  {2000031, "e_msg_kicked_by_chairman", "both", "signal", false},
  {2000032, "e_msg_set_conference_lock", "C>S", "signal", false},
  {2000033, "e_msg_lock_unlock_status", "S>C", "signal", false},
  {2000034, "e_msg_chat_message", "both", "signal", false},
  {2000035, "e_msg_whiteboard_action", "both", "signal", true},
  {2000036, "e_msg_start_file_transfer", "both", "data", false},
  {2000037, "e_msg_stop_file_transfer", "both", "signal", false},
  {2000038, "e_msg_file_packet", "both", "data", true},
  {2000039, "e_msg_complete_file_transfer", "both", "signal", false},
  {2000040, "e_msg_file_information", "both", "signal", false},
  {2000041, "e_msg_request_file_transfer", "C>S", "signal", false},
  {2000042, "e_msg_allow_file_transfer", "S>C", "signal", false},
  {2000043, "e_msg_collaborative_viewing_action", "both", "signal", true},
  {2000044, "e_msg_app_sharing_action", "both", "signal", true},
  {2000045, "e_msg_vote_action", "both", "signal", true},
  {2000046, "e_msg_allow_create_collaborative_viewing", "S>C", "signal", false},
  {2000047, "e_msg_allow_create_voting", "S>C", "signal", false},
  {2000048, "e_msg_ffplay_action", "both", "video or signal", true},
  {2000049, "e_msg_set_data_conference_layout", "both", "signal", false},
  {2000050, "e_msg_set_scroll_pos", "both", "signal", false},
  {2000051, "e_msg_apply_data_operation_right", "both", "signal", false},
  {2000053, "e_msg_cancel_data_operation_right", "C>S", "signal", false},
  {2000054, "e_msg_data_operation_member_list", "S>C", "signal", false},
  {2000055, "e_msg_start_network_status_report", "C>S", "signal", false},
  {2000056, "e_msg_stop_network_status_report", "C>S", "signal", false},
  {2000057, "e_msg_terminals_network_status", "S>C", "signal", false},
  {2000058, "e_msg_invite_member", "C>S", "signal", false},
};

// The carrier words of the protocol's table as connection bits:
// manager 1, signal 2, video 4, data 8.
std::uint8_t CarrierBits(const std::string& text)
{
  // Each single carrier word maps to one bit, and the combined phrases map to the OR of their
  // bits; "signal, video, data" gives 0x02|0x04|0x08 = 0x0E.
  if (text == "manager")
    return 0x01;
  if (text == "signal")
    return 0x02;
  if (text == "video")
    return 0x04;
  if (text == "data")
    return 0x08;
  // "each TCP channel" is read as the same set as "signal, video, data", so e_msg_open_channel is
  // expected on the signal, video and data connections but not on the manager one.
  if (text == "each TCP channel" || text == "signal, video, data")
    return 0x02 | 0x04 | 0x08;
  // "video or signal" gives 0x06, the message being allowed on either of the two connections.
  if (text == "video or signal")
    return 0x04 | 0x02;
  // An unknown word fails the running test and still returns 0xFF, a value none of the words above
  // yields, so the comparison that follows fails too and names the id through SCOPED_TRACE.
  ADD_FAILURE() << "carrier not in the protocol's table: " << text;
  return 0xFF;
}

// Maps the table's direction shorthand onto the catalogue's enumerators: C, M and S stand for
// client, manager and server as the enumerator names show, and "both" for either way.
KIVDirection DirectionOf(const std::string& text)
{
  if (text == "C>M")
    return e_dir_client_to_manager;
  if (text == "M>C")
    return e_dir_manager_to_client;
  if (text == "C>S")
    return e_dir_client_to_server;
  if (text == "S>C")
    return e_dir_server_to_client;
  if (text == "both")
    return e_dir_both;
  // As in CarrierBits, an unknown word fails the test; e_dir_unknown is also what the catalogue
  // reports for ids it does not hold.
  ADD_FAILURE() << "direction not in the protocol's table: " << text;
  return e_dir_unknown;
}

// For each documented row FindMessage must return an entry with the same id, and name, direction,
// carrier bits and raw flag must agree; SCOPED_TRACE tags each failure with the id, and the ASSERT
// ends the test before a null entry would be dereferenced.
TEST(MessageCatalogueTest, EveryDocumentedIdHasItsNameDirectionAndCarrier)
{
  for (const DocumentedMessage& message : kDocumented) {
    SCOPED_TRACE(message.id);
    const KIVMessageInfo* entry = FindMessage(message.id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->id, message.id);
    // The name is checked through MessageName and through the entry's own field, so both lookup
    // paths must agree.
    EXPECT_STREQ(MessageName(message.id), message.name);
    EXPECT_STREQ(entry->name, message.name);
    EXPECT_EQ(MessageDirection(message.id), DirectionOf(message.direction));
    EXPECT_EQ(MessageCarrier(message.id), CarrierBits(message.carrier));
    EXPECT_EQ(IsRawBodyMessage(message.id), message.raw);
  }
}

// The catalogue must have exactly the table's 66 rows, every catalogue id must be documented and
// no name may appear twice. With the first test requiring every documented id to be found, equal
// counts also leave no room for an id listed twice.
TEST(MessageCatalogueTest, HoldsNoIdBeyondTheDocumentedOnes)
{
  EXPECT_EQ(kMessageCatalogueSize, sizeof(kDocumented) / sizeof(kDocumented[0]));
  std::set<std::uint32_t> documented;
  for (const DocumentedMessage& message : kDocumented)
    documented.insert(message.id);
  std::set<std::string> names;
  // Iterating kMessageCatalogue reads the array itself, not only what FindMessage returns.
  for (const KIVMessageInfo& entry : kMessageCatalogue) {
    EXPECT_EQ(documented.count(entry.id), 1u) << entry.id;
    EXPECT_TRUE(names.insert(entry.name).second) << "name used twice: " << entry.name;
  }
}

// Ids the table skips inside its two ranges, and ids below, between and past those ranges up to
// 0xFFFFFFFF, must all be unknown: no entry, no carrier, unknown direction, not raw.
TEST(MessageCatalogueTest, UnusedAndForeignIdsAreUnknown)
{
  const std::uint32_t unknown[] = {1000005, 2000005, 2000014, 2000052,   // not used
                                   0, 999999, 1000011, 1999999, 2000059, 0xFFFFFFFFu};
  for (std::uint32_t id : unknown) {
    SCOPED_TRACE(id);
    EXPECT_EQ(FindMessage(id), nullptr);
    // The name of an unknown id must be a non-null empty string; the ASSERT keeps EXPECT_STREQ
    // from running on null.
    ASSERT_NE(MessageName(id), nullptr);
    EXPECT_STREQ(MessageName(id), "");
    EXPECT_EQ(MessageCarrier(id), e_carrier_none);
    EXPECT_EQ(MessageDirection(id), e_dir_unknown);
    EXPECT_FALSE(IsRawBodyMessage(id));
  }
}

// The enumerators are compared with literal numbers because the other tests look ids up by the
// table's numbers and never use the enumerators, so a shifted enum value would pass them
// unnoticed.
TEST(MessageCatalogueTest, EnumeratorsCarryTheDocumentedNumbers)
{
  // A few ids the engine's code names directly, checked against the numbers
  // the servers send.
  struct Case { std::uint32_t value; std::uint32_t expected; };
  const Case cases[] = {
    {e_msg_login_request, 1000000},        {e_msg_heartbeat, 1000006},
    {e_msg_cluster_server_list, 1000010},  {e_msg_open_channel, 2000000},
    {e_msg_video_packet, 2000011},         {e_msg_channel_heartbeat, 2000012},
    {e_msg_memberlist_update, 2000015},    {e_msg_kicked_by_chairman, 2000031},
    {e_msg_chat_message, 2000034},         {e_msg_whiteboard_action, 2000035},
    {e_msg_file_packet, 2000038},          {e_msg_ffplay_action, 2000048},
    {e_msg_cancel_data_operation_right, 2000053},
    {e_msg_invite_member, 2000058},
  };
  // Each case compares the enumerator's value with the number the table gives for it.
  for (const Case& c : cases)
    EXPECT_EQ(c.value, c.expected);
  // Each enumerator's catalogue name is its own spelling.
  EXPECT_STREQ(MessageName(e_msg_collaborative_viewing_action),
               "e_msg_collaborative_viewing_action");
  // MessageName of an enumerator must be the enumerator's own spelling, which ties the enum and
  // the catalogue's names together.
  EXPECT_STREQ(MessageName(e_msg_notify_conference_coming_to_end),
               "e_msg_notify_conference_coming_to_end");
}

}  // namespace
