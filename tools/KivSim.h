// The conference-server simulator: a manager server, a conference server
// (signal/data, video and audio ports) and media-server probe responders,
// run in-process on the listen address with ephemeral ports. Tests start
// one, point a terminal at its ports, and assert on what it received.
//
//   kivsim::SimConfig config;
//   config.AddAccount("alice", "secret", "Alice", 3);
//   kivsim::Simulator sim;
//   ASSERT_TRUE(sim.Start(config));
//   ... log in to sim.ManagerAddress() ...
//   auto login = sim.WaitForMessage(kivsim::e_msg_login_request, 5s);
//
// Every function is safe to call from any thread.
//
// The conference server keeps the members of each conference (the joined
// terminals and any simulated members) and serves the conference functions
// as a real server plainly would; it decides from its own state, never from
// what a terminal believes, and reports a request that a healthy terminal
// would not send in ProtocolErrors() (and then ignores it):
//
// - Leave to open shared pages (SimConfig::sharedBrowsing): every accepted
//   signal-channel opening (a join, or a channel opened again) is answered
//   with 2000001 and then, at once, 2000046 (empty body) to that terminal
//   alone; a refused opening gets no leave.
// - Member lists (2000015): when a terminal joins or leaves (leave message
//   or closed signal channel) and when a simulated member is added or
//   removed, every terminal of the conference gets the whole list in
//   member-id order, one group per member [member id, name, chairman flag,
//   list value], in pages of SimConfig::memberListPageSize members, each
//   page beginning with [page count, page index]. Pages of one list are
//   never interleaved with another list. A terminal that joins then gets,
//   after the list: 2000019 [chairman id] when there is a chairman, 2000020
//   when anybody holds the speaking right, 2000054 when anybody holds the
//   data-operation right. A terminal whose signal channel is opened again
//   while the old one is still held gets the same, alone. The name is the
//   channel opening's item 0; a terminal's list value is 1.
// - Chairman: 2000007 [own id, request number] is granted when there is no
//   chairman or the applicant already is it. The applicant gets 2000008
//   [result 1 granted / 0 refused, the request number, the chairman id
//   after the answer, the applicant's id]; when that makes a new chairman,
//   every other terminal gets 2000019 [new chairman id]. 2000009 from the
//   chairman ends the role (from anybody else it is ignored: a withdrawn
//   application). When the role ends (release, the chairman leaving,
//   SetChairman(kNoMember)), synchronisation, lecture mode and the lock end
//   with it and every terminal gets 2000019 [4294967295].
// - Speaking right (at most 5 speakers): 2000004 [member, chairman id or
//   0, no-chairman flag] from the chairman grants that member the right;
//   from a member for itself it is forwarded unchanged to the chairman's
//   terminal, or granted at once when there is no chairman (refused beyond
//   5). 2000006 [member] takes it back, from the member itself or from the
//   chairman; the chairman's own right cannot be taken. Every change sends
//   2000020 [ids of the speakers, ascending, separated by ","] to every
//   terminal.
// - Data-operation right: 2000051 [member] and 2000053 [member] the same
//   way (no limit; the chairman cannot give up its own right); every change
//   sends 2000054 [ids, separated by ","] to every terminal.
// - Readings the protocol leaves open (SimConfig): the ids of 2000020 and
//   2000054 written signed (signedRightsIds); no 2000054 at all
//   (dataRightLists false: the rights are kept and granted, only never
//   listed); no 2000019 at all (chairmanNotices false: the applicant still
//   learns of its chairmanship from its 2000008).
// - Chairman synchronisation (2000021, 2000022), its layout (2000010) and
//   data tab (2000049), and lecture mode (2000025, 2000026): only from the
//   chairman; layout and data tab only while synchronisation is on;
//   synchronisation and lecture mode exclude each other. Each is relayed
//   unchanged to every other terminal (the sender id is the chairman). The
//   server replays neither mode to a newcomer: the chairman's terminal
//   starts it again when it sees the new member. Making another member
//   chairman (SetChairman) leaves the modes as they are.
// - Lock: 2000032 [own id, flag] from the chairman sets the lock; every
//   terminal gets 2000033 [flag]. A locked conference refuses channel
//   openings with reason 4.
// - Removal: 2000031 (extra: the member) from the chairman goes to that
//   member's terminal alone (header only, extra the member). The server
//   does not close the member's channels; the terminal leaves.
// - Chat: 2000034 (extra: recipient) goes unchanged to every other terminal
//   (recipient 0) or to the recipient's terminal alone, with the sender's
//   member id as sender and the recipient as extra. What is addressed to a
//   simulated member is dropped; a request naming a member who is not in
//   the conference changes nothing.
// - Camera commands (2000027) and encoder changes (2000028) from the
//   chairman go to the member named in extra; an encoder announcement
//   (2000029) goes to the chairman when its extra names it (one that
//   crossed a change of chairman is dropped).
// - Invitations (2000058) and network-status reports (2000055, 2000056)
//   are checked and recorded only; the manager carries invitations
//   (1000008).
// - The conference's coming end (2000030) and the meeting's end (2000016)
//   come only from the test: NotifyComingToEnd and EndMeeting.
// Conference requests are read from the signal channel only; the acting
// member is the one the channel was opened for, whatever the envelope's
// sender says.
#pragma once

#include "KivSimConfig.h"
#include "KivSimWire.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kivsim {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

enum class Side { Manager, Conference };

// Channel numbers as the terminal's opening message gives them.
enum Channel : int {
  kManagerChannel = -1,
  kSignalChannel = 0,
  kVideoChannel = 1,
  kAudioChannel = 2,
  kDataChannel = 3,
};

// One framed message the simulator read from a terminal.
struct ReceivedMessage {
  std::uint64_t seq = 0;  // order of arrival over the whole simulator, from 1
  Side side = Side::Manager;
  // kManagerChannel on the manager; on the conference server the channel
  // the connection was opened as (before its opening message: 0 on the
  // signal port, 1 on the video port).
  int channel = kManagerChannel;
  std::uint64_t connectionId = 0;
  // The user id (manager) or member id (conference) the connection was
  // opened for; 0 before that.
  std::uint32_t peerId = 0;
  Header header;
  std::string body;         // raw bytes
  bool hasGroups = false;   // the body parsed as parameter groups
  ParamGroups groups;
  Clock::time_point arrival;

  std::uint32_t msgId() const { return header.msgId; }
  std::uint32_t senderId() const { return header.senderId; }
  std::uint32_t extraParam() const { return header.extraParam; }
  // Item i of group g, or "" when missing.
  std::string Item(std::size_t g, std::size_t i) const;
};

// One datagram received on the audio port or by a media-server responder.
struct ReceivedDatagram {
  std::uint64_t seq = 0;
  bool probe = false;          // to a media-server responder
  std::uint32_t serverId = 0;  // the responder's media server
  std::string bytes;
  std::string fromAddress;
  std::uint16_t fromPort = 0;
  Clock::time_point arrival;
};

// The audio relay's counts for one member (media is not kept in the log).
struct AudioTraffic {
  std::uint64_t rtpReceived = 0;   // RTP packets that came from the member
  std::uint64_t rtcpReceived = 0;  // RTCP packets that came from the member
  std::uint64_t forwarded = 0;     // its datagrams relayed to other members
  std::uint64_t lost = 0;          // its datagrams thrown away by the loss fault
  std::uint64_t delivered = 0;     // other members' datagrams relayed to it
};

enum class EventKind {
  Accepted,       // a TCP connection came in
  LoggedIn,       // manager: a login was accepted
  LoginRefused,   // manager: a login was refused (code in 'code')
  LoggedOut,      // manager: logout message received
  ChannelOpened,  // conference: a channel opening was accepted
  ChannelRefused, // conference: a channel opening was refused (reason in 'code')
  Left,           // conference: leave message received
  Closed,         // a connection ended (either side closed it)
};

struct ConnectionEvent {
  std::uint64_t seq = 0;  // shares the numbering of ReceivedMessage::seq
  EventKind kind = EventKind::Accepted;
  Side side = Side::Manager;
  int channel = kManagerChannel;
  std::uint64_t connectionId = 0;
  std::uint32_t peerId = 0;  // user id or member id, once known
  int code = 0;
  Clock::time_point time;
};

// The member id that means "nobody" (-1 as the servers write it).
constexpr std::uint32_t kNoMember = 0xFFFFFFFFu;

// One member of a conference as the conference server keeps it.
struct RoomMember {
  std::uint32_t memberId = 0;
  std::string name;
  std::uint32_t listValue = 1;  // item 3 of its member-list entry
  bool simulated = false;       // no terminal behind it
  bool speaking = false;
  bool dataRight = false;
};

// One conference as the conference server keeps it.
struct RoomState {
  std::uint32_t conferenceId = 0;
  std::vector<RoomMember> members;  // ascending member id
  std::uint32_t chairmanId = kNoMember;
  bool chairmanSync = false;
  bool lectureMode = false;
  bool locked = false;
  ParamGroups layout;         // the synchronising chairman's last 2000010 body
  std::int32_t dataTab = -1;  // its last 2000049 data tab; -1 none yet

  const RoomMember* Find(std::uint32_t memberId) const {
    for (const RoomMember& m : members)
      if (m.memberId == memberId) return &m;
    return nullptr;
  }
};

// How the next openings (logins, channel openings) are treated.
enum class Fault {
  None,         // normal service
  NeverAnswer,  // read the request, answer nothing, keep the connection
  CloseAtOnce,  // close the connection as soon as it is accepted
  Refuse,       // answer with a refusal 'code' (a channel without an
                // answer, video or data, is closed instead)
};

struct OpeningScript {
  Fault fault = Fault::None;
  int count = 1;  // openings it applies to; -1: until replaced
  int code = 2;   // login refusal code, or channel refusal reason
  std::string updateNotice;  // login code 1: "version#size#url" (empty: a default one)
};

class VideoRelay;  // KivSimVideo.h

class Simulator {
 public:
  Simulator();
  ~Simulator();  // stops
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Binds every port and starts serving; false (and error) when a port
  // cannot be bound. A stopped simulator may be started again (its logs
  // are cleared).
  bool Start(const SimConfig& config, std::string* error = nullptr);
  void Stop();
  bool Running() const;

  std::string ListenAddress() const;
  std::uint16_t ManagerPort() const;
  std::uint16_t SignalPort() const;  // also carries the data channel
  std::uint16_t VideoPort() const;
  std::uint16_t AudioPort() const;   // UDP
  std::uint16_t ProbePort(std::uint32_t mediaServerId) const;  // UDP, 0 unknown
  std::string ManagerAddress() const;  // "host:port", as the terminal's login takes it
  // The configuration with every port, address and default filled in.
  SimConfig EffectiveConfig() const;

  // --- What was received ------------------------------------------------
  std::vector<ReceivedMessage> Messages() const;
  std::vector<ReceivedMessage> Messages(std::uint32_t msgId) const;
  std::size_t CountMessages(std::uint32_t msgId) const;
  // The seq of the latest message or event; pass it as 'afterSeq' to wait
  // only for what comes later.
  std::uint64_t LastSeq() const;
  std::optional<ReceivedMessage> WaitForMessage(std::uint32_t msgId, milliseconds timeout,
                                                std::uint64_t afterSeq = 0) const;
  std::optional<ReceivedMessage> WaitForMessage(
      const std::function<bool(const ReceivedMessage&)>& match, milliseconds timeout,
      std::uint64_t afterSeq = 0) const;
  // Waits until 'count' messages with that id have arrived after afterSeq.
  bool WaitForCount(std::uint32_t msgId, std::size_t count, milliseconds timeout,
                    std::uint64_t afterSeq = 0) const;

  std::vector<ConnectionEvent> Events() const;
  std::optional<ConnectionEvent> WaitForEvent(EventKind kind, Side side, milliseconds timeout,
                                              std::uint64_t afterSeq = 0) const;
  std::optional<ConnectionEvent> WaitForEvent(
      const std::function<bool(const ConnectionEvent&)>& match, milliseconds timeout,
      std::uint64_t afterSeq = 0) const;

  std::vector<ReceivedDatagram> Datagrams() const;
  std::optional<ReceivedDatagram> WaitForDatagram(
      const std::function<bool(const ReceivedDatagram&)>& match, milliseconds timeout,
      std::uint64_t afterSeq = 0) const;

  // Drops the messages, events and datagrams up to that seq (a long run
  // of the console program would otherwise keep every media packet).
  void ForgetUpTo(std::uint64_t seq);

  // Everything a terminal did that a server would not accept (malformed or
  // out-of-order messages, wrong sender ids, ...), one line each. A healthy
  // terminal leaves it empty.
  std::vector<std::string> ProtocolErrors() const;

  // --- Failure scripts ----------------------------------------------------
  void ScriptLogins(const OpeningScript& script);
  // channel: kSignalChannel, kVideoChannel or kDataChannel.
  void ScriptChannelOpenings(int channel, const OpeningScript& script);
  // A silent side sends nothing at all (no answers, no keep-alives, no
  // events) while its connections stay open.
  void SetManagerSilent(bool silent);
  void SetConferenceSilent(bool silent);
  void SetKeepAlive(milliseconds interval);  // 0: no keep-alives
  // The keep-alives that side has written since Start. A keep-alive that
  // had looked at the silence before it was set may still be written after.
  std::uint64_t KeepAlivesSent(Side side) const;
  // Closes the manager connections of that user (0: all) after 'delay';
  // returns how many were found.
  int CloseManagerConnections(std::uint32_t userId, milliseconds delay = milliseconds(0));
  // Closes a member's channel (kSignalChannel, kVideoChannel, kDataChannel)
  // after 'delay'; returns how many connections were found.
  int CloseChannel(std::uint32_t memberId, int channel, milliseconds delay = milliseconds(0));
  // Stall: the server stops reading the member's opened signal channel (a
  // new opening is still read), so that the terminal's writes back up.
  void SetSignalStalled(std::uint32_t memberId, bool stalled);
  // Closes a member's data channel once that many more of its file packets
  // have been relayed (0: never), in the middle of a file.
  void CloseDataChannelAfterPackets(std::uint32_t memberId, int packets);
  // A slow link: once that many more of the member's file packets have
  // been relayed (0: at once), its file starts and packets wait, in order,
  // until ReleaseDataChannel passes them on.
  void HoldDataChannelAfterPackets(std::uint32_t memberId, int packets);
  void ReleaseDataChannel(std::uint32_t memberId);

  // --- Manager side -------------------------------------------------------
  std::vector<std::uint32_t> OnlineUsers() const;  // logged-in user ids
  // Replaces the conferences and sends the new list to every logged-in
  // terminal (followed by the online counts).
  void SetConferences(const std::vector<Conference>& conferences);
  // Sets the members counted online besides joined terminals, and sends
  // the new count to every logged-in terminal.
  void SetOnlineCount(std::uint32_t conferenceId, std::uint32_t count);
  void SetMediaServers(const std::vector<MediaServer>& servers);  // sent at once
  // Sends an invitation (1000009: text, conference id, password) to the
  // user's terminals; false when the user is not logged in.
  bool InviteUser(std::uint32_t userId, std::uint32_t conferenceId, const std::string& password,
                  const std::string& text = "");
  // Any message to the user's terminals (0: every logged-in terminal);
  // returns how many were sent.
  int SendToUser(std::uint32_t userId, std::uint32_t msgId, const ParamGroups& groups,
                 std::uint32_t extraParam = 0);
  int SendRawToUser(std::uint32_t userId, std::uint32_t msgId, const std::string& body,
                    std::uint32_t extraParam = 0);

  // --- Conference side ----------------------------------------------------
  // The joined terminals (simulated members are in Room()).
  std::vector<std::uint32_t> Members(std::uint32_t conferenceId) const;
  // Later openings are refused with reason 4 while locked; every terminal
  // of the conference gets 2000033 [flag].
  void SetConferenceLocked(std::uint32_t conferenceId, bool locked);
  bool SendToMember(std::uint32_t memberId, int channel, std::uint32_t msgId,
                    const ParamGroups& groups, std::uint32_t senderId = 0,
                    std::uint32_t extraParam = 0);
  bool SendRawToMember(std::uint32_t memberId, int channel, std::uint32_t msgId,
                       const std::string& body, std::uint32_t senderId = 0,
                       std::uint32_t extraParam = 0);
  // A datagram from the audio port to where the member's audio last came
  // from; false when nothing has come from it yet.
  bool SendAudioDatagram(std::uint32_t memberId, const std::string& bytes);
  // RTP and RTCP of joined members are relayed to the other members of
  // their conference and counted here instead of Datagrams().
  AudioTraffic AudioTrafficOf(std::uint32_t memberId) const;
  bool WaitForAudioTraffic(std::uint32_t memberId,
                           const std::function<bool(const AudioTraffic&)>& condition,
                           milliseconds timeout) const;
  // Loss fault: this share (0-100) of the relayed datagrams is thrown away.
  void SetAudioLoss(int percent);

  // --- Conference functions (see the top of this file) -------------------
  // A snapshot; a conference nobody is in has only its id and lock flag.
  RoomState Room(std::uint32_t conferenceId) const;
  // Any message to every terminal of the conference except 'exceptMember'
  // (0: none); returns how many were sent.
  int SendToConference(std::uint32_t conferenceId, std::uint32_t msgId, const ParamGroups& groups,
                       std::uint32_t senderId = 0, std::uint32_t extraParam = 0,
                       std::uint32_t exceptMember = 0);
  int SendRawToConference(std::uint32_t conferenceId, std::uint32_t msgId,
                          const std::string& body, std::uint32_t senderId = 0,
                          std::uint32_t extraParam = 0, std::uint32_t exceptMember = 0);
  // Makes a member of the conference chairman (kNoMember: nobody, which
  // also ends synchronisation, lecture mode and the lock); every terminal
  // gets 2000019 [id]. False when the member is not in the conference.
  bool SetChairman(std::uint32_t conferenceId, std::uint32_t memberId);
  // Gives or takes a member's right, without the limit of 5 speakers;
  // every terminal gets the new 2000020 or 2000054 list. False when the
  // member is in no conference.
  bool SetSpeaking(std::uint32_t memberId, bool speaking);
  bool SetDataRight(std::uint32_t memberId, bool dataRight);
  // 2000030 [minutes] to every terminal; returns how many were sent.
  int NotifyComingToEnd(std::uint32_t conferenceId, std::uint32_t minutes);
  // 2000016 (empty body) to every terminal; the conference starts afresh
  // (no chairman, modes, lock, rights or simulated members) and, unless
  // 'closeAfter' is negative, every channel of its terminals is closed
  // after that delay. Returns how many terminals were told.
  int EndMeeting(std::uint32_t conferenceId, milliseconds closeAfter = milliseconds(1000));
  // 2000031 to the member's terminal, extra the member, sender the
  // chairman (0 without one); false when it has no terminal.
  bool KickMember(std::uint32_t memberId);
  // A member without a terminal (see SimulatedMember); every terminal gets
  // the new member list. Like a terminal, it takes a place in the room and
  // counts in the manager's online count. False when the conference is not
  // configured or the member is already in it.
  bool AddSimulatedMember(std::uint32_t memberId, const std::string& name,
                          std::uint32_t listValue = 1);
  bool RemoveSimulatedMember(std::uint32_t memberId);
  // The conference server handles the request as if the member (simulated
  // or a terminal) had sent it on its signal channel; nothing is recorded
  // in Messages(). False when the member is in no conference or the id is
  // not a conference request.
  bool ActAsMember(std::uint32_t memberId, std::uint32_t msgId, const ParamGroups& groups,
                   std::uint32_t extraParam = 0);
  bool ActAsMemberRaw(std::uint32_t memberId, std::uint32_t msgId, const std::string& body,
                      std::uint32_t extraParam = 0);

  // The video relay (viewers, fan-out, counters, stall); while started.
  VideoRelay& Video();

  // --- Media servers ------------------------------------------------------
  void SetProbeReplyDelay(std::uint32_t mediaServerId, milliseconds delay);
  void SetProbeSilent(std::uint32_t mediaServerId, bool silent);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kivsim
