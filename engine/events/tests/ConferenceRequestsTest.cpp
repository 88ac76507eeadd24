// The conference requests: their local rules and results, and the messages
// the conference-server simulator receives for them, compared with the
// parameter groups that the protocol lays down for each request.
//
// The terminal joins the simulator as Alice (member 327683 = 5 << 16 | 3).
// Unless a test needs the server's answers it sets no conference sink, so
// that the receive threads stay suspended and no handler changes the state
// the test sets up.
#include "EngineTestSupport.h"

#include <future>
#include <list>
#include <string>
#include <vector>

namespace {

using namespace enginetest;
using ::testing::NiceMock;

typedef kivsim::ParamGroups Groups;

// With the values in the comments, the conference id is 5, and Carol to Frank use the same layout
// as Alice: conference id in the upper 16 bits, member index in the lower ones, for example 5 <<
// 16 | 7 = 327687.
const uint32_t kAlice = SimSetup::kAliceMember;         // 327683, this terminal
const uint32_t kBob = SimSetup::kBobMember;             // 327684
const uint32_t kCarol = (SimSetup::kConferenceId << 16) | 7;  // 327687
const uint32_t kDave = (SimSetup::kConferenceId << 16) | 8;   // 327688
const uint32_t kErin = (SimSetup::kConferenceId << 16) | 9;   // 327689
const uint32_t kFrank = (SimSetup::kConferenceId << 16) | 10; // 327690

// A data-right application for a member that does not exist: the last
// request of a test, so that whatever the terminal sent before it has
// arrived once it has (one signal queue, one connection, in order).
const int kMarkerMember = 4242;

// The engine with a stand-in for the video engine's encoder settings and for
// the camera-control thread, and access to the state the handlers keep.
class RequestEngine : public TestEngine
{
public:
  // One record per SetEncoderSettings call, kept even when the stream is outside 0..1, so tests
  // can count the calls and check the last one's values.
  struct EncoderChange
  {
    int stream, width, height, frameRate, kbps;
  };

  // Both streams start at 352x288, 25 frames, 384 kbps; OwnEncoderParametersComeFromTheVideoEngine
  // reads exactly these values back through GetEncoderParameters.
  RequestEngine()
  {
    for (int s = 0; s < 2; ++s) {
      // Value-initialised first, so the fields not set below are zero rather than indeterminate.
      encoder[s] = VideoStreamConfig();
      encoder[s].width = 352;
      encoder[s].height = 288;
      encoder[s].frameRate = 25;
      encoder[s].bitRate = 384;
    }
  }
  // Runs while the fixture's mocks are still alive, because engine is the fixture's last member
  // and so is destroyed first.
  ~RequestEngine() override
  {
    // The modules are the test's; the engine must not reach them while it
    // goes away.
    SetWhiteboard(nullptr);
    SetWebShare(nullptr);
  }

  // Reads the video engine's settings. It fails when a test clears encoderReadable or the stream
  // is not 0 or 1; otherwise it copies the stored config. The engine's GetEncoderParameters for
  // the own member then answers 1, as OwnEncoderParametersComeFromTheVideoEngine shows.
  bool GetEncoderSettings(int stream, VideoStreamConfig& settings) override
  {
    if (!encoderReadable || stream < 0 || stream > 1)
      return false;
    settings = encoder[stream];
    return true;
  }
  // Records every call first, then applies the values only for streams 0 and 1; bitRate takes kbps
  // unchanged.
  void SetEncoderSettings(int stream, int width, int height, int frameRate, int kbps) override
  {
    encoderChanges.push_back({stream, width, height, frameRate, kbps});
    if (stream == 0 || stream == 1) {
      encoder[stream].width = width;
      encoder[stream].height = height;
      encoder[stream].frameRate = frameRate;
      encoder[stream].bitRate = kbps;
    }
  }
  // Records the command and whether it came from a remote member instead of running it; ControlPTZ
  // on the own member lands here with fromRemote false.
  void QueueCameraCommand(int command, bool fromRemote) override
  {
    cameraCommands.push_back({command, fromRemote});
  }

  // Puts a pending request straight into the engine's list, under the same mutex the handlers use,
  // as if it had been received; duplicates are kept, which RemoveSpeakingRequest's test relies on.
  void AddSpeakingRequest(int memberId)
  {
    PWaitAndSignal lock(m_requestsMutex);
    m_speakingRequests.push_back(memberId);
  }
  // Same as AddSpeakingRequest, for the data-right list that RemoveDataOperationRightRequest
  // searches.
  void AddDataRightRequest(int memberId)
  {
    PWaitAndSignal lock(m_requestsMutex);
    m_dataRightRequests.push_back(memberId);
  }
  // Read under the lock, so the count is consistent with a concurrent Take or Remove.
  size_t PendingSpeakingRequests()
  {
    PWaitAndSignal lock(m_requestsMutex);
    return m_speakingRequests.size();
  }
  // Writes the lock flag directly. LockConference itself leaves it unchanged, so tests set it here
  // to see IsConferenceLocked follow.
  void SetConferenceLocked(bool locked) { m_conferenceLocked = locked ? 1 : 0; }
  // Sets the engine's own adaptive flag, which GetEncoderParameters for the own member reports and
  // SetEncoderParameters for stream 0 overwrites.
  void SetNetworkAdaptiveFlag(bool on) { m_networkAdaptive = on ? 1 : 0; }
  bool NetworkAdaptiveFlag() const { return m_networkAdaptive != 0; }
  // Replaces the manager's online user list under its mutex; GetMGROnlineMemberList then copies it
  // over the caller's list.
  void SetOnlineUsers(const std::list<OnlineUserRecord>& users)
  {
    PWaitAndSignal lock(m_onlineUsersMutex);
    m_onlineUsers = users;
  }
  // The number the last ApplyForChairman put into its request; tests compare it with the second
  // item of message 2000007.
  int ChairmanRequestNumber() const { return m_chairmanRequestNumber; }

  // Cleared by a test to make GetEncoderSettings fail.
  bool encoderReadable = true;
  // Current settings, indexed by stream 0 or 1 and updated by SetEncoderSettings.
  VideoStreamConfig encoder[2];
  std::vector<EncoderChange> encoderChanges;
  std::vector<std::pair<int, bool>> cameraCommands;
};

// Builds a member-table entry with only the id and name set; the signed 32-bit id holds every id
// used here, since all are far below 2^31.
MemberRecord Listed(uint32_t memberId, const char* name)
{
  MemberRecord member;
  member.memberId = static_cast<int32_t>(memberId);
  member.name = name;
  return member;
}

// A message as the protocol lays it down for a request.
struct Expected
{
  // Protocol message number, compared with ReceivedMessage::msgId().
  uint32_t msgId;
  // The header's extra parameter: for example the member that a removal, PTZ command or encoder
  // message is aimed at, 0 for most other requests here.
  uint32_t extraParam;
  Groups groups;  // empty with headerOnly
  // When true, ExpectSent checks for a zero body length and an empty body instead of comparing
  // groups.
  bool headerOnly;
};

Expected Body(uint32_t msgId, uint32_t extraParam, const Groups& groups)
{
  return {msgId, extraParam, groups, false};
}

// For requests that have no body at all, such as the removal and the network status reports.
Expected HeaderOnly(uint32_t msgId, uint32_t extraParam)
{
  return {msgId, extraParam, Groups(), true};
}

// Decimal text of a number, the form in which ids and numbers appear as items in a group.
std::string Text(uint32_t value)
{
  return std::to_string(value);
}

class ConferenceRequestsTest : public ::testing::Test
{
protected:
  // Starts the simulator before each test; a failed start stops the test body from running and
  // prints the simulator's error text.
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
  }

  // The ASSERTs return only from Join itself on failure; the calling test goes on and fails at its
  // next check.
  void Join()
  {
    ASSERT_EQ(0, JoinSim(engine, sim, kAlice, "Alice"));
    ASSERT_TRUE(engine.IsInConference());
  }

  // Alice, Bob and Carol in the member table.
  void JoinWithMembers(std::initializer_list<uint32_t> others = {kBob, kCarol})
  {
    Join();
    // Alice is always the first entry. Bob is named Bob and every other id Other;
    // TakeSpeakingRequests reports these names back with the requests.
    MemberList members = {Listed(kAlice, "Alice")};
    for (uint32_t id : others)
      members.push_back(Listed(id, id == kBob ? "Bob" : "Other"));
    // Sets the engine's member table directly, without any message from the server.
    engine.Members().UpdateMemberList(members);
  }

  // Sets the chairman id locally only, and nothing is sent; IsChairman then compares it with the
  // own member id.
  void BeChairman() { engine.SetChairmanId(static_cast<int>(kAlice)); }

  // The requests the terminal sent on the signal channel after afterSeq, up
  // to (not including) the marker that this call sends last.
  std::vector<kivsim::ReceivedMessage> SentUntilMarker(uint64_t afterSeq)
  {
    // ApplyDataOperationRight makes no local check on the member, as DataRightRequests shows for
    // Bob, so the marker goes out even though no member 4242 exists.
    EXPECT_EQ(0, engine.ApplyDataOperationRight(kMarkerMember));
    // Only messages after afterSeq are searched, so a marker from an earlier call in the same test
    // is not taken for this one. The first item of the first group must be the marker's id.
    std::optional<kivsim::ReceivedMessage> marker = sim.WaitForMessage(
        [](const kivsim::ReceivedMessage& m) {
          return m.side == kivsim::Side::Conference &&
                 m.msgId() == kivsim::e_msg_apply_data_operation_right &&
                 m.Item(0, 0) == Text(kMarkerMember);
        },
        milliseconds(10000), afterSeq);
    // EXPECT rather than ASSERT, since a gtest ASSERT cannot be used in a function that returns a
    // value. The empty result then makes ExpectSent fail on the count, unless nothing was
    // expected.
    EXPECT_TRUE(marker.has_value()) << "the marker request did not arrive";
    std::vector<kivsim::ReceivedMessage> found;
    if (!marker)
      return found;
    // Keeps the conference-side messages strictly between afterSeq and the marker. Heartbeats and
    // channel opening are dropped because they are not requests.
    for (const kivsim::ReceivedMessage& m : sim.Messages()) {
      if (m.seq <= afterSeq || m.seq >= marker->seq || m.side != kivsim::Side::Conference)
        continue;
      if (m.msgId() == kivsim::e_msg_channel_heartbeat || m.msgId() == kivsim::e_msg_open_channel)
        continue;
      found.push_back(m);
    }
    return found;
  }

  void ExpectSent(uint64_t afterSeq, const std::vector<Expected>& expected)
  {
    // Comparison goes in order, message by message: id, sender, extra parameter, channel, then
    // either an empty body or the parsed groups. A count mismatch stops the check before any item
    // is compared.
    std::vector<kivsim::ReceivedMessage> sent = SentUntilMarker(afterSeq);
    ASSERT_EQ(expected.size(), sent.size()) << "number of messages sent";
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("message " + std::to_string(i));
      const kivsim::ReceivedMessage& m = sent[i];
      EXPECT_EQ(expected[i].msgId, m.msgId());
      // Every request must carry the own member id, 327683, as sender.
      EXPECT_EQ(kAlice, m.senderId());
      EXPECT_EQ(expected[i].extraParam, m.extraParam());
      EXPECT_EQ(kivsim::kSignalChannel, m.channel);
      if (expected[i].headerOnly) {
        EXPECT_EQ(0u, m.header.bodyLength);
        EXPECT_TRUE(m.body.empty());
      }
      else {
        // The raw body is printed with a failure, so a body that did not parse into groups can be
        // seen.
        EXPECT_TRUE(m.hasGroups) << m.body;
        EXPECT_EQ(expected[i].groups, m.groups);
      }
    }
  }

  // Sends the marker all the same, so the check waits until every earlier request has arrived.
  void ExpectNothingSent(uint64_t afterSeq) { ExpectSent(afterSeq, {}); }

  TraceCapture trace;
  // Declared before engine, so it is destroyed after it.
  kivsim::Simulator sim;
  NiceMock<MockWhiteboard> whiteboard;
  NiceMock<MockWebShare> webShare;
  // Set as the engine's callback only by tests that need the server's answers, such as
  // ApplyForChairmanGrantedByTheServer.
  NiceMock<MockMCUCallback> sink;
  RequestEngine engine;  // destroyed first
};

// ---------------------------------------------------------------------------
// Outside a conference

// Every request of the conference, with what it answers outside one.
struct OutsideCase
{
  const char* name;
  // Takes the engine as the base protocol type, so each case goes through the public interface
  // alone.
  std::function<int(CKIVProtocol&)> call;
  // Most requests answer 18 outside a conference; chairman-only requests answer 1, and settings
  // kept locally answer 0.
  int expected;
};

// Built afresh on each call. The layout and format are captured by value, so each lambda keeps its
// own copy.
std::vector<OutsideCase> OutsideCases()
{
  // A default layout; SetVideoLayout has no result, so only the absence of any sent message is
  // checked for it.
  VideoLayoutRecord layout;
  // Value-initialised, so every field of the format is zero.
  ChatFormat format = ChatFormat();
  return {
      {"ApplyForChairman", [](CKIVProtocol& e) { return e.ApplyForChairman(""); }, 18},
      {"ReleaseChairman", [](CKIVProtocol& e) { return e.ReleaseChairman(); }, 18},
      {"ApplyForSpeaking", [](CKIVProtocol& e) { return e.ApplyForSpeaking(kAlice); }, 18},
      {"CancelSpeaking", [](CKIVProtocol& e) { return e.CancelSpeaking(kAlice); }, 18},
      {"StartChairmanSync", [](CKIVProtocol& e) { return e.StartChairmanSync(); }, 18},
      {"StopChairmanSync", [](CKIVProtocol& e) { return e.StopChairmanSync(); }, 18},
      {"StartChairmanSpeechMode", [](CKIVProtocol& e) { return e.StartChairmanSpeechMode(); }, 18},
      {"StopChairmanSpeechMode", [](CKIVProtocol& e) { return e.StopChairmanSpeechMode(); }, 18},
      {"GetEncoderParameters",
       [](CKIVProtocol& e) {
         // The out values are not checked, only the result.
         int w = 0, h = 0, f = 0, k = 0;
         bool a = false;
         return e.GetEncoderParameters(kBob, 0, &w, &h, &f, &k, &a);
       },
       18},
      {"SetEncoderParameters",
       [](CKIVProtocol& e) { return e.SetEncoderParameters(kBob, 0, 352, 288, 25, 384, false); },
       18},
      {"TakeSpeakingRequests",
       [](CKIVProtocol& e) {
         std::list<KIVSpeakingRequest> requests;
         return e.TakeSpeakingRequests(requests);
       },
       18},
      {"RemoveSpeakingRequest", [](CKIVProtocol& e) { return e.RemoveSpeakingRequest(kBob); }, 18},
      {"RemoveDataOperationRightRequest",
       [](CKIVProtocol& e) { return e.RemoveDataOperationRightRequest(kBob); }, 18},
      {"ControlPTZ", [](CKIVProtocol& e) { return e.ControlPTZ(kBob, 3); }, 18},
      {"KickMember", [](CKIVProtocol& e) { return e.KickMember(kBob); }, 18},
      {"SendChatMessage",
       [format](CKIVProtocol& e) { return e.SendChatMessage(0, "hello", format); }, 18},
      {"SetNetworkStatusReport", [](CKIVProtocol& e) { return e.SetNetworkStatusReport(true); }, 18},
      // Not sent because there is no queue to take them: not reported as sent.
      {"InviteMember", [](CKIVProtocol& e) { return e.InviteMember(9, 5, "pw"); }, 18},
      {"ApplyDataOperationRight",
       [](CKIVProtocol& e) { return e.ApplyDataOperationRight(kAlice); }, 18},
      {"CancelDataOperationRight",
       [](CKIVProtocol& e) { return e.CancelDataOperationRight(kAlice); }, 18},
      // Chairman-only operations refuse first.
      {"MuteAllMembers", [](CKIVProtocol& e) { return e.MuteAllMembers(); }, 1},
      {"LockConference", [](CKIVProtocol& e) { return e.LockConference(true); }, 1},
      {"CancelAllDataOperationRights",
       [](CKIVProtocol& e) { return e.CancelAllDataOperationRights(); }, 1},
      // Kept for the next conference; nothing to send.
      {"SetChairmanPassword", [](CKIVProtocol& e) { return e.SetChairmanPassword("boss"); }, 0},
      {"SetDataConferenceLayout", [](CKIVProtocol& e) { return e.SetDataConferenceLayout(2); }, 0},
      {"GetMGROnlineMemberList",
       [](CKIVProtocol& e) {
         std::list<OnlineUserRecord> users;
         return e.GetMGROnlineMemberList(users);
       },
       0},
      {"GetNextPollingMember",
       [](CKIVProtocol& e) {
         int id = 0;
         PString name;
         // Folded into one result: 1 only when the call returns 1 and sets the id to -1, so a
         // wrong id makes the case fail with 99.
         return e.GetNextPollingMember(&id, &name) == 1 && id == -1 ? 1 : 99;
       },
       1},
      {"SetVideoLayout (no result)",
       [layout](CKIVProtocol& e) {
         e.SetVideoLayout(layout);
         return 0;
       },
       0},
  };
}

// Runs every case against one engine, in list order, then checks that none of them changed any
// state. Chairman, ids, speaking, modes, lock and data right must all read as they do outside a
// conference.
void ExpectOutsideAnswers(CKIVProtocol& engine)
{
  for (const OutsideCase& c : OutsideCases())
    EXPECT_EQ(c.expected, c.call(engine)) << c.name;

  EXPECT_FALSE(engine.IsChairman());
  EXPECT_EQ(-1, engine.GetChairmanId());
  // -1 for the member and the manager user id: none is known at this point.
  EXPECT_EQ(-1, engine.GetLocalMemberId());
  EXPECT_EQ(-1, engine.GetMGRUserId());
  EXPECT_FALSE(engine.IsSpeaking());
  EXPECT_FALSE(engine.IsChairmanSyncOn());
  EXPECT_FALSE(engine.IsChairmanSpeechModeOn());
  EXPECT_FALSE(engine.IsConferenceLocked());
  EXPECT_FALSE(engine.HasDataOperationRight());
  // With neither synchronisation nor lecture mode on, layout changes are allowed, as
  // LayoutChangeIsFreeWithoutSyncOrLecture also shows inside a conference.
  EXPECT_TRUE(engine.IsLayoutChangeAllowed());
}

TEST_F(ConferenceRequestsTest, BeforeAJoinRequestsAnswer18AndSendNothing)
{
  // The simulator runs, but the engine never connected, so any message at all counts as a failure.
  ExpectOutsideAnswers(engine);
  // Neither the camera nor the own encoder was reached: ControlPTZ and SetEncoderParameters
  // refused before acting.
  EXPECT_TRUE(engine.cameraCommands.empty());
  EXPECT_TRUE(engine.encoderChanges.empty());
  for (const kivsim::ReceivedMessage& m : sim.Messages())
    ADD_FAILURE() << "the simulator received message " << m.msgId();
}

TEST_F(ConferenceRequestsTest, AfterLeavingRequestsAnswer18AndSendNothing)
{
  Join();
  // Waits for the conference channel to open, so that the leave goes out on a live connection and
  // its arrival can be awaited.
  ASSERT_TRUE(sim.WaitForEvent(kivsim::EventKind::ChannelOpened, kivsim::Side::Conference,
                               milliseconds(10000)));
  engine.LeaveConference();
  ASSERT_TRUE(sim.WaitForMessage(kivsim::e_msg_leave_conference, milliseconds(10000)));
  // Everything up to here belongs to the join and the leave; only later messages count.
  const uint64_t afterLeave = sim.LastSeq();

  ExpectOutsideAnswers(engine);
  // No marker can be sent outside a conference, so the test waits a fixed 200 ms to give any late
  // message time to arrive.
  PThread::Sleep(PTimeInterval(200));
  for (const kivsim::ReceivedMessage& m : sim.Messages())
    if (m.seq > afterLeave)
      ADD_FAILURE() << "the simulator received message " << m.msgId() << " after the leave";
}

// ---------------------------------------------------------------------------
// Chairman role

TEST_F(ConferenceRequestsTest, ReleaseChairmanSendsOwnIdAndLeavesTheIdToTheServer)
{
  JoinWithMembers();
  BeChairman();
  const uint64_t before = sim.LastSeq();
  // Release only sends. The chairman id stays Alice's until the server answers, and no answer is
  // read without a sink.
  EXPECT_EQ(0, engine.ReleaseChairman());
  EXPECT_EQ(static_cast<int>(kAlice), engine.GetChairmanId());
  // 2000009 carries one group with the own id as decimal text.
  ExpectSent(before, {Body(2000009, 0, {{"327683"}})});
}

TEST_F(ConferenceRequestsTest, ChairmanGettersFollowTheChairmanId)
{
  JoinWithMembers();
  EXPECT_FALSE(engine.IsChairman());
  // There is no chairman after a join, so the id is -1.
  EXPECT_EQ(-1, engine.GetChairmanId());
  engine.SetChairmanId(static_cast<int>(kBob));
  EXPECT_FALSE(engine.IsChairman());
  EXPECT_EQ(static_cast<int>(kBob), engine.GetChairmanId());
  BeChairman();
  EXPECT_TRUE(engine.IsChairman());
  // The local member id is the one the terminal joined with.
  EXPECT_EQ(static_cast<int>(kAlice), engine.GetLocalMemberId());
}

TEST_F(ConferenceRequestsTest, ApplyForChairmanRefusalsSendNothing)
{
  JoinWithMembers();
  // The password is kept locally and compared before anything is sent.
  EXPECT_EQ(0, engine.SetChairmanPassword("boss"));
  const uint64_t before = sim.LastSeq();

  EXPECT_EQ(21, engine.ApplyForChairman("Boss"));   // exact comparison
  EXPECT_EQ(21, engine.ApplyForChairman("boss "));
  engine.SetChairmanId(static_cast<int>(kBob));
  // 17: another member already holds the role.
  EXPECT_EQ(17, engine.ApplyForChairman("boss"));
  BeChairman();
  EXPECT_EQ(0, engine.ApplyForChairman("wrong"));   // already the chairman
  ExpectNothingSent(before);
}

// The server grants the role; the answer's number is the application's.
TEST_F(ConferenceRequestsTest, ApplyForChairmanGrantedByTheServer)
{
  Join();
  // With the sink set, the receive threads run, so the simulator's grant is read and handled and
  // OnChairmanChanged is called with Alice's id.
  engine.SetMCUCallback(&sink);
  engine.SetChairmanPassword("boss");
  EXPECT_CALL(sink, OnChairmanChanged(static_cast<int>(kAlice))).Times(1);
  const uint64_t before = sim.LastSeq();

  // The wait ends on the grant, well before the roughly five-second wait of the unanswered case.
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(0, engine.ApplyForChairman("boss"));
  EXPECT_LT(Clock::now() - start, milliseconds(4000));
  EXPECT_TRUE(engine.IsChairman());
  EXPECT_EQ(static_cast<int>(kAlice), engine.GetChairmanId());
  // The simulator's room records Alice as chairman too.
  EXPECT_EQ(kAlice, sim.Room(SimSetup::kConferenceId).chairmanId);

  // The application number must lie in 0..8999999 and is sent as the second item beside the own
  // id; a number of 42, for example, gives the group {"327683", "42"}.
  const int number = engine.ChairmanRequestNumber();
  EXPECT_GE(number, 0);
  EXPECT_LT(number, 9000000);
  EXPECT_TRUE(sim.ProtocolErrors().empty());
  // Applied once, and not withdrawn.
  ExpectSent(before, {Body(2000007, 0, {{"327683", Text(static_cast<uint32_t>(number))}})});
}

// The one slow case: nobody answers (the sink is not set, so not even an
// answer of the simulator would be read), the application is withdrawn
// after about five seconds.
TEST_F(ConferenceRequestsTest, ApplyForChairmanWithoutAnAnswerIsWithdrawnAfterTheWait)
{
  JoinWithMembers();
  engine.SetChairmanPassword("boss");
  const uint64_t before = sim.LastSeq();

  const Clock::time_point start = Clock::now();
  // 1: the wait ended without an answer, and the role is not taken.
  EXPECT_EQ(1, engine.ApplyForChairman("boss"));
  const Clock::duration waited = Clock::now() - start;
  // At least 4.5 s bounds the wait from below without depending on its exact length.
  EXPECT_GE(waited, milliseconds(4500));
  EXPECT_FALSE(engine.IsChairman());

  const int number = engine.ChairmanRequestNumber();
  EXPECT_GE(number, 0);
  EXPECT_LT(number, 9000000);
  // The application is followed by a release, 2000009 with the own id, which withdraws it.
  ExpectSent(before, {Body(2000007, 0, {{"327683", Text(static_cast<uint32_t>(number))}}),
                      Body(2000009, 0, {{"327683"}})});
}

// ---------------------------------------------------------------------------
// Speaking

TEST_F(ConferenceRequestsTest, ApplyForSpeakingBodiesWithAndWithoutAChairman)
{
  JoinWithMembers();
  uint64_t before = sim.LastSeq();
  EXPECT_EQ(0, engine.ApplyForSpeaking(kAlice));  // no chairman
  engine.SetChairmanId(static_cast<int>(kBob));
  EXPECT_EQ(0, engine.ApplyForSpeaking(kAlice));  // Bob is the chairman
  BeChairman();
  EXPECT_EQ(0, engine.ApplyForSpeaking(kCarol));  // the chairman grants
  EXPECT_EQ(0, engine.ApplyForSpeaking(kAlice));  // the chairman's own
  // The body of 2000004 is {member, chairman, flag}. Without a chairman the chairman item is 0 and
  // the flag 1. With Bob as chairman the item names him and the flag is 0. When the chairman
  // itself asks, both items after the member are 0.
  ExpectSent(before, {Body(2000004, 0, {{"327683", "0", "1"}}),
                      Body(2000004, 0, {{"327683", "327684", "0"}}),
                      Body(2000004, 0, {{"327687", "0", "0"}}),
                      Body(2000004, 0, {{"327683", "0", "0"}})});
}

TEST_F(ConferenceRequestsTest, ApplyForSpeakingLocalRules)
{
  JoinWithMembers({kBob, kCarol, kDave, kErin, kFrank});
  const uint64_t before = sim.LastSeq();

  engine.SetChairmanId(static_cast<int>(kBob));
  EXPECT_EQ(1, engine.ApplyForSpeaking(kCarol));  // only the chairman asks for others

  engine.Members().SetMemberSpeaking(static_cast<int>(kAlice), true);
  EXPECT_EQ(0, engine.ApplyForSpeaking(kAlice));  // already speaking: nothing sent

  BeChairman();
  for (uint32_t id : {kBob, kCarol, kDave})
    engine.Members().SetMemberSpeaking(static_cast<int>(id), true);
  // Alice, Bob, Carol and Dave; the count includes the chairman's own speaking.
  ASSERT_EQ(4, engine.Members().GetSpeakerCount());
  ExpectNothingSent(before);
  const uint64_t withFour = sim.LastSeq();

  EXPECT_EQ(0, engine.ApplyForSpeaking(kErin));  // four speak: granted
  // Erin's id, 327689, with chairman item 0 and flag 0, as when the chairman grants.
  ExpectSent(withFour, {Body(2000004, 0, {{"327689", "0", "0"}})});

  // Erin starts, Alice stops and Frank starts, so Bob, Carol, Dave, Erin and Frank make five
  // speakers while Alice herself is not speaking.
  engine.Members().SetMemberSpeaking(static_cast<int>(kErin), true);
  engine.Members().SetMemberSpeaking(static_cast<int>(kAlice), false);
  engine.Members().SetMemberSpeaking(static_cast<int>(kFrank), true);
  const uint64_t withFive = sim.LastSeq();
  EXPECT_EQ(20, engine.ApplyForSpeaking(kAlice));  // the limit holds for the chairman too
  ExpectNothingSent(withFive);
}

TEST_F(ConferenceRequestsTest, CancelSpeakingAndMuteAllKeepTheChairmansRight)
{
  JoinWithMembers({kBob, kCarol, kDave});
  engine.SetChairmanId(static_cast<int>(kBob));
  uint64_t before = sim.LastSeq();
  EXPECT_EQ(1, engine.CancelSpeaking(kBob));       // the chairman's right cannot be taken
  EXPECT_EQ(0, engine.CancelSpeaking(kAlice));     // any member, for itself
  EXPECT_EQ(0, engine.CancelSpeaking(kCarol));     // ... or for another
  EXPECT_EQ(1, engine.MuteAllMembers());           // not the chairman
  // 2000006 names the member whose speaking ends, one message per member; the two refusals sent
  // nothing.
  ExpectSent(before, {Body(2000006, 0, {{"327683"}}), Body(2000006, 0, {{"327687"}})});

  BeChairman();
  // Alice, Bob and Dave speak; Carol does not.
  for (uint32_t id : {kAlice, kBob, kDave})
    engine.Members().SetMemberSpeaking(static_cast<int>(id), true);
  before = sim.LastSeq();
  EXPECT_EQ(0, engine.MuteAllMembers());
  // Mute-all sends only for Bob and Dave: the chairman's own speaking is kept, and Carol, who is
  // not speaking, is skipped.
  ExpectSent(before, {Body(2000006, 0, {{"327684"}}), Body(2000006, 0, {{"327688"}})});
}

TEST_F(ConferenceRequestsTest, SpeakingRequestsAreTakenWithNamesAndRemoved)
{
  JoinWithMembers();
  BeChairman();
  engine.AddSpeakingRequest(static_cast<int>(kCarol));
  engine.AddSpeakingRequest(12345);  // no longer in the table
  engine.AddSpeakingRequest(static_cast<int>(kBob));

  // Starts with an entry in it, to show that the call replaces the list rather than adding to it.
  std::list<KIVSpeakingRequest> requests = {{1, "stale"}};
  EXPECT_EQ(0, engine.TakeSpeakingRequests(requests));
  // 12345 is dropped because the table has no name for it; the other two keep the order in which
  // they were added.
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(static_cast<int>(kCarol), requests.front().first);
  EXPECT_STREQ("Other", requests.front().second);
  EXPECT_EQ(static_cast<int>(kBob), requests.back().first);
  EXPECT_STREQ("Bob", requests.back().second);
  // Taking the requests empties the pending list.
  EXPECT_EQ(0u, engine.PendingSpeakingRequests());

  engine.AddSpeakingRequest(static_cast<int>(kBob));
  engine.AddSpeakingRequest(static_cast<int>(kBob));
  // Each removal drops one matching entry: two entries for Bob need two removals, and a third
  // removal finds none and returns 1.
  EXPECT_EQ(0, engine.RemoveSpeakingRequest(static_cast<int>(kBob)));
  EXPECT_EQ(1u, engine.PendingSpeakingRequests());  // only the first
  EXPECT_EQ(0, engine.RemoveSpeakingRequest(static_cast<int>(kBob)));
  EXPECT_EQ(1, engine.RemoveSpeakingRequest(static_cast<int>(kBob)));

  engine.AddDataRightRequest(static_cast<int>(kCarol));
  // Data-right requests follow the same rule: 1 when no entry matches.
  EXPECT_EQ(1, engine.RemoveDataOperationRightRequest(static_cast<int>(kBob)));
  EXPECT_EQ(0, engine.RemoveDataOperationRightRequest(static_cast<int>(kCarol)));
  EXPECT_EQ(1, engine.RemoveDataOperationRightRequest(static_cast<int>(kCarol)));
}

TEST_F(ConferenceRequestsTest, IsSpeakingAndDataRightReadTheOwnMember)
{
  JoinWithMembers();
  EXPECT_FALSE(engine.IsSpeaking());
  EXPECT_FALSE(engine.HasDataOperationRight());
  // Flags set on another member do not count; only the own entry in the table is read.
  engine.Members().SetMemberSpeaking(static_cast<int>(kBob), true);
  engine.Members().SetMemberDataRight(static_cast<int>(kBob), true);
  EXPECT_FALSE(engine.IsSpeaking());
  EXPECT_FALSE(engine.HasDataOperationRight());
  engine.Members().SetMemberSpeaking(static_cast<int>(kAlice), true);
  engine.Members().SetMemberDataRight(static_cast<int>(kAlice), true);
  EXPECT_TRUE(engine.IsSpeaking());
  EXPECT_TRUE(engine.HasDataOperationRight());
}

// ---------------------------------------------------------------------------
// Chairman synchronisation, lecture mode, layout and data tab

VideoLayoutRecord SixWindowLayout()
{
  VideoLayoutRecord layout;
  // Layout mode 6 becomes the first group. reserved is given a value, but it appears nowhere in
  // the groups.
  layout.layoutMode = 6;
  layout.reserved = 77;
  // Every entry starts empty, with id -1 and stream 0. The message shows the id as 4294967295,
  // which is -1 read as an unsigned 32-bit number.
  for (int i = 0; i < VideoLayoutRecord::kEntryCount; ++i) {
    layout.memberIds[i] = -1;
    layout.streams[i] = 0;
  }
  layout.memberIds[0] = static_cast<int32_t>(kAlice);
  layout.memberIds[1] = static_cast<int32_t>(kBob);
  layout.streams[1] = 1;
  layout.memberIds[5] = static_cast<int32_t>(kCarol);
  // Captions are not part of the message.
  layout.captions[0] = "Alice";
  // The seventeenth entry is never sent as it stands.
  layout.memberIds[16] = static_cast<int32_t>(kBob);
  layout.streams[16] = 1;
  return layout;
}

// Groups of 2000010 for SixWindowLayout, written out window by window.
Groups SixWindowGroups()
{
  // The mode first, then one group per window, 0 to 16: index, member id, stream. Window 16 is
  // shown empty even though the layout put Bob there.
  return {{"6"},
          {"0", "327683", "0"},
          {"1", "327684", "1"},
          {"2", "4294967295", "0"},
          {"3", "4294967295", "0"},
          {"4", "4294967295", "0"},
          {"5", "327687", "0"},
          {"6", "4294967295", "0"},
          {"7", "4294967295", "0"},
          {"8", "4294967295", "0"},
          {"9", "4294967295", "0"},
          {"10", "4294967295", "0"},
          {"11", "4294967295", "0"},
          {"12", "4294967295", "0"},
          {"13", "4294967295", "0"},
          {"14", "4294967295", "0"},
          {"15", "4294967295", "0"},
          {"16", "4294967295", "0"}};
}

TEST_F(ConferenceRequestsTest, StartChairmanSyncSendsStartLayoutAndDataTabInOrder)
{
  JoinWithMembers();
  engine.SetWhiteboard(&whiteboard);
  engine.SetWebShare(&webShare);
  engine.SetVideoLayout(SixWindowLayout());  // kept: nobody synchronises yet
  // Data tab 4 is kept as well, and is sent only once synchronisation starts.
  EXPECT_EQ(0, engine.SetDataConferenceLayout(4));
  BeChairman();
  // Starting synchronisation also calls the whiteboard and web share modules, once each.
  EXPECT_CALL(whiteboard, AnnounceCurrentPage()).Times(1);
  EXPECT_CALL(webShare, Resync()).Times(1);

  const uint64_t before = sim.LastSeq();
  EXPECT_EQ(0, engine.StartChairmanSync());
  EXPECT_TRUE(engine.IsChairmanSyncOn());
  // In order: the start (2000021 with the own id), then the kept layout (2000010), then the data
  // tab (2000049).
  ExpectSent(before, {Body(2000021, 0, {{"327683"}}), Body(2000010, 0, SixWindowGroups()),
                      Body(2000049, 0, {{"4"}})});
}

TEST_F(ConferenceRequestsTest, SyncAndLectureModeExcludeEachOther)
{
  JoinWithMembers();
  const uint64_t before = sim.LastSeq();
  EXPECT_EQ(1, engine.StartChairmanSync());         // not the chairman
  EXPECT_EQ(1, engine.StartChairmanSpeechMode());
  EXPECT_EQ(1, engine.StopChairmanSync());
  BeChairman();
  // Lecture mode is set directly, and nothing is sent.
  engine.SetLectureMode(true);
  EXPECT_EQ(1, engine.StartChairmanSync());         // lecture mode on
  engine.SetLectureMode(false);
  engine.SetChairmanSync(true);
  EXPECT_EQ(1, engine.StartChairmanSpeechMode());   // synchronisation on
  EXPECT_EQ(1, engine.StopChairmanSpeechMode());    // lecture mode is off
  EXPECT_FALSE(engine.LectureMode());
  ExpectNothingSent(before);
}

TEST_F(ConferenceRequestsTest, StopSyncAndLectureModeSendOwnIdAndChangeTheFlags)
{
  JoinWithMembers();
  BeChairman();
  // Synchronisation is set directly, so stopping it and then starting lecture mode both pass the
  // local checks.
  engine.SetChairmanSync(true);
  const uint64_t before = sim.LastSeq();
  EXPECT_EQ(0, engine.StopChairmanSync());
  EXPECT_FALSE(engine.IsChairmanSyncOn());
  EXPECT_EQ(0, engine.StartChairmanSpeechMode());
  EXPECT_TRUE(engine.IsChairmanSpeechModeOn());
  EXPECT_EQ(0, engine.StopChairmanSpeechMode());
  EXPECT_FALSE(engine.IsChairmanSpeechModeOn());
  // Each of the three messages carries only the own id: stop sync is 2000022, start lecture
  // 2000025, stop lecture 2000026.
  ExpectSent(before, {Body(2000022, 0, {{"327683"}}), Body(2000025, 0, {{"327683"}}),
                      Body(2000026, 0, {{"327683"}})});
}

TEST_F(ConferenceRequestsTest, LayoutAndDataTabAreSentOnlyByTheSynchronisingChairman)
{
  JoinWithMembers();
  engine.SetWhiteboard(&whiteboard);
  engine.SetChairmanId(static_cast<int>(kBob));
  engine.SetChairmanSync(true);
  EXPECT_CALL(whiteboard, AnnounceCurrentPage()).Times(1);  // the chairman's tab only

  const uint64_t before = sim.LastSeq();
  engine.SetVideoLayout(SixWindowLayout());      // a member: kept only
  // A member keeps the data tab locally and reads it back, but while another chairman synchronises
  // it may not change the layout.
  EXPECT_EQ(0, engine.SetDataConferenceLayout(1));
  EXPECT_EQ(1, engine.GetDataConferenceLayout());
  EXPECT_FALSE(engine.IsLayoutChangeAllowed());

  BeChairman();
  // The chairman is allowed to change it even with synchronisation on.
  EXPECT_TRUE(engine.IsLayoutChangeAllowed());
  VideoLayoutRecord layout = SixWindowLayout();
  // Only the mode differs from the six-window layout, so only the first group changes.
  layout.layoutMode = 9;
  engine.SetVideoLayout(layout);
  EXPECT_EQ(0, engine.SetDataConferenceLayout(5));
  EXPECT_EQ(5, engine.GetDataConferenceLayout());

  Groups groups = SixWindowGroups();
  groups[0] = {"9"};
  // Only the chairman's two changes are sent; the member's earlier layout and tab 1 are not.
  ExpectSent(before, {Body(2000010, 0, groups), Body(2000049, 0, {{"5"}})});
}

TEST_F(ConferenceRequestsTest, LayoutChangeIsFreeWithoutSyncOrLecture)
{
  JoinWithMembers();
  engine.SetChairmanId(static_cast<int>(kBob));
  EXPECT_TRUE(engine.IsLayoutChangeAllowed());
  // Lecture mode alone forbids a member to change the layout, and it reads back through
  // IsChairmanSpeechModeOn.
  engine.SetLectureMode(true);
  EXPECT_FALSE(engine.IsLayoutChangeAllowed());
  EXPECT_TRUE(engine.IsChairmanSpeechModeOn());
}

// ---------------------------------------------------------------------------
// Encoder parameters

TEST_F(ConferenceRequestsTest, SetEncoderParametersOfAnotherMemberSendsAndRecords)
{
  JoinWithMembers();
  BeChairman();
  const uint64_t before = sim.LastSeq();
  // For another member the settings go out as 2000028, addressed by the extra parameter: stream,
  // width, height, frame rate and kbps, then a group holding the adaptive flag as 1 or 0.
  EXPECT_EQ(0, engine.SetEncoderParameters(kBob, 1, 640, 480, 15, 512, true));
  EXPECT_EQ(0, engine.SetEncoderParameters(kCarol, 0, 176, 144, 10, 64, false));
  // Stream 2 is refused with 1; only streams 0 and 1 exist.
  EXPECT_EQ(1, engine.SetEncoderParameters(kCarol, 2, 176, 144, 10, 64, false));
  ExpectSent(before, {Body(2000028, kBob, {{"1", "640", "480", "15", "512"}, {"1"}}),
                      Body(2000028, kCarol, {{"0", "176", "144", "10", "64"}, {"0"}})});

  int w = 0, h = 0, f = 0, k = 0;
  bool adaptive = false;
  // Read back from what the engine recorded for Bob's stream 1, not from the server.
  EXPECT_EQ(0, engine.GetEncoderParameters(kBob, 1, &w, &h, &f, &k, &adaptive));
  EXPECT_EQ(640, w);
  EXPECT_EQ(480, h);
  EXPECT_EQ(15, f);
  EXPECT_EQ(512, k);
  EXPECT_TRUE(adaptive);
  EXPECT_EQ(0, engine.GetEncoderParameters(kBob, 0, &w, &h, &f, &k, &adaptive));
  EXPECT_EQ(1920, w);  // stream 0 keeps the defaults
  // 1 for a member the engine holds no record of.
  EXPECT_EQ(1, engine.GetEncoderParameters(12345, 0, &w, &h, &f, &k, &adaptive));
  EXPECT_TRUE(engine.encoderChanges.empty());  // the own encoder is untouched
}

TEST_F(ConferenceRequestsTest, OwnEncoderParametersComeFromTheVideoEngine)
{
  JoinWithMembers();
  // The adaptive flag comes from the engine's own flag, not from the video engine.
  engine.SetNetworkAdaptiveFlag(true);
  int w = 0, h = 0, f = 0, k = 0;
  bool adaptive = false;
  // Reads back the constructor's 352x288, 25 frames and 384 kbps through GetEncoderSettings.
  EXPECT_EQ(0, engine.GetEncoderParameters(kAlice, 1, &w, &h, &f, &k, &adaptive));
  EXPECT_EQ(352, w);
  EXPECT_EQ(288, h);
  EXPECT_EQ(25, f);
  EXPECT_EQ(384, k);
  EXPECT_TRUE(adaptive);
  // When the video engine cannot be read, the call fails with 1.
  engine.encoderReadable = false;
  EXPECT_EQ(1, engine.GetEncoderParameters(kAlice, 0, &w, &h, &f, &k, &adaptive));
}

// The own stream 0 is announced to the chairman, its width classed against
// 176, 352, 720, 1280, 1920 (the first that reaches it; 1920 beyond).
struct ClassCase
{
  // The width given to SetEncoderParameters. The height given is 600 in every case and does not
  // change the class.
  int width;
  const char* classWidth;
  const char* classHeight;
};

TEST_F(ConferenceRequestsTest, OwnStreamZeroIsAnnouncedInItsSizeClass)
{
  JoinWithMembers();
  // Bob is the chairman, so each announcement is addressed to him through the extra parameter.
  engine.SetChairmanId(static_cast<int>(kBob));
  // Worked through: 640 is above 352 and reaches 720, so it is announced as 720x576. 800 passes
  // 720 and reaches 1280, giving 1280x720. 2000 is beyond 1920 and stays at 1920x1080.
  const ClassCase cases[] = {
      {100, "176", "144"},   {176, "176", "144"},   {177, "352", "288"},
      {640, "720", "576"},   {800, "1280", "720"},  {1280, "1280", "720"},
      {1920, "1920", "1080"}, {2000, "1920", "1080"},
  };
  const uint64_t before = sim.LastSeq();
  std::vector<Expected> expected;
  bool adaptive = false;
  for (const ClassCase& c : cases) {
    // The adaptive flag alternates per case, starting with true, so both values of the second
    // group are checked.
    adaptive = !adaptive;
    EXPECT_EQ(0, engine.SetEncoderParameters(kAlice, 0, c.width, 600, 25, 1024, adaptive))
        << c.width;
    // 2000029 carries the class size instead of the real one, with the frame rate and kbps
    // unchanged.
    expected.push_back(Body(2000029, kBob, {{"0", c.classWidth, c.classHeight, "25", "1024"},
                                            {adaptive ? "1" : "0"}}));
  }
  // The second stream is handed to the video engine but not announced.
  EXPECT_EQ(0, engine.SetEncoderParameters(kAlice, 1, 1280, 720, 40, 2048, false));
  ExpectSent(before, expected);

  // Every call reaches the video engine: eight announced and one not.
  ASSERT_EQ(sizeof(cases) / sizeof(cases[0]) + 1, engine.encoderChanges.size());
  const RequestEngine::EncoderChange& last = engine.encoderChanges.back();
  EXPECT_EQ(1, last.stream);
  EXPECT_EQ(1280, last.width);
  EXPECT_EQ(720, last.height);
  EXPECT_EQ(40, last.frameRate);
  EXPECT_EQ(2048, last.kbps);
  // The eighth stream-0 case and the stream-1 call both pass false, so the stored flag ends false.
  EXPECT_FALSE(engine.NetworkAdaptiveFlag());
}

TEST_F(ConferenceRequestsTest, NothingIsAnnouncedWithoutAnotherChairmanOrAReadableEncoder)
{
  JoinWithMembers();
  const uint64_t before = sim.LastSeq();
  EXPECT_EQ(0, engine.SetEncoderParameters(kAlice, 0, 800, 600, 25, 1024, false));  // no chairman
  BeChairman();
  EXPECT_EQ(0, engine.SetEncoderParameters(kAlice, 0, 800, 600, 25, 1024, false));  // the chairman
  engine.SetChairmanId(static_cast<int>(kBob));
  // Bob is the chairman, but the encoder cannot be read, so the announcement is skipped while the
  // settings are still handed on.
  engine.encoderReadable = false;
  EXPECT_EQ(0, engine.SetEncoderParameters(kAlice, 0, 800, 600, 25, 1024, false));
  ExpectNothingSent(before);
  // All three calls still reached the video engine.
  EXPECT_EQ(3u, engine.encoderChanges.size());
}

// ---------------------------------------------------------------------------
// Camera, invitations, removal, lock

TEST_F(ConferenceRequestsTest, ControlPTZSteersTheOwnCameraOrAsksTheServer)
{
  JoinWithMembers();
  const uint64_t before = sim.LastSeq();
  // The own camera is steered locally through the camera queue with fromRemote false, and nothing
  // is sent.
  EXPECT_EQ(0, engine.ControlPTZ(kAlice, 4));
  EXPECT_EQ(1, engine.ControlPTZ(kBob, 4));  // not the chairman
  BeChairman();
  // The chairman's command for Bob goes to the server as 2000027, with Bob as extra parameter and
  // the command as the only item.
  EXPECT_EQ(0, engine.ControlPTZ(kBob, 11));
  ExpectSent(before, {Body(2000027, kBob, {{"11"}})});
  ASSERT_EQ(1u, engine.cameraCommands.size());
  EXPECT_EQ(4, engine.cameraCommands[0].first);
  EXPECT_FALSE(engine.cameraCommands[0].second);
}

TEST_F(ConferenceRequestsTest, InviteMemberGoesToTheConferenceServerAndTheManager)
{
  // The manager login is needed for the second message; the simulator's manager address is used.
  ASSERT_EQ(0, engine.LoginToManager("alice", "secret", sim.ManagerAddress().c_str()));
  JoinWithMembers();
  const uint64_t before = sim.LastSeq();
  // The conference message carries 327689, the conference id shifted left 16 bits joined with 9,
  // and Alice as extra parameter.
  EXPECT_EQ(0, engine.InviteMember(9, 5, "pass word"));
  ExpectSent(before, {Body(2000058, kAlice, {{"327689"}})});

  // The manager-side message is searched for separately, after the same sequence number.
  std::optional<kivsim::ReceivedMessage> invitation = sim.WaitForMessage(
      kivsim::e_msg_mgr_invite_member, milliseconds(10000), before);
  ASSERT_TRUE(invitation.has_value());
  EXPECT_EQ(kivsim::Side::Manager, invitation->side);
  // On the manager side the sender is Alice's manager user id, not her member id.
  EXPECT_EQ(SimSetup::kAliceId, invitation->senderId());
  EXPECT_EQ(9u, invitation->extraParam());
  // The group holds a leading 3, the invited user, the second argument 5, and the password with
  // its space kept.
  EXPECT_EQ(Groups({{"3", "9", "5", "pass word"}}), invitation->groups);
}

TEST_F(ConferenceRequestsTest, InviteMemberThroughTheManagerAlone)
{
  ASSERT_EQ(0, engine.LoginToManager("alice", "secret", sim.ManagerAddress().c_str()));
  const uint64_t before = sim.LastSeq();
  // Outside a conference only the manager message is sent, and the call still answers 0.
  EXPECT_EQ(0, engine.InviteMember(4, 5, ""));
  std::optional<kivsim::ReceivedMessage> invitation = sim.WaitForMessage(
      kivsim::e_msg_mgr_invite_member, milliseconds(10000), before);
  ASSERT_TRUE(invitation.has_value());
  EXPECT_EQ(4u, invitation->extraParam());
  EXPECT_EQ(Groups({{"3", "4", "5", ""}}), invitation->groups);
  // No conference invitation reached the simulator at all.
  EXPECT_EQ(0u, sim.CountMessages(kivsim::e_msg_invite_member));
}

TEST_F(ConferenceRequestsTest, OnlyTheChairmanRemovesAnotherMember)
{
  JoinWithMembers();
  const uint64_t before = sim.LastSeq();
  EXPECT_EQ(1, engine.KickMember(kBob));    // not the chairman
  engine.SetChairmanId(static_cast<int>(kBob));
  EXPECT_EQ(1, engine.KickMember(kCarol));  // another member is the chairman
  BeChairman();
  EXPECT_EQ(1, engine.KickMember(kAlice));  // never itself
  EXPECT_EQ(0, engine.KickMember(kBob));
  // The removal has no body; the member goes in the extra parameter.
  ExpectSent(before, {HeaderOnly(2000031, kBob)});
}

TEST_F(ConferenceRequestsTest, LockConferenceAsksTheServerAndWaitsForItsAnswer)
{
  JoinWithMembers();
  const uint64_t before = sim.LastSeq();
  // Not the chairman: refused with 1, and nothing is sent.
  EXPECT_EQ(1, engine.LockConference(true));
  BeChairman();
  EXPECT_EQ(0, engine.LockConference(true));
  EXPECT_FALSE(engine.IsConferenceLocked());  // until the server answers
  EXPECT_EQ(0, engine.LockConference(false));
  // 2000032 carries the own id and the wanted state as 1 or 0.
  ExpectSent(before, {Body(2000032, 0, {{"327683", "1"}}), Body(2000032, 0, {{"327683", "0"}})});
  // Once the stored flag is set, IsConferenceLocked reports it.
  engine.SetConferenceLocked(true);
  EXPECT_TRUE(engine.IsConferenceLocked());
}

// ---------------------------------------------------------------------------
// Chat, data rights, reports

ChatFormat SongFormat()
{
  // Value-initialised, then each field is given a distinct value so that each item can be told
  // apart in the message.
  ChatFormat format = ChatFormat();
  format.cbSize = 84;
  // Sent as the decimal 3959422991.
  format.dwMask = 0xEC00000Fu;
  // Sent as 1073741825.
  format.dwEffects = 0x40000001u;
  format.yHeight = 180;
  // Negative, and sent with its sign as -20.
  format.yOffset = -20;
  // Sent as 16744448.
  format.crTextColor = 0x00FF8000u;
  format.bCharSet = 134;  // GB2312
  format.bPitchAndFamily = 2;
  KIVCopyText(format.szFaceName, "\xCB\xCE\xCC\xE5");  // the face name in code page 936
  return format;
}

TEST_F(ConferenceRequestsTest, ChatLineSendsTenItemsWithTheFaceNameLast)
{
  JoinWithMembers();
  const uint64_t before = sim.LastSeq();
  // The literal is split after \x07 so that 05 is not read as part of the hex escape. The text
  // holds a control byte, an ampersand and angle brackets, and all must reach the server
  // unchanged.
  const std::string text = "see \x07" "05 & <you>";
  EXPECT_EQ(0, engine.SendChatMessage(0, PString(text.c_str()), SongFormat()));
  EXPECT_EQ(0, engine.SendChatMessage(static_cast<int>(kBob), "\xC4\xE3\xBA\xC3", SongFormat()));
  // Nine format items follow the text: unsigned fields as decimal, yOffset signed, the face name
  // last, ten items in all.
  const kivsim::Group items = {"84", "3959422991", "1073741825", "180", "-20", "16744448",
                               "134", "2", "\xCB\xCE\xCC\xE5"};
  kivsim::Group first = {text};
  first.insert(first.end(), items.begin(), items.end());
  kivsim::Group second = {"\xC4\xE3\xBA\xC3"};
  second.insert(second.end(), items.begin(), items.end());
  // A line to everyone has extra parameter 0; a private line names Bob.
  ExpectSent(before, {Body(2000034, 0, {first}), Body(2000034, kBob, {second})});
}

TEST_F(ConferenceRequestsTest, ChatFaceNameIsReadOnlyWithinItsField)
{
  JoinWithMembers();
  ChatFormat format = SongFormat();
  std::memset(format.szFaceName, 'F', sizeof(format.szFaceName));  // no terminator
  const uint64_t before = sim.LastSeq();
  EXPECT_EQ(0, engine.SendChatMessage(0, "x", format));
  std::vector<kivsim::ReceivedMessage> sent = SentUntilMarker(before);
  ASSERT_EQ(1u, sent.size());
  ASSERT_EQ(1u, sent[0].groups.size());
  ASSERT_EQ(10u, sent[0].groups[0].size());
  // Item 9 is the face name. Only 63 characters are taken from the unterminated field, so the read
  // stays inside it.
  EXPECT_EQ(std::string(63, 'F'), sent[0].groups[0][9]);
}

// A message the queue cannot take is not reported as sent.
TEST_F(ConferenceRequestsTest, ARefusedMessageIsReportedAsAFailure)
{
  JoinWithMembers();
  const uint64_t before = sim.LastSeq();
  const std::string tooLong(70000, 'a');  // beyond the longest body
  // 1: the queue did not take the message, and nothing reaches the simulator.
  EXPECT_EQ(1, engine.SendChatMessage(0, PString(tooLong.c_str()), SongFormat()));
  ExpectNothingSent(before);
}

TEST_F(ConferenceRequestsTest, DataRightRequests)
{
  JoinWithMembers();
  uint64_t before = sim.LastSeq();
  EXPECT_EQ(0, engine.ApplyDataOperationRight(kAlice));  // apply for the own right
  EXPECT_EQ(0, engine.ApplyDataOperationRight(kBob));    // no local check
  EXPECT_EQ(0, engine.CancelDataOperationRight(kAlice)); // a member gives its own up
  EXPECT_EQ(1, engine.CancelAllDataOperationRights());   // not the chairman
  BeChairman();
  EXPECT_EQ(1, engine.CancelDataOperationRight(kAlice)); // the chairman keeps its own
  EXPECT_EQ(0, engine.CancelDataOperationRight(kCarol));
  // 2000051 applies and 2000053 cancels, each with the member as the only item; the two refused
  // calls send nothing.
  ExpectSent(before, {Body(2000051, 0, {{"327683"}}), Body(2000051, 0, {{"327684"}}),
                      Body(2000053, 0, {{"327683"}}), Body(2000053, 0, {{"327687"}})});

  // Every other member, whether it holds the right or not.
  engine.Members().SetMemberDataRight(static_cast<int>(kBob), true);
  before = sim.LastSeq();
  EXPECT_EQ(0, engine.CancelAllDataOperationRights());
  // Bob and Carol, not Alice: the chairman's own right is kept.
  ExpectSent(before, {Body(2000053, 0, {{"327684"}}), Body(2000053, 0, {{"327687"}})});
}

TEST_F(ConferenceRequestsTest, NetworkStatusReportsAreHeaderOnly)
{
  JoinWithMembers();
  const uint64_t before = sim.LastSeq();
  EXPECT_EQ(0, engine.SetNetworkStatusReport(true));
  EXPECT_EQ(0, engine.SetNetworkStatusReport(false));
  // On is 2000055 and off is 2000056, both with no body and extra parameter 0.
  ExpectSent(before, {HeaderOnly(2000055, 0), HeaderOnly(2000056, 0)});
}

// ---------------------------------------------------------------------------
// Getters

TEST_F(ConferenceRequestsTest, IdsNamesAndListsOfTheSession)
{
  ASSERT_EQ(0, engine.LoginToManager("alice", "secret", sim.ManagerAddress().c_str()));
  // The manager user id is known after login alone; the member id only after the join.
  EXPECT_EQ(static_cast<int>(SimSetup::kAliceId), engine.GetMGRUserId());
  EXPECT_EQ(-1, engine.GetLocalMemberId());
  JoinWithMembers();
  EXPECT_EQ(static_cast<int>(kAlice), engine.GetLocalMemberId());
  // The user name is the one given at the join.
  EXPECT_STREQ("Alice", engine.GetUserName());

  OnlineUserRecord user = OnlineUserRecord();
  user.userId = 4;
  KIVCopyText(user.name, "Bob");
  engine.SetOnlineUsers({user});
  // Three leftover entries, which the single online user replaces.
  std::list<OnlineUserRecord> users(3);
  EXPECT_EQ(0, engine.GetMGROnlineMemberList(users));
  ASSERT_EQ(1u, users.size());
  EXPECT_EQ(4, users.front().userId);
  EXPECT_STREQ("Bob", users.front().name);
}

TEST_F(ConferenceRequestsTest, NextPollingMemberGivesIdAndName)
{
  JoinWithMembers();
  engine.Members().SetMemberVideoOpened(static_cast<int>(kAlice), 0, true);
  int id = 0;
  PString name;
  // Polling walks the member table in order and gives members whose stream-0 video is not open:
  // first Bob, then Carol.
  EXPECT_EQ(0, engine.GetNextPollingMember(&id, &name));
  EXPECT_EQ(static_cast<int>(kBob), id);
  EXPECT_STREQ("Bob", name);
  EXPECT_EQ(0, engine.GetNextPollingMember(&id, &name));
  EXPECT_EQ(static_cast<int>(kCarol), id);
  engine.Members().SetMemberVideoOpened(static_cast<int>(kBob), 0, true);
  engine.Members().SetMemberVideoOpened(static_cast<int>(kCarol), 0, true);
  // With every member's video open there is no next member: the answer is 1 with id -1, the same
  // as outside a conference.
  EXPECT_EQ(1, engine.GetNextPollingMember(&id, &name));
  EXPECT_EQ(-1, id);
}

}  // namespace
