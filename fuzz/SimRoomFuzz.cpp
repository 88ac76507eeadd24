// The simulator's room logic (ConferenceRooms) driven by a fuzzed stream of
// what terminals and the test do: joins, leaves, reopened channels,
// requests of every kind with fuzzed bodies, and the test's triggers.
// Bodies are built from fuzzed groups of telling items (ids of the
// members, flags, the layout's numbers) or taken raw, and read by the
// simulator's own body reader, as its conference server does.
// Properties, after every step, for each conference: the chairman is a
// member of the room or nobody; synchronisation and lecture mode are never
// both on; without a chairman neither is on, no layout is kept and the
// data tab is unset; at most five members speak unless the test said so.
#include "ConferenceRooms.h"
#include "FuzzInput.h"
#include "KivSimWire.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using namespace kivsim;

const std::uint32_t kConferences[] = {5, 6};

using fuzzinput::Input;

// Eight members: users 1-4 of conferences 5 and 6.
std::uint32_t MemberId(uint8_t selector)
{
  return kConferences[(selector >> 2) & 1] << 16 | ((selector & 3) + 1);
}

const std::uint32_t kRequests[] = {
    e_msg_apply_speaking, e_msg_cancel_speaking, e_msg_apply_chairman, e_msg_release_chairman,
    e_msg_chairman_sync_action, e_msg_start_chairman_sync, e_msg_stop_chairman_sync,
    e_msg_start_chairman_speech_mode, e_msg_stop_chairman_speech_mode,
    e_msg_ptz_control_command, e_msg_reconfig_encoder, e_msg_notify_encoder_parameters,
    e_msg_kicked_by_chairman, e_msg_set_conference_lock, e_msg_chat_message,
    e_msg_set_data_conference_layout, e_msg_apply_data_operation_right,
    e_msg_cancel_data_operation_right, e_msg_start_network_status_report,
    e_msg_stop_network_status_report, e_msg_invite_member};

std::string Item(Input& in, std::uint32_t from)
{
  static const char* const kTokens[] = {"0", "1", "2", "5", "16", "-1", "4294967295", "176",
                                        "144", "352", "288", "1280", "720", "11", "12",
                                        "8999999", "9000000", "", "x", "01"};
  const uint8_t b = in.Byte();
  switch (b % 4) {
    case 0: return NumberText(from);
    case 1: return NumberText(MemberId(b >> 2));
    case 2: return kTokens[(b >> 2) % (sizeof(kTokens) / sizeof(kTokens[0]))];
    default: return in.Bytes(b >> 5);
  }
}

std::string Body(Input& in, std::uint32_t from)
{
  const uint8_t shape = in.Byte();
  if (shape % 8 == 0)
    return in.Bytes(in.Byte() * 4u);  // raw bytes
  if (shape % 8 == 1)
    return std::string();
  ParamGroups groups(shape % 8 == 2 ? 18 : (shape >> 3) % 4);
  for (size_t g = 0; g < groups.size(); ++g) {
    const size_t items = groups.size() == 18 && g > 0 ? 3 : in.Byte() % 11;
    for (size_t i = 0; i < items; ++i)
      groups[g].push_back(groups.size() == 18 && g > 0 && i == 0 ? std::to_string(g - 1)
                                                                : Item(in, from));
  }
  return BuildBody(groups);
}

void Check(const ConferenceRooms& rooms, bool speakersSetByTest)
{
  for (std::uint32_t conference : kConferences) {
    const RoomState room = rooms.Snapshot(conference);
    std::set<std::uint32_t> members;
    size_t speakers = 0;
    for (const RoomMember& m : room.members) {
      members.insert(m.memberId);
      speakers += m.speaking ? 1 : 0;
      if (m.memberId >> 16 != conference)
        std::abort();
    }
    if (room.chairmanId != kNoMember && members.count(room.chairmanId) == 0)
      std::abort();
    if (room.chairmanSync && room.lectureMode)
      std::abort();
    if (room.chairmanId == kNoMember &&
        (room.chairmanSync || room.lectureMode || !room.layout.empty() || room.dataTab != -1))
      std::abort();
    if (!speakersSetByTest && speakers > 5)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Input in(data, size);
  SimState state;
  static const std::uint32_t kPageSizes[] = {0, 1, 2, 8};
  state.config.memberListPageSize = kPageSizes[in.Byte() % 4];
  for (std::uint32_t id : kConferences) {
    Conference c;
    c.id = id;
    state.config.conferences.push_back(c);
  }

  std::set<std::uint32_t> joined;
  size_t delivered = 0;
  ConferenceRooms rooms(
      state,
      [&](std::uint32_t memberId, std::uint32_t, const std::string& body, std::uint32_t,
          std::uint32_t) {
        if (body.size() > kMaxBodyLength)
          std::abort();  // no terminal could read it
        ++delivered;
        return joined.count(memberId) != 0;
      },
      [&](std::uint32_t memberId, std::string* name) {
        if (joined.count(memberId) == 0)
          return false;
        *name = "T" + std::to_string(memberId);
        return true;
      });

  bool speakersSetByTest = false;
  int steps = 0;
  while (!in.Empty() && ++steps <= 200) {
    const uint8_t op = in.Byte();
    const std::uint32_t member = MemberId(in.Byte());
    const std::uint32_t conference = member >> 16;
    switch (op % 9) {
      case 0:
        joined.insert(member);
        rooms.TerminalChanged(member, false);
        break;
      case 1:
        joined.erase(member);
        rooms.TerminalChanged(member, false);
        break;
      case 2:
        rooms.TerminalChanged(member, true);
        break;
      case 3:
      case 4: {
        ReceivedMessage message;
        message.side = Side::Conference;
        message.channel = kSignalChannel;
        message.peerId = member;
        message.header.msgId = kRequests[in.Byte() % (sizeof(kRequests) / sizeof(kRequests[0]))];
        const uint8_t extra = in.Byte();
        message.header.extraParam = extra % 4 == 0 ? 0 : extra % 4 == 1 ? member : MemberId(extra >> 2);
        message.header.senderId = member;
        message.body = Body(in, member);
        message.hasGroups = !message.body.empty() && ParseBody(message.body, message.groups);
        rooms.HandleRequest(member, message, joined.count(member) != 0);
        break;
      }
      case 5: {
        SimulatedMember m;
        m.memberId = member;
        m.name = in.Bytes(in.Byte() % 16);
        m.listValue = in.Byte();
        if (op & 0x10)
          rooms.RemoveSimulated(member);
        else
          rooms.AddSimulated(m);
        break;
      }
      case 6:
        rooms.SetChairman(conference, op & 0x10 ? kNoMember : member);
        break;
      case 7:
        speakersSetByTest = true;
        if (op & 0x10)
          rooms.SetSpeaking(member, (op & 0x20) != 0);
        else
          rooms.SetDataRight(member, (op & 0x20) != 0);
        break;
      default:
        switch ((op >> 4) % 4) {
          case 0: rooms.SetLocked(conference, (op & 0x40) != 0); break;
          case 1: rooms.NotifyComingToEnd(conference, in.Word()); break;
          case 2: rooms.Kick(member); break;
          default: rooms.EndMeeting(conference, nullptr); break;
        }
        break;
    }
    Check(rooms, speakersSetByTest);
  }
  (void)delivered;
  return 0;
}
