// The conference functions of the simulated conference server: for every
// conference the members it holds (joined terminals and simulated
// members), the chairman, the speaking and data-operation rights, chairman
// synchronisation, lecture mode and the lock; the members' requests and
// what the server sends in answer (described at the top of KivSim.h).
// Decisions are taken from this state alone, never from what a terminal
// believes, so that a terminal's mistake shows instead of being shared.
#pragma once

#include "SimState.h"

#include <functional>
#include <map>
#include <mutex>

namespace kivsim {

class ConferenceRooms {
 public:
  // Writes one message to a terminal's signal channel; false when it has
  // none. Called with the rooms' lock held.
  using Deliver = std::function<bool(std::uint32_t memberId, std::uint32_t msgId,
                                     const std::string& body, std::uint32_t senderId,
                                     std::uint32_t extraParam)>;
  // Whether the conference server holds the member as joined now, and its
  // name. Called with the rooms' lock held.
  using Joined = std::function<bool(std::uint32_t memberId, std::string* name)>;

  ConferenceRooms(SimState& state, Deliver deliver, Joined joined);

  // The ids a member sends to the conference server about the conference.
  static bool IsRequest(std::uint32_t msgId);

  void Clear();
  // A terminal joined or left (the caller has changed its joined state);
  // the room follows whatever the server holds now, so that a leave and a
  // rejoin racing on two channel threads end as the server ended.
  // 'reopened': its signal channel was replaced while it stayed joined.
  void TerminalChanged(std::uint32_t memberId, bool reopened);
  // A request of a member on its signal channel; false when the member is
  // in no conference (a protocol error when 'fromTerminal').
  bool HandleRequest(std::uint32_t memberId, const ReceivedMessage& message, bool fromTerminal);

  std::uint32_t SimulatedCount(std::uint32_t conferenceId) const;
  RoomState Snapshot(std::uint32_t conferenceId) const;

  // The test's triggers (Simulator's functions of the same names).
  int SendToRoom(std::uint32_t conferenceId, std::uint32_t msgId, const std::string& body,
                 std::uint32_t senderId, std::uint32_t extraParam, std::uint32_t exceptMember);
  bool SetChairman(std::uint32_t conferenceId, std::uint32_t memberId);
  bool SetSpeaking(std::uint32_t memberId, bool speaking);
  bool SetDataRight(std::uint32_t memberId, bool dataRight);
  void SetLocked(std::uint32_t conferenceId, bool locked);
  int NotifyComingToEnd(std::uint32_t conferenceId, std::uint32_t minutes);
  // Returns the terminals that were in the conference.
  std::vector<std::uint32_t> EndMeeting(std::uint32_t conferenceId, int* told);
  bool Kick(std::uint32_t memberId);
  bool AddSimulated(const SimulatedMember& member);
  bool RemoveSimulated(std::uint32_t memberId);

 private:
  // HandleRequest under mutex_; the chat line's recipients come back to be
  // written after it.
  bool HandleRequestLocked(std::uint32_t memberId, const ReceivedMessage& message,
                           bool fromTerminal, std::vector<std::uint32_t>* chatTo);
  struct Member {
    std::string name;
    std::uint32_t listValue = 1;
    bool simulated = false;
    bool speaking = false;
    bool dataRight = false;
  };
  struct Room {
    std::uint32_t conferenceId = 0;
    std::map<std::uint32_t, Member> members;
    std::uint32_t chairman = kNoMember;
    bool sync = false;
    bool lecture = false;
    ParamGroups layout;
    std::int32_t dataTab = -1;
  };

  // Everything below runs with mutex_ held.
  Room* RoomOf(std::uint32_t memberId);
  Member* MemberOf(Room& room, std::uint32_t memberId);
  void DropIfEmpty(std::uint32_t conferenceId);
  void Fault(const std::string& text);
  bool Send(const Room& room, std::uint32_t to, std::uint32_t msgId, const std::string& body,
            std::uint32_t senderId, std::uint32_t extraParam);
  int Broadcast(const Room& room, std::uint32_t msgId, const std::string& body,
                std::uint32_t senderId, std::uint32_t extraParam, std::uint32_t exceptMember);
  void SendMemberList(const Room& room, std::uint32_t onlyTo);
  // The readings of the rights and the chair the server is configured for.
  struct RightsReading {
    bool signedIds;
    bool dataRightLists;
    bool chairmanNotices;
  };
  RightsReading Reading() const;
  void SendStateTo(const Room& room, std::uint32_t to);
  void SendSpeakers(const Room& room, std::uint32_t onlyTo);
  void SendDataRights(const Room& room, std::uint32_t onlyTo);
  void AnnounceChairman(const Room& room, std::uint32_t exceptMember);
  // The role ends: modes and lock end with it (the terminals do the same).
  void EndChair(Room& room);
  void WriteLocked(std::uint32_t conferenceId, bool locked);
  bool ReadLocked(std::uint32_t conferenceId) const;
  bool ConferenceKnown(std::uint32_t conferenceId) const;
  bool FromChairman(const Room& room, std::uint32_t from, const ReceivedMessage& m);

  void OnApplySpeaking(Room& room, std::uint32_t from, const ReceivedMessage& m);
  void OnCancelSpeaking(Room& room, std::uint32_t from, const ReceivedMessage& m);
  void OnApplyChairman(Room& room, std::uint32_t from, const ReceivedMessage& m);
  void OnReleaseChairman(Room& room, std::uint32_t from, const ReceivedMessage& m);
  void OnSyncOrLecture(Room& room, std::uint32_t from, const ReceivedMessage& m);
  void OnLayout(Room& room, std::uint32_t from, const ReceivedMessage& m);
  void OnDataTab(Room& room, std::uint32_t from, const ReceivedMessage& m);
  void OnLock(Room& room, std::uint32_t from, const ReceivedMessage& m);
  void OnKick(Room& room, std::uint32_t from, const ReceivedMessage& m);
  // The members a chat line goes to (none when it is malformed).
  std::vector<std::uint32_t> ChatRecipients(const Room& room, std::uint32_t from,
                                            const ReceivedMessage& m);
  void OnApplyDataRight(Room& room, std::uint32_t from, const ReceivedMessage& m);
  void OnCancelDataRight(Room& room, std::uint32_t from, const ReceivedMessage& m);
  void OnCamera(Room& room, std::uint32_t from, const ReceivedMessage& m);
  void OnReconfigEncoder(Room& room, std::uint32_t from, const ReceivedMessage& m);
  void OnEncoderAnnounced(Room& room, std::uint32_t from, const ReceivedMessage& m);
  void OnInvite(Room& room, std::uint32_t from, const ReceivedMessage& m);
  void OnNetworkReport(Room& room, std::uint32_t from, const ReceivedMessage& m);

  SimState& state_;
  Deliver deliver_;
  Joined joined_;
  // Guards rooms_. Held while a change is sent out, so that every terminal
  // sees the changes in one order and the pages of a list stay together.
  // Taken before the conference server's own lock, never after it.
  mutable std::mutex mutex_;
  std::map<std::uint32_t, Room> rooms_;  // by conference id
};

}  // namespace kivsim
