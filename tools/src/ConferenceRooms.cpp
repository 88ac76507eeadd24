/*
 * Keeps one Room per conference: members keyed by member id, the chairman, and the sync, lecture,
 * layout and data-tab state. Terminal requests come through HandleRequest and are checked field by
 * field. Any mismatch is reported through Fault; valid requests change the room or are passed on
 * with deliver_. The trigger methods change the same state from the simulator's side. Every method
 * that touches rooms_ takes mutex_, and the helpers expect it held. The lock flag, page size and
 * rights options live in state_ under its own mutex, always taken inside mutex_. Simulated members
 * appear in every list but are never sent anything.
 */
#include "ConferenceRooms.h"

#include <algorithm>

namespace kivsim {

namespace {

// Room-side cap on speakers: OnApplySpeaking refuses a grant once five members speak.
constexpr std::size_t kMaxSpeakers = 5;
constexpr std::uint32_t kMaxRequestNumber = 9000000;  // the terminal's rand() % 9000000
// Highest camera command and data tab accepted; OnCamera and OnDataTab fault above them.
constexpr std::uint32_t kMaxCameraCommand = 11;
constexpr std::uint32_t kMaxDataTab = 5;

// The conference is the upper 16 bits of a member id: member 0x00030005 belongs to conference 3.
std::uint32_t ConferenceOf(std::uint32_t memberId) { return memberId >> 16; }

// Accepts 1 to 10 digits, with one leading minus only when allowMinus. A lone "-" or empty text
// fails because start reaches the end. The digit count is bounded, not the value.
bool IsDecimal(const std::string& text, bool allowMinus) {
  std::size_t start = allowMinus && !text.empty() && text[0] == '-' ? 1 : 0;
  if (start == text.size() || text.size() - start > 10) return false;
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

bool IsFlag(const std::string& text) { return text == "0" || text == "1"; }

// True only for a body with groups that holds exactly one group of exactly items entries.
bool OneGroup(const ReceivedMessage& m, std::size_t items) {
  return m.hasGroups && m.groups.size() == 1 && m.groups[0].size() == items;
}

// Prefix of every fault text: the message id, then the sending member.
std::string Who(const ReceivedMessage& m, std::uint32_t from) {
  return std::to_string(m.msgId()) + " from " + std::to_string(from);
}

// The ids as the speaking and data-right lists carry them, unsigned or
// signed as the server is configured to write them.
std::string IdList(const std::vector<std::uint32_t>& ids, bool signedIds) {
  std::string text;
  for (std::uint32_t id : ids) {
    if (!text.empty()) text += ',';
    // In signed mode an id is written as int32, so 4294967295 appears as -1.
    text += signedIds ? std::to_string(static_cast<std::int32_t>(id)) : NumberText(id);
  }
  return text;
}

// The encoder classes a terminal announces its camera stream as.
bool IsEncoderClass(const std::string& width, const std::string& height) {
  static const char* const kClasses[][2] = {
      {"176", "144"}, {"352", "288"}, {"720", "576"}, {"1280", "720"}, {"1920", "1080"}};
  for (const auto& c : kClasses)
    if (width == c[0] && height == c[1]) return true;
  return false;
}

}  // namespace

ConferenceRooms::ConferenceRooms(SimState& state, Deliver deliver, Joined joined)
    : state_(state), deliver_(std::move(deliver)), joined_(std::move(joined)) {}

// Lists the same ids that HandleRequestLocked dispatches. An id added to only one of the two
// switches falls to the other's default.
bool ConferenceRooms::IsRequest(std::uint32_t msgId) {
  switch (msgId) {
    case e_msg_apply_speaking:
    case e_msg_cancel_speaking:
    case e_msg_apply_chairman:
    case e_msg_release_chairman:
    case e_msg_chairman_sync_action:
    case e_msg_start_chairman_sync:
    case e_msg_stop_chairman_sync:
    case e_msg_start_chairman_speech_mode:
    case e_msg_stop_chairman_speech_mode:
    case e_msg_ptz_control_command:
    case e_msg_reconfig_encoder:
    case e_msg_notify_encoder_parameters:
    case e_msg_kicked_by_chairman:
    case e_msg_set_conference_lock:
    case e_msg_chat_message:
    case e_msg_set_data_conference_layout:
    case e_msg_apply_data_operation_right:
    case e_msg_cancel_data_operation_right:
    case e_msg_start_network_status_report:
    case e_msg_stop_network_status_report:
    case e_msg_invite_member:
      return true;
    default:
      return false;
  }
}

// Removes every room without sending anything; the lock flags kept in state_ stay as they were.
void ConferenceRooms::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  rooms_.clear();
}

// --- Membership ---------------------------------------------------------

void ConferenceRooms::TerminalChanged(std::uint32_t memberId, bool reopened) {
  // joined_ is read under mutex_ for the member's current join state and name, then compared with
  // the room. Four cases follow: still in as a terminal, newly joined, gone while a terminal, or
  // nothing to do.
  std::lock_guard<std::mutex> lock(mutex_);
  std::string name;
  const bool joined = joined_(memberId, &name);
  const std::uint32_t conferenceId = ConferenceOf(memberId);
  Room* room = RoomOf(memberId);
  const Member* present = room ? MemberOf(*room, memberId) : nullptr;
  // A simulated member with the same id counts as not present, so the join branch below overwrites
  // it with the terminal.
  const bool isTerminal = present && !present->simulated;
  if (joined && isTerminal) {
    // Still in: a replaced signal channel learns the conference afresh.
    if (reopened) {
      SendMemberList(*room, memberId);
      SendStateTo(*room, memberId);
    }
    return;
  }
  if (joined) {
    // operator[] creates the room when this is the conference's first member.
    Room& r = rooms_[conferenceId];
    r.conferenceId = conferenceId;
    Member member;  // a simulated member of that id gives way to the terminal
    member.name = name;
    r.members[memberId] = member;
    // Everyone, the newcomer included, gets the new list; only the newcomer gets the chairman,
    // speakers and data rights.
    SendMemberList(r, kNoMember);
    SendStateTo(r, memberId);
    return;
  }
  // Not joined and not a terminal member: nothing to undo. Simulated members leave only through
  // RemoveSimulated.
  if (!isTerminal) return;
  // Erased first, so the leaver is neither in the new list nor sent it.
  room->members.erase(memberId);
  const bool wasChairman = room->chairman == memberId;
  if (wasChairman) EndChair(*room);
  SendMemberList(*room, kNoMember);
  // The chairman notice follows the list and goes out only when the leaver held the chair. It
  // carries room.chairman, which EndChair has just set to kNoMember.
  if (wasChairman) AnnounceChairman(*room, 0);
  // The room goes once its last member, terminal or simulated, has left.
  DropIfEmpty(conferenceId);
}

// --- Requests -----------------------------------------------------------

bool ConferenceRooms::HandleRequest(std::uint32_t memberId, const ReceivedMessage& message,
                                    bool fromTerminal) {
  // HandleRequestLocked fills chatTo only for a valid chat message. Each recipient then gets that
  // message unchanged, with the sender as sender id and its own extra parameter.
  std::vector<std::uint32_t> chatTo;
  const bool handled = HandleRequestLocked(memberId, message, fromTerminal, &chatTo);
  // Chat lines are written after the rooms' lock is given up: every member's
  // signal thread comes here, and sixteen members chatting would otherwise
  // write their lines one socket at a time behind each other.
  for (std::uint32_t to : chatTo)
    deliver_(to, message.msgId(), message.body, memberId, message.extraParam());
  return handled;
}

bool ConferenceRooms::HandleRequestLocked(std::uint32_t memberId, const ReceivedMessage& message,
                                          bool fromTerminal, std::vector<std::uint32_t>* chatTo) {
  std::lock_guard<std::mutex> lock(mutex_);
  Room* room = RoomOf(memberId);
  // Only requests from a terminal fault here; either way the result is false and nothing is
  // changed.
  if (!room || !MemberOf(*room, memberId)) {
    if (fromTerminal)
      Fault(Who(message, memberId) + ", who is in no conference (it left or never joined)");
    return false;
  }
  Room& r = *room;
  switch (message.msgId()) {
    case e_msg_apply_speaking: OnApplySpeaking(r, memberId, message); break;
    case e_msg_cancel_speaking: OnCancelSpeaking(r, memberId, message); break;
    case e_msg_apply_chairman: OnApplyChairman(r, memberId, message); break;
    case e_msg_release_chairman: OnReleaseChairman(r, memberId, message); break;
    case e_msg_start_chairman_sync:
    case e_msg_stop_chairman_sync:
    case e_msg_start_chairman_speech_mode:
    case e_msg_stop_chairman_speech_mode: OnSyncOrLecture(r, memberId, message); break;
    case e_msg_chairman_sync_action: OnLayout(r, memberId, message); break;
    case e_msg_set_data_conference_layout: OnDataTab(r, memberId, message); break;
    case e_msg_set_conference_lock: OnLock(r, memberId, message); break;
    case e_msg_kicked_by_chairman: OnKick(r, memberId, message); break;
    case e_msg_chat_message: *chatTo = ChatRecipients(r, memberId, message); break;
    case e_msg_apply_data_operation_right: OnApplyDataRight(r, memberId, message); break;
    case e_msg_cancel_data_operation_right: OnCancelDataRight(r, memberId, message); break;
    case e_msg_ptz_control_command: OnCamera(r, memberId, message); break;
    case e_msg_reconfig_encoder: OnReconfigEncoder(r, memberId, message); break;
    case e_msg_notify_encoder_parameters: OnEncoderAnnounced(r, memberId, message); break;
    case e_msg_invite_member: OnInvite(r, memberId, message); break;
    case e_msg_start_network_status_report:
    case e_msg_stop_network_status_report: OnNetworkReport(r, memberId, message); break;
    // Ids without a case return false and raise no fault.
    default: return false;
  }
  return true;
}

// The body is [target id, chair item, no-chair flag]. The check below demands that a no-chair flag
// of 1 goes with chair item 0, and that the chairman sends 0 and 0.
void ConferenceRooms::OnApplySpeaking(Room& room, std::uint32_t from, const ReceivedMessage& m) {
  if (!OneGroup(m, 3)) {
    Fault(Who(m, from) + " is not one group of 3 items");
    return;
  }
  const std::string& chairItem = m.groups[0][1];
  const std::string& noChairFlag = m.groups[0][2];
  const bool fromChairman = room.chairman == from;
  if (!IsDecimal(m.groups[0][0], false) || !IsDecimal(chairItem, false) || !IsFlag(noChairFlag) ||
      (noChairFlag == "1" && chairItem != "0") ||
      (fromChairman && (chairItem != "0" || noChairFlag != "0"))) {
    Fault(Who(m, from) + " carries [" + m.groups[0][0] + ", " + chairItem + ", " + noChairFlag +
          "]; the chairman is " + NumberText(room.chairman));
    return;
  }
  const std::uint32_t target = ReadNumber(m.groups[0][0]);
  // A member may ask only for itself; only the chairman gives the right to another member.
  if (target != from && !fromChairman) {
    Fault(Who(m, from) + " gives member " + NumberText(target) +
          " the speaking right without being the chairman");
    return;
  }
  Member* member = MemberOf(room, target);
  // An unknown target, or one already speaking, is ignored without a fault.
  if (!member || member->speaking) return;
  // With a chairman present, a member's own request goes to the chairman unchanged and nothing
  // changes here. The right is set only when the chairman sends an apply for that member.
  if (!fromChairman && room.chairman != kNoMember) {
    Send(room, room.chairman, m.msgId(), m.body, from, m.extraParam());
    return;
  }
  // Reached by the chairman's grants and by members' own requests in a room without chairman; both
  // count against kMaxSpeakers.
  const auto speakers = std::count_if(room.members.begin(), room.members.end(),
                                      [](const auto& e) { return e.second.speaking; });
  if (static_cast<std::size_t>(speakers) >= kMaxSpeakers) {
    // A member of a conference without chairman cannot know the count for
    // sure; the chairman's terminal checks it before it grants.
    if (fromChairman)
      Fault(Who(m, from) + " gives a sixth member (" + NumberText(target) +
            ") the speaking right");
    return;
  }
  member->speaking = true;
  // The whole speaking list goes to every terminal member.
  SendSpeakers(room, kNoMember);
}

void ConferenceRooms::OnCancelSpeaking(Room& room, std::uint32_t from, const ReceivedMessage& m) {
  if (!OneGroup(m, 1) || !IsDecimal(m.groups[0][0], false)) {
    Fault(Who(m, from) + " is not one group holding a member id");
    return;
  }
  const std::uint32_t target = ReadNumber(m.groups[0][0]);
  // Checked before the sender rule, so even the chairman cannot cancel its own right here;
  // SetSpeaking can.
  if (target == room.chairman) {
    Fault(Who(m, from) + " takes the chairman's own speaking right");
    return;
  }
  if (target != from && from != room.chairman) {
    Fault(Who(m, from) + " takes member " + NumberText(target) +
          "'s speaking right without being the chairman");
    return;
  }
  Member* member = MemberOf(room, target);
  // A target that is unknown or not speaking is ignored without a fault.
  if (!member || !member->speaking) return;
  member->speaking = false;
  SendSpeakers(room, kNoMember);
}

void ConferenceRooms::OnApplyChairman(Room& room, std::uint32_t from, const ReceivedMessage& m) {
  // The body is [own id, request number], where the id must match the sender exactly as NumberText
  // writes it.
  if (!OneGroup(m, 2) || m.groups[0][0] != NumberText(from) ||
      !IsDecimal(m.groups[0][1], false) || ReadNumber(m.groups[0][1]) >= kMaxRequestNumber) {
    Fault(Who(m, from) + " is not one group [own id, request number below 9000000]");
    return;
  }
  // Granted when the chair is empty or already the sender's. A repeated application from the
  // chairman is answered 1 but announces nothing.
  const bool granted = room.chairman == kNoMember || room.chairman == from;
  const bool changed = granted && room.chairman != from;
  // The answer is [granted flag, request number, current chairman, applicant], so a refused
  // applicant learns who holds the chair.
  if (granted) room.chairman = from;
  // The request number goes back as it came: the terminal matches it.
  Send(room, from, e_msg_apply_chairman_response,
       BuildBody({{granted ? "1" : "0", m.groups[0][1], NumberText(room.chairman),
                   NumberText(from)}}),
       0, 0);
  // Others learn the new chairman from the notice; the applicant is left out, having the answer.
  if (changed) AnnounceChairman(room, from);
}

void ConferenceRooms::OnReleaseChairman(Room& room, std::uint32_t from, const ReceivedMessage& m) {
  if (!OneGroup(m, 1) || m.groups[0][0] != NumberText(from)) {
    Fault(Who(m, from) + " is not one group holding the own id");
    return;
  }
  // From anybody else it is an application withdrawn after its answer
  // was not seen in time: nothing to give back.
  if (room.chairman != from) return;
  // EndChair also clears sync, lecture mode, layout, data tab and the conference lock, before
  // everyone is told there is no chairman.
  EndChair(room);
  AnnounceChairman(room, 0);
}

// Sync and lecture mode exclude each other: each start faults while the other is on. Stopping sync
// when it is off is accepted; stopping lecture mode when it is off is a fault.
void ConferenceRooms::OnSyncOrLecture(Room& room, std::uint32_t from, const ReceivedMessage& m) {
  if (!OneGroup(m, 1) || m.groups[0][0] != NumberText(from)) {
    Fault(Who(m, from) + " is not one group holding the own id");
    return;
  }
  if (!FromChairman(room, from, m)) return;
  switch (m.msgId()) {
    case e_msg_start_chairman_sync:
      if (room.lecture) {
        Fault(Who(m, from) + " starts synchronisation during lecture mode");
        return;
      }
      room.sync = true;
      break;
    case e_msg_stop_chairman_sync:
      room.sync = false;
      break;
    case e_msg_start_chairman_speech_mode:
      if (room.sync) {
        Fault(Who(m, from) + " starts lecture mode during synchronisation");
        return;
      }
      room.lecture = true;
      break;
    default:  // e_msg_stop_chairman_speech_mode
      if (!room.lecture) {
        Fault(Who(m, from) + " stops lecture mode that is not on");
        return;
      }
      room.lecture = false;
      break;
  }
  // The request goes on unchanged to every terminal member except the chairman who sent it.
  Broadcast(room, m.msgId(), m.body, from, m.extraParam(), from);
}

void ConferenceRooms::OnLayout(Room& room, std::uint32_t from, const ReceivedMessage& m) {
  // Group 0 [layout mode], then [i, member id, stream] for the windows 0
  // to 16, the last always [16, -1, 0].
  bool valid = m.hasGroups && m.groups.size() == 18 && m.groups[0].size() == 1 &&
               IsDecimal(m.groups[0][0], false);
  // The window groups sit at indices 1..17 and must number themselves 0..16 in that order.
  for (std::size_t i = 0; valid && i < 17; ++i) {
    const Group& g = m.groups[i + 1];
    valid = g.size() == 3 && g[0] == std::to_string(i) && IsDecimal(g[1], false) &&
            IsDecimal(g[2], false);
  }
  // The last window's id must be written unsigned as 4294967295; "-1" already fails the digit
  // check above.
  if (valid) valid = m.groups[17] == Group{"16", "4294967295", "0"};
  if (!valid) {
    Fault(Who(m, from) + " is not [mode] and 17 window groups ending with [16, 4294967295, 0]");
    return;
  }
  // The shape is checked before the sender, so a malformed layout faults for its shape whoever
  // sends it.
  if (!FromChairman(room, from, m)) return;
  if (!room.sync) {
    Fault(Who(m, from) + " sends a layout while synchronisation is off");
    return;
  }
  // All 18 groups, the mode group included, are kept for Snapshot until EndChair clears them.
  room.layout = m.groups;
  Broadcast(room, m.msgId(), m.body, from, m.extraParam(), from);
}

void ConferenceRooms::OnDataTab(Room& room, std::uint32_t from, const ReceivedMessage& m) {
  if (!OneGroup(m, 1) || !IsDecimal(m.groups[0][0], false) ||
      ReadNumber(m.groups[0][0]) > kMaxDataTab) {
    Fault(Who(m, from) + " is not one group holding a data tab 0-5");
    return;
  }
  if (!FromChairman(room, from, m)) return;
  if (!room.sync) {
    Fault(Who(m, from) + " sends the data tab while synchronisation is off");
    return;
  }
  // Kept for Snapshot; EndChair sets it back to -1.
  room.dataTab = static_cast<std::int32_t>(ReadNumber(m.groups[0][0]));
  Broadcast(room, m.msgId(), m.body, from, m.extraParam(), from);
}

void ConferenceRooms::OnLock(Room& room, std::uint32_t from, const ReceivedMessage& m) {
  if (!OneGroup(m, 2) || m.groups[0][0] != NumberText(from) || !IsFlag(m.groups[0][1])) {
    Fault(Who(m, from) + " is not one group [own id, 0 or 1]");
    return;
  }
  if (!FromChairman(room, from, m)) return;
  const bool locked = m.groups[0][1] == "1";
  // The flag is written into the conference's configuration in state_. Then every terminal member,
  // chairman included, gets a lock status message with sender 0 rather than the request itself.
  WriteLocked(room.conferenceId, locked);
  Broadcast(room, e_msg_lock_unlock_status, BuildBody({{locked ? "1" : "0"}}), 0, 0, 0);
}

// The target comes in the extra parameter, not in a body; a target outside the room is ignored.
void ConferenceRooms::OnKick(Room& room, std::uint32_t from, const ReceivedMessage& m) {
  if (!m.body.empty()) {
    Fault(Who(m, from) + " has a body (the removal is a header alone)");
    return;
  }
  if (!FromChairman(room, from, m)) return;
  const std::uint32_t target = m.extraParam();
  if (target == from) {
    Fault(Who(m, from) + " removes the chairman itself");
    return;
  }
  if (!MemberOf(room, target)) return;
  // Only the target is told, with the chairman as sender and the target as extra parameter; the
  // room is not changed here.
  Send(room, target, e_msg_kicked_by_chairman, std::string(), from, target);
}

std::vector<std::uint32_t> ConferenceRooms::ChatRecipients(const Room& room, std::uint32_t from,
                                                           const ReceivedMessage& m) {
  // [text, cbSize, dwMask, dwEffects, yHeight, yOffset, crTextColor,
  //  bCharSet, bPitchAndFamily, face name]; the signed ones may be negative.
  static const bool kSigned[] = {false, false, false, true, true, false, true, true};
  // kSigned holds one flag for each of items 1..8, the format numbers. The text at item 0 and the
  // face name at item 9 are not checked.
  bool valid = OneGroup(m, 10);
  for (std::size_t i = 0; valid && i < 8; ++i) valid = IsDecimal(m.groups[0][i + 1], kSigned[i]);
  if (!valid) {
    Fault(Who(m, from) + " is not one group of text, eight format numbers and the face name");
    return {};
  }
  // Simulated members have nobody to read a line.
  std::vector<std::uint32_t> to;
  // Extra parameter 0 means every other member; any other value names one recipient, and one
  // outside the room gets nothing.
  const std::uint32_t recipient = m.extraParam();
  for (const auto& entry : room.members) {
    const bool wanted = recipient == 0 ? entry.first != from : entry.first == recipient;
    if (wanted && !entry.second.simulated) to.push_back(entry.first);
  }
  return to;
}

// Works like speaking: a member's own request goes to the chairman when there is one. Without a
// chairman it is granted directly, here with no cap on holders.
void ConferenceRooms::OnApplyDataRight(Room& room, std::uint32_t from, const ReceivedMessage& m) {
  if (!OneGroup(m, 1) || !IsDecimal(m.groups[0][0], false)) {
    Fault(Who(m, from) + " is not one group holding a member id");
    return;
  }
  const std::uint32_t target = ReadNumber(m.groups[0][0]);
  const bool fromChairman = room.chairman == from;
  if (target != from && !fromChairman) {
    Fault(Who(m, from) + " gives member " + NumberText(target) +
          " the data-operation right without being the chairman");
    return;
  }
  Member* member = MemberOf(room, target);
  if (!member || member->dataRight) return;
  if (!fromChairman && room.chairman != kNoMember) {
    Send(room, room.chairman, m.msgId(), m.body, from, m.extraParam());
    return;
  }
  member->dataRight = true;
  // SendDataRights sends nothing while the dataRightLists option is off, but the flag changes all
  // the same.
  SendDataRights(room, kNoMember);
}

void ConferenceRooms::OnCancelDataRight(Room& room, std::uint32_t from, const ReceivedMessage& m) {
  if (!OneGroup(m, 1) || !IsDecimal(m.groups[0][0], false)) {
    Fault(Who(m, from) + " is not one group holding a member id");
    return;
  }
  const std::uint32_t target = ReadNumber(m.groups[0][0]);
  const bool fromChairman = room.chairman == from;
  // The chairman's own data right cannot be given up through this request.
  if (fromChairman && target == from) {
    Fault(Who(m, from) + " gives up the chairman's own data-operation right");
    return;
  }
  if (target != from && !fromChairman) {
    Fault(Who(m, from) + " takes member " + NumberText(target) +
          "'s data-operation right without being the chairman");
    return;
  }
  // The chairman takes the right from every member at once, holders or not.
  Member* member = MemberOf(room, target);
  if (!member || !member->dataRight) return;
  member->dataRight = false;
  SendDataRights(room, kNoMember);
}

// Only the chairman steers a camera, naming the target in the extra parameter; a target outside
// the room is ignored.
void ConferenceRooms::OnCamera(Room& room, std::uint32_t from, const ReceivedMessage& m) {
  if (!OneGroup(m, 1) || !IsDecimal(m.groups[0][0], false) ||
      ReadNumber(m.groups[0][0]) > kMaxCameraCommand) {
    Fault(Who(m, from) + " is not one group holding a camera command 0-11");
    return;
  }
  if (!FromChairman(room, from, m)) return;
  const std::uint32_t target = m.extraParam();
  if (target == from) {
    Fault(Who(m, from) + " steers the sender's own camera through the server");
    return;
  }
  // Forwarded with the chairman as sender and the target as extra parameter.
  if (MemberOf(room, target)) Send(room, target, m.msgId(), m.body, from, target);
}

void ConferenceRooms::OnReconfigEncoder(Room& room, std::uint32_t from, const ReceivedMessage& m) {
  bool valid = m.hasGroups && m.groups.size() == 2 && m.groups[0].size() == 5 &&
               m.groups[1].size() == 1 && IsFlag(m.groups[1][0]);
  // Only the first item, the stream, may be negative.
  for (std::size_t i = 0; valid && i < 5; ++i) valid = IsDecimal(m.groups[0][i], i == 0);
  if (!valid) {
    Fault(Who(m, from) + " is not [stream, width, height, frame rate, kbit/s] and [0 or 1]");
    return;
  }
  if (!FromChairman(room, from, m)) return;
  const std::uint32_t target = m.extraParam();
  if (target == from) {
    Fault(Who(m, from) + " reconfigures the sender's own encoder through the server");
    return;
  }
  // Like a camera command: forwarded only to a target in the room.
  if (MemberOf(room, target)) Send(room, target, m.msgId(), m.body, from, target);
}

void ConferenceRooms::OnEncoderAnnounced(Room& room, std::uint32_t from,
                                         const ReceivedMessage& m) {
  // The stream must be 0, and width and height must be one of the fixed encoder classes, such as
  // 352 by 288.
  bool valid = m.hasGroups && m.groups.size() == 2 && m.groups[0].size() == 5 &&
               m.groups[1].size() == 1 && IsFlag(m.groups[1][0]) && m.groups[0][0] == "0" &&
               IsEncoderClass(m.groups[0][1], m.groups[0][2]) &&
               IsDecimal(m.groups[0][3], false) && IsDecimal(m.groups[0][4], false);
  if (!valid) {
    Fault(Who(m, from) + " is not [0, class width, class height, frame rate, kbit/s] and [0 or 1]");
    return;
  }
  // A terminal announces to the chairman it knows, never to itself or to
  // nobody; one addressed to a chairman who has just left the role is
  // dropped (it crossed the change on the way).
  const std::uint32_t to = m.extraParam();
  if (to == from || to == 0 || to == kNoMember) {
    Fault(Who(m, from) + " is addressed to " + NumberText(to) +
          " (a member announces to the chairman, not to itself or nobody)");
    return;
  }
  // Reaches the chairman only when the address matches the current chairman; no fault is raised
  // otherwise.
  if (to == room.chairman) Send(room, room.chairman, m.msgId(), m.body, from, to);
}

// Checks the shape only; nothing is sent or changed.
void ConferenceRooms::OnInvite(Room&, std::uint32_t from, const ReceivedMessage& m) {
  if (!OneGroup(m, 1) || !IsDecimal(m.groups[0][0], false) || m.extraParam() != from)
    Fault(Who(m, from) + " is not one group holding the invited member id, with the own id as extra");
}

// Checks the header-only form; nothing else is done.
void ConferenceRooms::OnNetworkReport(Room&, std::uint32_t from, const ReceivedMessage& m) {
  if (!m.body.empty()) Fault(Who(m, from) + " has a body (the request is a header alone)");
}

// --- Triggers -------------------------------------------------------------

std::uint32_t ConferenceRooms::SimulatedCount(std::uint32_t conferenceId) const {
  // 0 for a conference that has no room.
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = rooms_.find(conferenceId);
  if (it == rooms_.end()) return 0;
  return static_cast<std::uint32_t>(
      std::count_if(it->second.members.begin(), it->second.members.end(),
                    [](const auto& e) { return e.second.simulated; }));
}

// The lock flag comes from the configuration even when there is no room; then every other field
// keeps its default.
RoomState ConferenceRooms::Snapshot(std::uint32_t conferenceId) const {
  RoomState out;
  out.conferenceId = conferenceId;
  // mutex_ is taken before ReadLocked, which takes state_.mutex inside it, keeping the one order
  // of the two locks.
  std::lock_guard<std::mutex> lock(mutex_);
  out.locked = ReadLocked(conferenceId);
  auto it = rooms_.find(conferenceId);
  if (it == rooms_.end()) return out;
  const Room& room = it->second;
  for (const auto& entry : room.members) {
    RoomMember m;
    m.memberId = entry.first;
    m.name = entry.second.name;
    m.listValue = entry.second.listValue;
    m.simulated = entry.second.simulated;
    m.speaking = entry.second.speaking;
    m.dataRight = entry.second.dataRight;
    out.members.push_back(m);
  }
  out.chairmanId = room.chairman;
  out.chairmanSync = room.sync;
  out.lectureMode = room.lecture;
  out.layout = room.layout;
  out.dataTab = room.dataTab;
  return out;
}

// Returns how many terminal members accepted the message, 0 when the conference has no room.
int ConferenceRooms::SendToRoom(std::uint32_t conferenceId, std::uint32_t msgId,
                                const std::string& body, std::uint32_t senderId,
                                std::uint32_t extraParam, std::uint32_t exceptMember) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = rooms_.find(conferenceId);
  if (it == rooms_.end()) return 0;
  return Broadcast(it->second, msgId, body, senderId, extraParam, exceptMember);
}

bool ConferenceRooms::SetChairman(std::uint32_t conferenceId, std::uint32_t memberId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = rooms_.find(conferenceId);
  // kNoMember clears the chair. Without a room only the lock flag is cleared; true is returned
  // either way.
  if (memberId == kNoMember) {
    if (it == rooms_.end()) {
      WriteLocked(conferenceId, false);
      return true;
    }
    EndChair(it->second);
    AnnounceChairman(it->second, 0);
    return true;
  }
  // The new chairman must be in the room, simulated or not.
  if (it == rooms_.end() || !MemberOf(it->second, memberId)) return false;
  // Set directly, without EndChair, so a previous chairman's sync, lecture mode, layout and data
  // tab stay.
  it->second.chairman = memberId;
  // Everyone is told, the new chairman included.
  AnnounceChairman(it->second, 0);
  return true;
}

bool ConferenceRooms::SetSpeaking(std::uint32_t memberId, bool speaking) {
  std::lock_guard<std::mutex> lock(mutex_);
  Room* room = RoomOf(memberId);
  Member* member = room ? MemberOf(*room, memberId) : nullptr;
  if (!member) return false;
  // No speaker cap here, unlike OnApplySpeaking, and the list is sent even when the flag did not
  // change.
  member->speaking = speaking;
  SendSpeakers(*room, kNoMember);
  return true;
}

bool ConferenceRooms::SetDataRight(std::uint32_t memberId, bool dataRight) {
  std::lock_guard<std::mutex> lock(mutex_);
  Room* room = RoomOf(memberId);
  Member* member = room ? MemberOf(*room, memberId) : nullptr;
  if (!member) return false;
  member->dataRight = dataRight;
  SendDataRights(*room, kNoMember);
  return true;
}

void ConferenceRooms::SetLocked(std::uint32_t conferenceId, bool locked) {
  std::lock_guard<std::mutex> lock(mutex_);
  WriteLocked(conferenceId, locked);
  auto it = rooms_.find(conferenceId);
  if (it != rooms_.end())
    Broadcast(it->second, e_msg_lock_unlock_status, BuildBody({{locked ? "1" : "0"}}), 0, 0, 0);
}

// Tells each terminal member the minutes left and returns how many accepted.
int ConferenceRooms::NotifyComingToEnd(std::uint32_t conferenceId, std::uint32_t minutes) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = rooms_.find(conferenceId);
  if (it == rooms_.end()) return 0;
  return Broadcast(it->second, e_msg_notify_conference_coming_to_end,
                   BuildBody({{NumberText(minutes)}}), 0, 0, 0);
}

std::vector<std::uint32_t> ConferenceRooms::EndMeeting(std::uint32_t conferenceId, int* told) {
  std::vector<std::uint32_t> terminals;
  std::lock_guard<std::mutex> lock(mutex_);
  // The lock is cleared even for a conference that has no room.
  WriteLocked(conferenceId, false);
  auto it = rooms_.find(conferenceId);
  if (it == rooms_.end()) {
    if (told) *told = 0;
    return terminals;
  }
  Room& room = it->second;
  // The meeting-over message goes out first, while every member is still in the room; told
  // receives the number that accepted.
  const int sent = Broadcast(room, e_msg_meeting_over, std::string(), 0, 0, 0);
  if (told) *told = sent;
  EndChair(room);
  // Simulated members are removed. Terminals stay with speaking and data rights cleared, and their
  // ids are returned.
  for (auto m = room.members.begin(); m != room.members.end();) {
    if (m->second.simulated) {
      m = room.members.erase(m);
      continue;
    }
    m->second.speaking = false;
    m->second.dataRight = false;
    terminals.push_back(m->first);
    ++m;
  }
  // The room survives whenever a terminal was in it.
  DropIfEmpty(conferenceId);
  return terminals;
}

bool ConferenceRooms::Kick(std::uint32_t memberId) {
  std::lock_guard<std::mutex> lock(mutex_);
  Room* room = RoomOf(memberId);
  if (!room || !MemberOf(*room, memberId)) return false;
  // Without a chairman the removal carries sender 0.
  const std::uint32_t sender = room->chairman == kNoMember ? 0 : room->chairman;
  return Send(*room, memberId, e_msg_kicked_by_chairman, std::string(), sender, memberId);
}

bool ConferenceRooms::AddSimulated(const SimulatedMember& added) {
  const std::uint32_t conferenceId = ConferenceOf(added.memberId);
  std::lock_guard<std::mutex> lock(mutex_);
  // Only a conference found in the configuration gets a room.
  if (!ConferenceKnown(conferenceId)) return false;
  Room& room = rooms_[conferenceId];
  room.conferenceId = conferenceId;
  // An id already in the room, terminal or simulated, is refused.
  if (room.members.count(added.memberId)) return false;
  Member member;
  member.name = added.name;
  member.listValue = added.listValue;
  member.simulated = true;
  // Simulated members show in the list terminals see, with the list value they were given.
  room.members[added.memberId] = member;
  SendMemberList(room, kNoMember);
  return true;
}

bool ConferenceRooms::RemoveSimulated(std::uint32_t memberId) {
  std::lock_guard<std::mutex> lock(mutex_);
  Room* room = RoomOf(memberId);
  Member* member = room ? MemberOf(*room, memberId) : nullptr;
  if (!member || !member->simulated) return false;
  room->members.erase(memberId);
  const bool wasChairman = room->chairman == memberId;
  if (wasChairman) EndChair(*room);
  SendMemberList(*room, kNoMember);
  if (wasChairman) AnnounceChairman(*room, 0);
  // Same order as a terminal leaving: erase, end the chair if held, send the list, announce, drop
  // an empty room.
  DropIfEmpty(room->conferenceId);
  return true;
}

// --- Helpers --------------------------------------------------------------

ConferenceRooms::Room* ConferenceRooms::RoomOf(std::uint32_t memberId) {
  // Finds the room by the id's conference part; null when that conference has none.
  auto it = rooms_.find(ConferenceOf(memberId));
  return it == rooms_.end() ? nullptr : &it->second;
}

ConferenceRooms::Member* ConferenceRooms::MemberOf(Room& room, std::uint32_t memberId) {
  auto it = room.members.find(memberId);
  return it == room.members.end() ? nullptr : &it->second;
}

void ConferenceRooms::DropIfEmpty(std::uint32_t conferenceId) {
  auto it = rooms_.find(conferenceId);
  if (it != rooms_.end() && it->second.members.empty()) rooms_.erase(it);
}

// Every fault is reported through state_.Error with a "conference: " prefix.
void ConferenceRooms::Fault(const std::string& text) { state_.Error("conference: " + text); }

bool ConferenceRooms::Send(const Room& room, std::uint32_t to, std::uint32_t msgId,
                           const std::string& body, std::uint32_t senderId,
                           std::uint32_t extraParam) {
  auto it = room.members.find(to);
  if (it == room.members.end() || it->second.simulated) return false;  // nobody to read it
  return deliver_(to, msgId, body, senderId, extraParam);
}

int ConferenceRooms::Broadcast(const Room& room, std::uint32_t msgId, const std::string& body,
                               std::uint32_t senderId, std::uint32_t extraParam,
                               std::uint32_t exceptMember) {
  int sent = 0;
  for (const auto& entry : room.members) {
    // Counts only deliveries that deliver_ reports as accepted.
    if (entry.first == exceptMember || entry.second.simulated) continue;
    if (deliver_(entry.first, msgId, body, senderId, extraParam)) ++sent;
  }
  return sent;
}

void ConferenceRooms::SendMemberList(const Room& room, std::uint32_t onlyTo) {
  // The page size is read under state_.mutex; 0 sends the whole list as one body.
  std::uint32_t pageSize;
  {
    std::lock_guard<std::mutex> lock(state_.mutex);
    pageSize = state_.config.memberListPageSize;
  }
  ParamGroups entries;
  // Each entry is [id, name, chairman flag, list value].
  for (const auto& entry : room.members)
    entries.push_back({NumberText(entry.first), entry.second.name,
                       entry.first == room.chairman ? "1" : "0",
                       NumberText(entry.second.listValue)});
  std::vector<std::string> pages;
  if (pageSize == 0) {
    pages.push_back(BuildBody(entries));
  } else {
    // The count is entries divided by page size, rounded up, and at least 1. Seven members at page
    // size 3 give 3 pages of 3, 3 and 1 entries, each led by [page count, page index]; an empty
    // room still gets one header-only page.
    const std::size_t count = std::max<std::size_t>(1, (entries.size() + pageSize - 1) / pageSize);
    for (std::size_t p = 0; p < count; ++p) {
      ParamGroups page{{NumberText(static_cast<std::uint32_t>(count)),
                        NumberText(static_cast<std::uint32_t>(p))}};
      const std::size_t first = p * pageSize;
      const std::size_t last = std::min<std::size_t>(entries.size(), first + pageSize);
      for (std::size_t i = first; i < last; ++i) page.push_back(entries[i]);
      pages.push_back(BuildBody(page));
    }
  }
  for (const auto& entry : room.members) {
    if (entry.second.simulated || (onlyTo != kNoMember && entry.first != onlyTo)) continue;
    // A member stops getting pages at its first failed delivery; the other members still get
    // theirs.
    for (const std::string& page : pages)
      if (!deliver_(entry.first, e_msg_memberlist_update, page, 0, 0)) break;
  }
}

// The three rights options are read under one lock, so each message is built from one reading.
ConferenceRooms::RightsReading ConferenceRooms::Reading() const {
  std::lock_guard<std::mutex> lock(state_.mutex);
  return {state_.config.signedRightsIds, state_.config.dataRightLists,
          state_.config.chairmanNotices};
}

void ConferenceRooms::SendStateTo(const Room& room, std::uint32_t to) {
  // The chairman notice goes only when there is a chairman and notices are switched on.
  if (room.chairman != kNoMember && Reading().chairmanNotices)
    Send(room, to, e_msg_set_chairman, BuildBody({{NumberText(room.chairman)}}), 0, 0);
  // The speaker and data-right lists go only when somebody holds them.
  for (const auto& entry : room.members) {
    if (entry.second.speaking) {
      SendSpeakers(room, to);
      break;
    }
  }
  for (const auto& entry : room.members) {
    if (entry.second.dataRight) {
      SendDataRights(room, to);
      break;
    }
  }
}

void ConferenceRooms::SendSpeakers(const Room& room, std::uint32_t onlyTo) {
  std::vector<std::uint32_t> ids;
  for (const auto& entry : room.members)
    if (entry.second.speaking) ids.push_back(entry.first);
  // With nobody speaking the id list is empty text, so the last cancel still reaches everyone.
  const std::string body = BuildBody({{IdList(ids, Reading().signedIds)}});
  if (onlyTo == kNoMember)
    Broadcast(room, e_msg_speaking_member_list, body, 0, 0, 0);
  else
    Send(room, onlyTo, e_msg_speaking_member_list, body, 0, 0);
}

void ConferenceRooms::SendDataRights(const Room& room, std::uint32_t onlyTo) {
  const RightsReading reading = Reading();
  if (!reading.dataRightLists) return;
  std::vector<std::uint32_t> ids;
  for (const auto& entry : room.members)
    if (entry.second.dataRight) ids.push_back(entry.first);
  const std::string body = BuildBody({{IdList(ids, reading.signedIds)}});
  if (onlyTo == kNoMember)
    Broadcast(room, e_msg_data_operation_member_list, body, 0, 0, 0);
  else
    Send(room, onlyTo, e_msg_data_operation_member_list, body, 0, 0);
}

void ConferenceRooms::AnnounceChairman(const Room& room, std::uint32_t exceptMember) {
  // Nothing is sent while chairman notices are off; otherwise the notice carries room.chairman as
  // it stands now.
  if (!Reading().chairmanNotices) return;
  Broadcast(room, e_msg_set_chairman, BuildBody({{NumberText(room.chairman)}}), 0, 0,
            exceptMember);
}

// Everything that hangs on a chairman goes with the chair, the conference lock included.
void ConferenceRooms::EndChair(Room& room) {
  room.chairman = kNoMember;
  room.sync = false;
  room.lecture = false;
  room.layout.clear();
  room.dataTab = -1;
  WriteLocked(room.conferenceId, false);
}

void ConferenceRooms::WriteLocked(std::uint32_t conferenceId, bool locked) {
  std::lock_guard<std::mutex> lock(state_.mutex);
  // Changes every configured conference with this id; an unknown id changes nothing.
  for (Conference& c : state_.config.conferences)
    if (c.id == conferenceId) c.locked = locked;
}

bool ConferenceRooms::ReadLocked(std::uint32_t conferenceId) const {
  std::lock_guard<std::mutex> lock(state_.mutex);
  for (const Conference& c : state_.config.conferences)
    if (c.id == conferenceId) return c.locked;
  // An unknown conference reads as unlocked.
  return false;
}

bool ConferenceRooms::ConferenceKnown(std::uint32_t conferenceId) const {
  std::lock_guard<std::mutex> lock(state_.mutex);
  for (const Conference& c : state_.config.conferences)
    if (c.id == conferenceId) return true;
  return false;
}

bool ConferenceRooms::FromChairman(const Room& room, std::uint32_t from,
                                   const ReceivedMessage& m) {
  // Any other sender faults with the current chairman named, and the caller returns without
  // change.
  if (room.chairman == from) return true;
  Fault(Who(m, from) + ", who is not the chairman (the chairman is " +
        NumberText(room.chairman) + ")");
  return false;
}

}  // namespace kivsim
