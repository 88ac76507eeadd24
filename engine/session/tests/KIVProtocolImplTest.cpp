// The engine object: sessions (login, join, leave, logout), the message
// processor's lifetime, the session state, lists and records, and member
// videos, against the conference-server simulator.
#include "EngineTestSupport.h"
#include "OutsideConferenceCases.h"

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace enginetest;
using ::testing::NiceMock;

// Fixture for the engine tests: each test gets its own simulator, trace capture, two mock sinks
// and a TestEngine. Members are destroyed in reverse order of declaration, so the engine goes
// first, then the sinks, then the simulator, and the trace capture last.
class EngineSessionTest : public ::testing::Test
{
protected:
  // Starts the simulator with the SimSetup configuration: conference 5 and the accounts alice and
  // bob. If it fails to start, the test stops here with the simulator's error text and no test
  // body runs against a simulator that is not listening.
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
  }

  // Takes the base CKIVProtocol so it also works for an engine held through the interface, such as
  // the heap engine in the destruction test. It returns the engine's login code, which the tests
  // expect to be 0 on success.
  int LoginAlice(CKIVProtocol& target)
  {
    return target.LoginToManager("alice", "secret", sim.ManagerAddress().c_str());
  }

  // What the terminal sent to the conference server.
  std::vector<kivsim::ReceivedMessage> ConferenceMessages(uint64_t afterSeq = 0) const
  {
    // Keeps only the conference side, with sequence numbers strictly above afterSeq. Passing a
    // value taken from LastSeq() therefore skips everything received up to that point.
    std::vector<kivsim::ReceivedMessage> found;
    for (const kivsim::ReceivedMessage& message : sim.Messages())
      if (message.side == kivsim::Side::Conference && message.seq > afterSeq)
        found.push_back(message);
    return found;
  }

  // Waits until the simulator's conference server has received a message
  // with that id after afterSeq.
  std::optional<kivsim::ReceivedMessage> WaitForConferenceMessage(uint32_t msgId,
                                                                  uint64_t afterSeq = 0)
  {
    // Matches on side and message id only. The simulator applies afterSeq and the 10 second
    // timeout, and an empty optional means nothing matching arrived in time.
    return sim.WaitForMessage(
        [&](const kivsim::ReceivedMessage& message) {
          return message.side == kivsim::Side::Conference && message.msgId() == msgId;
        },
        milliseconds(10000), afterSeq);
  }

  // Declared first so it is destroyed last: it still records the lines the engine writes while it
  // shuts down.
  TraceCapture trace;
  // Declared before the engine, so the simulator is still answering while the engine's destructor
  // leaves and logs out.
  kivsim::Simulator sim;
  // The sinks outlive every engine of a test: an engine calls its sinks
  // until its processor has stopped.
  NiceMock<MockMCUCallback> conference;
  // NiceMock lets calls with no expectation pass silently, so dispatching any message to a sink
  // does not clutter the output.
  NiceMock<MockMGRCallback> manager;
  TestEngine engine;  // destroyed before the simulator and the sinks
};

// ---------------------------------------------------------------------------
// A fresh engine

TEST_F(EngineSessionTest, AFreshEngineHoldsNoSession)
{
  // A new engine has no login, no conference, session state 0, no processor and an empty member
  // table.
  EXPECT_FALSE(engine.IsLoggedInToManager());
  EXPECT_FALSE(engine.IsInConference());
  EXPECT_EQ(engine.GetSessionState(), 0);
  EXPECT_EQ(engine.GetMessageProcessor(), nullptr);
  EXPECT_EQ(engine.GetMemberCount(), 0);
  EXPECT_FALSE(engine.IsMemberVideoOpened(SimSetup::kBobMember, 0));

  // The list starts with one sentinel entry (id 99). The call returns 52 without a login, and the
  // size and id checks show the caller's list is left exactly as it was.
  std::list<ConferenceRecord> conferences(1);
  conferences.front().id = 99;
  EXPECT_EQ(engine.GetConferenceList(conferences), 52);
  ASSERT_EQ(conferences.size(), 1u);
  EXPECT_EQ(conferences.front().id, 99);

  // Outside a conference the member list call returns 18 and leaves the caller's two entries in
  // place instead of clearing them.
  std::list<MemberRecord> members(2);
  EXPECT_EQ(engine.GetMemberList(members), 18);
  EXPECT_EQ(members.size(), 2u);

  // The sentinel id 31 shows that a failing GetConferenceInfo does not write into the record.
  ConferenceRecord info;
  info.id = 31;
  EXPECT_EQ(engine.GetConferenceInfo(&info), 18);
  EXPECT_EQ(info.id, 31);

  // Asking about an unknown member returns 1 and leaves the record's memberId at 42.
  MemberRecord member;
  member.memberId = 42;
  EXPECT_EQ(engine.GetMemberInfo(&member, SimSetup::kBobMember), 1);
  EXPECT_EQ(member.memberId, 42);
}

TEST_F(EngineSessionTest, TheVersionTextIsMajorMinorAndBuildDate)
{
  EXPECT_STREQ("1.0.20141111", engine.GetVersion());
}

TEST_F(EngineSessionTest, TheReservedOperationsAnswerTheSameInEveryState)
{
  // Checks the reserved operations with a spread of arguments, including zero, a negative value
  // and a large one. The two connection queries answer only whether a conference is joined,
  // whatever the argument, and the other reserved calls always give 0 or false.
  auto check = [&](bool connected) {
    for (int argument : {0, 1, -1, 2000031}) {
      EXPECT_EQ(engine.IsMCUConnected(argument), connected) << argument;
      EXPECT_EQ(engine.IsMCUReachable(argument), connected) << argument;
      EXPECT_EQ(engine.ReservedRequest(argument), 0) << argument;
    }
    EXPECT_FALSE(engine.IsReservedFeatureOn());
    EXPECT_EQ(engine.SetReservedFlag(true), 0);
    EXPECT_EQ(engine.SetReservedFlag(false), 0);
  };
  check(false);
  // Joining without a login is enough to make both connection queries true.
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  check(true);
  // After leaving, the same checks must fall back to false.
  engine.LeaveConference();
  check(false);
}

// ---------------------------------------------------------------------------
// Conference requests outside a conference

TEST_F(EngineSessionTest, ConferenceRequestsOutsideAConferenceReturn18AndSendNothing)
{
  // The login opens a manager connection, so the later scan of manager-side messages has real
  // traffic to filter.
  ASSERT_EQ(LoginAlice(engine), 0);

  // Builds the named requests, each with its expected code, using Alice's member id as the
  // caller's own id and Bob's as the target.
  const std::vector<OutsideCase> requests = OutsideConferenceCases(
      static_cast<int>(SimSetup::kAliceMember), static_cast<int>(SimSetup::kBobMember));

  // Runs every outside-conference request and then checks the derived getters. With no conference,
  // the chairman id and local member id are both -1 and the member count is 0.
  auto callAll = [&] {
    for (const OutsideCase& request : requests)
      EXPECT_EQ(request.call(engine), request.expected) << request.name;
    EXPECT_EQ(engine.GetChairmanId(), -1);
    EXPECT_EQ(engine.GetLocalMemberId(), -1);
    EXPECT_FALSE(engine.IsChairman());
    EXPECT_FALSE(engine.IsSpeaking());
    EXPECT_FALSE(engine.IsChairmanSpeechModeOn());
    EXPECT_EQ(engine.GetMemberCount(), 0);
  };

  // Before the first join: no conference-server connection was even opened.
  callAll();
  // After a join and a leave: nothing follows the leave message.
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  engine.LeaveConference();
  // Waiting for the leave message before reading LastSeq keeps that leave message out of the
  // after-leave check; without the wait it could arrive later and count as sent after leaving.
  ASSERT_TRUE(WaitForConferenceMessage(kivsim::e_msg_leave_conference).has_value());
  const uint64_t afterLeave = sim.LastSeq();
  callAll();

  // A heartbeat queued after the calls reaches the manager after anything
  // they may have sent.
  const uint64_t beforeMarker = sim.LastSeq();
  // (A heartbeat is refused while another message waits to go.)
  ASSERT_TRUE(WaitUntil([&] {
    // QueueMGRMessage returns false while another manager message is waiting to go. WaitUntil
    // keeps retrying for up to its 10 second default until the heartbeat is accepted.
    return engine.GetConnectionMgr().QueueMGRMessage(kivsim::e_msg_heartbeat, 0, 0, nullptr);
  }));
  // Searching only after beforeMarker means an earlier heartbeat cannot satisfy the wait.
  ASSERT_TRUE(sim.WaitForMessage(kivsim::e_msg_heartbeat, milliseconds(10000), beforeMarker));
  // Every manager-side message must be the login or a heartbeat, which shows the
  // outside-conference requests sent nothing to the manager.
  for (const kivsim::ReceivedMessage& message : sim.Messages()) {
    if (message.side == kivsim::Side::Manager) {
      EXPECT_TRUE(message.msgId() == kivsim::e_msg_login_request ||
                  message.msgId() == kivsim::e_msg_heartbeat)
          << message.msgId();
    }
  }
  // Any conference message with a sequence number above afterLeave fails the test and names its
  // id.
  for (const kivsim::ReceivedMessage& message : ConferenceMessages(afterLeave))
    ADD_FAILURE() << "sent after leaving: " << message.msgId();
  // The simulator parsed every message the engine sent without a protocol error.
  EXPECT_TRUE(sim.ProtocolErrors().empty());
}

// ---------------------------------------------------------------------------
// Logging in and out

TEST_F(EngineSessionTest, LoginStartsOneMessageProcessor)
{
  ASSERT_EQ(LoginAlice(engine), 0);
  EXPECT_TRUE(engine.IsLoggedInToManager());
  const CMessageProcessor* processor = engine.GetMessageProcessor();
  ASSERT_NE(processor, nullptr);
  // The processor's thread is named "CMCUMsgReceiveThread", and it starts running rather than
  // suspended.
  EXPECT_EQ(processor->GetThreadName(), "CMCUMsgReceiveThread");
  EXPECT_FALSE(processor->IsSuspended());

  // A second login still returns 0 and keeps the same processor pointer, so no second processor is
  // started.
  EXPECT_EQ(LoginAlice(engine), 0);
  EXPECT_EQ(engine.GetMessageProcessor(), processor);
  EXPECT_EQ(engine.GetSessionState(), 0);  // logging in is no conference
}

TEST_F(EngineSessionTest, AFailedLoginStartsNothing)
{
  // A wrong password gives 6 and an empty password gives 2. Neither failure logs in or starts a
  // processor.
  EXPECT_EQ(engine.LoginToManager("alice", "wrong", sim.ManagerAddress().c_str()), 6);
  EXPECT_FALSE(engine.IsLoggedInToManager());
  EXPECT_EQ(engine.GetMessageProcessor(), nullptr);
  EXPECT_EQ(engine.LoginToManager("alice", "", sim.ManagerAddress().c_str()), 2);
  EXPECT_EQ(engine.GetMessageProcessor(), nullptr);
}

TEST_F(EngineSessionTest, LogoutEmptiesTheQueueAndStopsTheProcessor)
{
  ASSERT_EQ(LoginAlice(engine), 0);
  // Without a sink the manager's first messages stay queued.
  ASSERT_TRUE(WaitUntil([&] { return engine.GetReceivedQueueLength() >= 4; }));
  EXPECT_TRUE(trace.ProcessingLines().empty());

  // The logout message is looked for only after this sequence number.
  const uint64_t before = sim.LastSeq();
  // Logout clears the login, stops and drops the processor, empties the received queue to 0 and
  // sends a logout message to the manager.
  engine.LogoutFromManager();
  EXPECT_FALSE(engine.IsLoggedInToManager());
  EXPECT_EQ(engine.GetMessageProcessor(), nullptr);
  EXPECT_EQ(engine.GetReceivedQueueLength(), 0u);
  EXPECT_TRUE(sim.WaitForMessage(kivsim::e_msg_logout, milliseconds(5000), before).has_value());
}

TEST_F(EngineSessionTest, WithoutASessionLogoutAndLeaveChangeNothing)
{
  // Three messages are handed over with no session at all. Nothing dispatches them, so they stay
  // queued.
  Inject(engine, 2000034);
  Inject(engine, 1000002);
  Inject(engine, 2000024);
  ASSERT_EQ(engine.GetReceivedQueueLength(), 3u);

  // Without a login or a conference, logout and leave leave the queue at 3, start no processor and
  // send nothing to the simulator.
  engine.LogoutFromManager();
  engine.LeaveConference();
  EXPECT_EQ(engine.GetReceivedQueueLength(), 3u);
  EXPECT_EQ(engine.GetMessageProcessor(), nullptr);
  EXPECT_TRUE(sim.Messages().empty());
}

// ---------------------------------------------------------------------------
// Joining and leaving

TEST_F(EngineSessionTest, JoinEntersTheConference)
{
  ASSERT_EQ(LoginAlice(engine), 0);
  const CMessageProcessor* processor = engine.GetMessageProcessor();
  // Joining while logged in gives session state 1 and reuses the processor the login started.
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);

  EXPECT_TRUE(engine.IsInConference());
  EXPECT_EQ(engine.GetSessionState(), 1);
  EXPECT_EQ(engine.GetMessageProcessor(), processor);  // the login's processor serves both

  ConferenceRecord info;
  ASSERT_EQ(engine.GetConferenceInfo(&info), 0);
  EXPECT_EQ(info.id, 5);
  EXPECT_EQ(info.serverAddress, sim.ListenAddress().c_str());
  EXPECT_EQ(info.sessionState, 1);
  EXPECT_EQ(info.conferenceMode, 0);
  // The own member id is (5 << 16) | 3 = 327683: conference 5, Alice's account 3.
  EXPECT_EQ(info.ownMemberId, 327683);
  EXPECT_EQ(info.chairmanId, -1);
  EXPECT_EQ(info.syncFlag, 0);
  EXPECT_EQ(info.secondFlag, 0);

  // In a conference the manager's list is not offered, even when logged in.
  std::list<ConferenceRecord> conferences(1);
  conferences.front().id = 77;
  // Inside a conference the list call returns 54 and leaves the sentinel entry (id 77) untouched.
  EXPECT_EQ(engine.GetConferenceList(conferences), 54);
  ASSERT_EQ(conferences.size(), 1u);
  EXPECT_EQ(conferences.front().id, 77);
}

TEST_F(EngineSessionTest, JoinWithoutLoginStartsItsOwnProcessor)
{
  // A join without a login still needs a dispatcher, so it starts one of its own while the manager
  // login stays false.
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  EXPECT_NE(engine.GetMessageProcessor(), nullptr);
  EXPECT_FALSE(engine.IsLoggedInToManager());
}

TEST_F(EngineSessionTest, AFailedJoinStartsNothingAndKeepsTheState)
{
  // (9 << 16) | 3 = 589827 names conference 9, which the simulator does not have. The join returns
  // 15, starts no processor and leaves the session state at 0.
  const uint32_t unknownConference = (9u << 16) | SimSetup::kAliceId;
  EXPECT_EQ(JoinSim(engine, sim, unknownConference, "Alice"), 15);
  EXPECT_FALSE(engine.IsInConference());
  EXPECT_EQ(engine.GetSessionState(), 0);
  EXPECT_EQ(engine.GetMessageProcessor(), nullptr);
}

TEST_F(EngineSessionTest, JoinByIdUsesTheConferenceTableAndKeepsTheState)
{
  ASSERT_EQ(LoginAlice(engine), 0);
  // With an empty conference table the lookup finds no conference with id 5, so the call returns
  // 15.
  EXPECT_EQ(engine.JoinConferenceById(5, ""), 15);  // the manager's list is still empty here

  // Puts in the simulator's conference with its live ports, so a join by id can reach the
  // simulator.
  engine.Conferences().ReplaceAll({SimConference(sim)});
  ASSERT_EQ(engine.JoinConferenceById(5, ""), 0);
  EXPECT_TRUE(engine.IsInConference());
  // Unlike JoinSim, which leaves the state at 1, a join by id keeps the session state at 0.
  EXPECT_EQ(engine.GetSessionState(), 0);
  ConferenceRecord info;
  ASSERT_EQ(engine.GetConferenceInfo(&info), 0);
  EXPECT_EQ(info.ownMemberId, 327683);
}

TEST_F(EngineSessionTest, LeaveClearsTheConferenceButKeepsTheState)
{
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  MemberRecord bob;
  bob.memberId = static_cast<int32_t>(SimSetup::kBobMember);
  bob.name = "Bob";
  // Sets up the state a leave must clear: one member, Bob as chairman, the sync, lecture and lock
  // flags, and the reserved flag.
  engine.Members().UpdateMemberList({bob});
  engine.SetChairmanId(static_cast<int>(SimSetup::kBobMember));
  engine.SetChairmanSync(true);
  engine.SetLectureMode(true);
  engine.SetConferenceLocked(true);
  EXPECT_EQ(engine.SetReservedFlag(true), 0);

  const uint64_t before = sim.LastSeq();
  engine.LeaveConference();
  EXPECT_FALSE(engine.IsInConference());
  // The session state stays at 1 after leaving, while the member table, chairman id, flags and
  // lock are all cleared.
  EXPECT_EQ(engine.GetSessionState(), 1);
  EXPECT_EQ(engine.Members().GetMemberCount(), 0);
  EXPECT_EQ(engine.ChairmanId(), -1);
  EXPECT_FALSE(engine.ChairmanSync());
  EXPECT_FALSE(engine.LectureMode());
  // No chairman any more: nobody holds the conference locked either.
  EXPECT_FALSE(engine.IsConferenceLocked());
  // With no login there is nothing left to dispatch, so leaving also stops the processor.
  EXPECT_EQ(engine.GetMessageProcessor(), nullptr);  // not logged in: nothing left to dispatch
  auto leave = WaitForConferenceMessage(kivsim::e_msg_leave_conference, before);
  ASSERT_TRUE(leave.has_value());
  // The leave message carries Alice's member id, 327683, as its sender.
  EXPECT_EQ(leave->senderId(), SimSetup::kAliceMember);
}

TEST_F(EngineSessionTest, LeavingDropsOnlyTheConferenceMessagesOfTheQueue)
{
  ASSERT_EQ(LoginAlice(engine), 0);
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  // No sink: the manager's first four messages wait in the queue.
  ASSERT_TRUE(WaitUntil([&] { return engine.GetReceivedQueueLength() >= 4; }));
  const size_t managerMessages = engine.GetReceivedQueueLength();
  // Two conference-side messages are added behind the manager's. Leaving must drop only these two.
  Inject(engine, 2000034);
  Inject(engine, 2000024);
  ASSERT_EQ(engine.GetReceivedQueueLength(), managerMessages + 2);

  engine.LeaveConference();
  // GE rather than EQ, because more manager messages may be queued between the count and the
  // check.
  EXPECT_GE(engine.GetReceivedQueueLength(), managerMessages);

  // What is left is the manager's: dispatched once a manager sink exists.
  // More of the manager's may arrive meanwhile: the queue empties all the
  // same.
  engine.SetMGRCallback(&manager);
  ASSERT_TRUE(WaitUntil([&] {
    return trace.ProcessingLines().size() >= managerMessages && engine.GetReceivedQueueLength() == 0;
  }));
  // Neither injected conference message was dispatched, and the manager's conference-list update
  // was dispatched exactly once.
  EXPECT_EQ(trace.Count(Processing("mcu -> e_msg_chat_message")), 0u);
  EXPECT_EQ(trace.Count(Processing("mcu -> e_msg_rolling_text")), 0u);
  EXPECT_EQ(trace.Count(Processing("mcu -> e_msg_conferencelist_update")), 1u);
}

TEST_F(EngineSessionTest, AfterLeavingWhileLoggedInManagerMessagesAreStillDispatched)
{
  ASSERT_EQ(LoginAlice(engine), 0);
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  engine.SetMGRCallback(&manager);
  const CMessageProcessor* processor = engine.GetMessageProcessor();

  engine.LeaveConference();
  // Still logged in after leaving, so the same processor keeps running for the manager side.
  EXPECT_EQ(engine.GetMessageProcessor(), processor);

  const size_t before = trace.ProcessingLines().size();
  // A new online count for conference 5 makes the manager send a count update, which must be
  // dispatched even though the terminal has left.
  sim.SetOnlineCount(SimSetup::kConferenceId, 2);
  const std::string countLine = Processing("mcu -> e_msg_conference_members_count_update");
  EXPECT_TRUE(WaitUntil([&] {
    // Searches only the lines written after the count was taken. The cast to long turns the size
    // into an iterator offset.
    std::vector<std::string> texts = trace.ProcessingTexts();
    return std::find(texts.begin() + static_cast<long>(before), texts.end(), countLine) !=
           texts.end();
  }));
}

TEST_F(EngineSessionTest, LoggingOutInAConferenceKeepsTheProcessorForTheConference)
{
  ASSERT_EQ(LoginAlice(engine), 0);
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  engine.SetMCUCallback(&conference);

  // Logout inside a conference keeps the processor, because the conference still needs a
  // dispatcher.
  engine.LogoutFromManager();
  EXPECT_FALSE(engine.IsLoggedInToManager());
  ASSERT_NE(engine.GetMessageProcessor(), nullptr);

  // The simulator sends message 2000024, with one text item and Bob as sender, to Alice on the
  // signal channel. It is then dispatched as a rolling text exactly once.
  ASSERT_TRUE(sim.SendToMember(SimSetup::kAliceMember, kivsim::kSignalChannel, 2000024,
                               {{"still here"}}, SimSetup::kBobMember));
  EXPECT_TRUE(WaitUntil([&] {
    return trace.Count(Processing("mcu -> e_msg_rolling_text")) == 1;
  }));

  // With neither a login nor a conference left, leaving stops the processor.
  engine.LeaveConference();
  EXPECT_EQ(engine.GetMessageProcessor(), nullptr);
}

TEST_F(EngineSessionTest, DestroyingALiveEngineLeavesAndLogsOutFirst)
{
  auto live = std::make_unique<TestEngine>();
  ASSERT_EQ(LoginAlice(*live), 0);
  ASSERT_EQ(JoinSim(*live, sim, SimSetup::kAliceMember, "Alice"), 0);
  live->SetMCUCallback(&conference);
  live->SetMGRCallback(&manager);
  // Waiting for the first processing line makes sure the processor is actively dispatching when
  // the engine is destroyed.
  ASSERT_TRUE(WaitUntil([&] { return !trace.ProcessingLines().empty(); }));

  // Ownership moves to a base-class pointer, so reset() destroys the engine through CKIVProtocol.
  std::unique_ptr<CKIVProtocol> asCaller(live.release());
  asCaller.reset();  // through CKIVProtocol's virtual destructor

  // The destructor must send the leave message and the logout, and close the manager connection,
  // each within the waits given here.
  EXPECT_TRUE(WaitForConferenceMessage(kivsim::e_msg_leave_conference).has_value());
  EXPECT_TRUE(sim.WaitForMessage(kivsim::e_msg_logout, milliseconds(5000)).has_value());
  EXPECT_TRUE(sim.WaitForEvent(kivsim::EventKind::Closed, kivsim::Side::Manager,
                               milliseconds(5000)).has_value());
}

// ---------------------------------------------------------------------------
// Records

struct ModeCase
{
  int chairmanId;
  bool sync;
  bool lecture;
  // The conference mode GetConferenceInfo is expected to report for this chairman id and pair of
  // flags.
  int mode;
};

class ConferenceModeTest : public EngineSessionTest,
                           public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(ConferenceModeTest, GetConferenceInfoReportsTheMode)
{
  // Each case joins, sets the chairman and both flags directly, and reads them back through the
  // conference record.
  const ModeCase& c = GetParam();
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  engine.SetChairmanId(c.chairmanId);
  engine.SetChairmanSync(c.sync);
  engine.SetLectureMode(c.lecture);

  ConferenceRecord info;
  ASSERT_EQ(engine.GetConferenceInfo(&info), 0);
  EXPECT_EQ(info.conferenceMode, c.mode);
  EXPECT_EQ(info.chairmanId, c.chairmanId);
  EXPECT_EQ(info.syncFlag, c.sync ? 1 : 0);
  EXPECT_EQ(info.secondFlag, 0);
}

// With no chairman the mode is 0 whatever the flags say. With Bob (327684) as chairman: no flags
// gives 1, sync gives 2 even with lecture on, and lecture alone gives 3.
INSTANTIATE_TEST_SUITE_P(Modes, ConferenceModeTest, ::testing::Values(
  ModeCase{-1, false, false, 0},
  ModeCase{-1, true, true, 0},         // no chairman: free mode whatever the flags say
  ModeCase{327684, false, false, 1},
  ModeCase{327684, true, false, 2},
  ModeCase{327684, true, true, 2},     // synchronisation before lecture
  ModeCase{327684, false, true, 3}));

TEST_F(EngineSessionTest, MemberListsAndRecords)
{
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  auto member = [](uint32_t id, const char* name, bool chairman) {
    MemberRecord record;
    record.memberId = static_cast<int32_t>(id);
    record.name = name;
    record.chairman = chairman;
    return record;
  };
  // Out of order, and with a chairman flag that the chairman id overrides.
  engine.Members().UpdateMemberList({member(SimSetup::kBobMember, "Bob", true),
                                     member(SimSetup::kAliceMember, "Alice", false),
                                     member(0x00050009, "Carol", false)});
  engine.SetChairmanId(static_cast<int>(SimSetup::kAliceMember));

  std::list<MemberRecord> members(1);
  // The list's single default entry is replaced by the table's contents, sorted by member id
  // ascending. The chairman flags come from the chairman id (Alice), not from the flags stored
  // with the records.
  ASSERT_EQ(engine.GetMemberList(members), 0);
  std::vector<int> ids;
  std::vector<bool> chairmen;
  for (const MemberRecord& record : members) {
    ids.push_back(record.memberId);
    chairmen.push_back(record.chairman);
  }
  EXPECT_EQ(ids, (std::vector<int>{327683, 327684, 327689}));
  EXPECT_EQ(chairmen, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(engine.GetMemberCount(), 3);

  MemberRecord info;
  ASSERT_EQ(engine.GetMemberInfo(&info, 0x00050009), 0);
  EXPECT_EQ(info.name, "Carol");
  info.memberId = 1;
  // 0x00050010 is 327696, which is not in the table, so the call returns 1 and leaves memberId at
  // 1.
  EXPECT_EQ(engine.GetMemberInfo(&info, 0x00050010), 1);
  EXPECT_EQ(info.memberId, 1);
}

TEST_F(EngineSessionTest, OpeningAndClosingAMemberVideoAsksTheServer)
{
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  MemberRecord bob;
  bob.memberId = static_cast<int32_t>(SimSetup::kBobMember);
  engine.Members().UpdateMemberList({bob});
  const int bobId = static_cast<int>(SimSetup::kBobMember);

  // Opening stream 1 of Bob's video returns 0 and marks that stream, and only that stream, as
  // open.
  ASSERT_EQ(engine.OpenMemberVideo(bobId, 1, nullptr, false), 0);
  auto open = WaitForConferenceMessage(kivsim::e_msg_open_video);
  ASSERT_TRUE(open.has_value());
  EXPECT_EQ(open->channel, kivsim::kSignalChannel);
  EXPECT_EQ(open->senderId(), SimSetup::kAliceMember);
  EXPECT_EQ(open->extraParam(), 0u);
  // The request is one parameter group: Alice's id, Bob's id and the stream number, each written
  // as decimal text.
  EXPECT_EQ(open->groups, (kivsim::ParamGroups{{"327683", "327684", "1"}}));
  EXPECT_TRUE(engine.IsMemberVideoOpened(bobId, 1));
  EXPECT_FALSE(engine.IsMemberVideoOpened(bobId, 0));

  // Closing sends the same parameter group in a close_video message and clears the stream.
  ASSERT_EQ(engine.CloseMemberVideo(bobId, 1, false), 0);
  auto close = WaitForConferenceMessage(kivsim::e_msg_close_video);
  ASSERT_TRUE(close.has_value());
  EXPECT_EQ(close->senderId(), SimSetup::kAliceMember);
  EXPECT_EQ(close->groups, (kivsim::ParamGroups{{"327683", "327684", "1"}}));
  EXPECT_FALSE(engine.IsMemberVideoOpened(bobId, 1));

  // Ids are written as unsigned numbers.
  ASSERT_EQ(engine.OpenMemberVideo(-2, 0, nullptr, false), 0);
  auto negative = sim.WaitForMessage(
      [](const kivsim::ReceivedMessage& m) {
        return m.msgId() == kivsim::e_msg_open_video && m.Item(0, 1) == "4294967294";
      },
      milliseconds(5000));
  ASSERT_TRUE(negative.has_value());
  EXPECT_EQ(negative->Item(0, 2), "0");
  EXPECT_TRUE(sim.ProtocolErrors().empty());
}

// A stream that is not open here is closed locally only: 1, and the server
// hears nothing of it.
TEST_F(EngineSessionTest, ClosingAVideoThatIsNotOpenSendsNothing)
{
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  MemberRecord bob;
  bob.memberId = static_cast<int32_t>(SimSetup::kBobMember);
  engine.Members().UpdateMemberList({bob});
  const int bobId = static_cast<int>(SimSetup::kBobMember);

  // Stream 0 was never opened, so closing it returns 1 and sends nothing.
  EXPECT_EQ(engine.CloseMemberVideo(bobId, 0, false), 1);
  ASSERT_EQ(engine.OpenMemberVideo(bobId, 1, nullptr, false), 0);
  ASSERT_EQ(engine.CloseMemberVideo(bobId, 1, false), 0);
  // The second close finds the stream already closed and again returns 1 without a message.
  EXPECT_EQ(engine.CloseMemberVideo(bobId, 1, false), 1);   // closed already
  // A later request on the same channel: everything before it has arrived.
  ASSERT_EQ(engine.OpenMemberVideo(bobId, 0, nullptr, false), 0);
  // The later open of stream 0 travels on the same channel after the closes, so once it arrives
  // the count of close_video messages is final: exactly 1.
  auto marker = sim.WaitForMessage(
      [](const kivsim::ReceivedMessage& m) {
        return m.msgId() == kivsim::e_msg_open_video && m.Item(0, 2) == "0";
      },
      milliseconds(5000));
  ASSERT_TRUE(marker.has_value());
  EXPECT_EQ(sim.CountMessages(kivsim::e_msg_close_video), 1u);
  EXPECT_TRUE(engine.IsMemberVideoOpened(bobId, 0));
  EXPECT_FALSE(engine.IsMemberVideoOpened(bobId, 1));
}

// While the signal channel is down its queue fills; a request the queue
// refuses is reported and changes nothing.
TEST_F(EngineSessionTest, AMemberVideoRequestTheQueueRefusesChangesNothing)
{
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  // Setting a conference sink lets the receive threads run, and so also lets them reopen a closed
  // channel.
  engine.SetMCUCallback(&conference);   // the receive threads run (and reopen)
  ASSERT_TRUE(sim.AddSimulatedMember(SimSetup::kBobMember, "Bob"));
  const int bobId = static_cast<int>(SimSetup::kBobMember);
  MemberRecord found;
  // The open request below needs Bob in the engine's member table, so the test waits until the
  // simulated member reaches it.
  ASSERT_TRUE(WaitUntil([&] { return engine.Members().GetMember(bobId, &found); }));
  ASSERT_EQ(engine.OpenMemberVideo(bobId, 1, nullptr, false), 0);
  ASSERT_TRUE(WaitForConferenceMessage(kivsim::e_msg_open_video).has_value());

  // The server closes the signal channel and never answers its reopening:
  // nothing written while the channel is closed leaves the queue.
  kivsim::OpeningScript never;
  never.fault = kivsim::Fault::NeverAnswer;
  never.count = -1;
  sim.ScriptChannelOpenings(kivsim::kSignalChannel, never);
  const uint64_t before = sim.LastSeq();
  // The simulator reports closing one connection: Alice's signal channel.
  ASSERT_EQ(sim.CloseChannel(SimSetup::kAliceMember, kivsim::kSignalChannel), 1);
  // The signal channel's own reopening: the engine writes it only after it
  // has let go of the closed connection. Until then it may still write on
  // that one, and under load the join's other openings can be logged late.
  ASSERT_TRUE(sim.WaitForMessage(
                     [](const kivsim::ReceivedMessage& m) {
                       // The open_channel message whose third item is "0" is the signal channel's
                       // reopening. The wait allows up to 60 seconds.
                       return m.side == kivsim::Side::Conference && m.msgId() == kivsim::e_msg_open_channel &&
                              m.Item(0, 2) == "0";
                     },
                     milliseconds(60000), before)
                  .has_value());
  const std::string chat = kivsim::BuildBody({{"x", "0", "0", "0", "0", "0", "0", "0", "0", "SimSun"}});
  // Queues chat bodies onto the closed channel until QueueMCUMessage refuses one. The ASSERT_LT
  // shows the queue is bounded below 5000 and is now full.
  int queued = 0;
  while (queued < 5000 && engine.GetConnectionMgr().QueueMCUMessage(0, 2000034, 0, static_cast<uint16_t>(chat.size()),
                                                                    chat.data()))
    ++queued;
  ASSERT_LT(queued, 5000);

  // With the queue full, the open request is refused with 1 and stream 0 stays closed.
  EXPECT_EQ(engine.OpenMemberVideo(bobId, 0, nullptr, false), 1);
  EXPECT_FALSE(engine.IsMemberVideoOpened(bobId, 0));
  // The close request is refused too, so stream 1 is still marked open.
  EXPECT_EQ(engine.CloseMemberVideo(bobId, 1, false), 1);
  EXPECT_TRUE(engine.IsMemberVideoOpened(bobId, 1));
}

struct GuardCase
{
  bool sync;
  bool lecture;
};

class MemberVideoGuardTest : public EngineSessionTest,
                             public ::testing::WithParamInterface<GuardCase>
{
};

TEST_P(MemberVideoGuardTest, UnderTheChairmansLayoutOnlyAForcedRequestGoesOut)
{
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  MemberRecord bob;
  bob.memberId = static_cast<int32_t>(SimSetup::kBobMember);
  engine.Members().UpdateMemberList({bob});
  // Bob as chairman with either the sync or the lecture flag on puts the member videos under the
  // chairman's layout.
  engine.SetChairmanId(static_cast<int>(SimSetup::kBobMember));
  engine.SetChairmanSync(GetParam().sync);
  engine.SetLectureMode(GetParam().lecture);
  const int bobId = static_cast<int>(SimSetup::kBobMember);

  // Requests that are not forced return 1 and change no stream.
  EXPECT_EQ(engine.OpenMemberVideo(bobId, 0, nullptr, false), 1);
  EXPECT_EQ(engine.CloseMemberVideo(bobId, 0, false), 1);
  EXPECT_FALSE(engine.IsMemberVideoOpened(bobId, 0));

  // A forced open goes through and marks stream 0 as open.
  EXPECT_EQ(engine.OpenMemberVideo(bobId, 0, nullptr, true), 0);
  EXPECT_TRUE(engine.IsMemberVideoOpened(bobId, 0));
  // The refused requests would have gone out on the same channel before it.
  ASSERT_TRUE(WaitForConferenceMessage(kivsim::e_msg_open_video).has_value());
  // Exactly one open_video message and no close_video message reached the server.
  EXPECT_EQ(sim.CountMessages(kivsim::e_msg_open_video), 1u);
  EXPECT_EQ(sim.CountMessages(kivsim::e_msg_close_video), 0u);
}

// Each case turns on only one of the two flags.
INSTANTIATE_TEST_SUITE_P(Guards, MemberVideoGuardTest,
                         ::testing::Values(GuardCase{true, false}, GuardCase{false, true}));

TEST_F(EngineSessionTest, GetConferenceListCopiesTheTableInIdOrder)
{
  ASSERT_EQ(LoginAlice(engine), 0);
  ConferenceRecord first;
  first.id = 9;
  first.name = "nine";
  ConferenceRecord second;
  second.id = 4;
  second.name = "four";
  // The table is filled in descending order, 9 then 4, to show the copy sorts by id.
  engine.Conferences().ReplaceAll({first, second});

  std::list<ConferenceRecord> conferences(3);
  // The three default entries are replaced by the table's two records, in ascending id order.
  ASSERT_EQ(engine.GetConferenceList(conferences), 0);
  ASSERT_EQ(conferences.size(), 2u);
  EXPECT_EQ(conferences.front().id, 4);
  EXPECT_EQ(conferences.front().name, "four");
  EXPECT_EQ(conferences.back().id, 9);
}

}  // namespace
