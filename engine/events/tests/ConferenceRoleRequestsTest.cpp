// The conference requests of the roles: before a join and after leaving,
// the chairman role, speaking, synchronisation, lecture mode, layouts and
// the data tab; their local rules, results and the messages the simulator
// receives for them (fixture: ConferenceRequestsFixture.h).
#include "ConferenceRequestsFixture.h"

namespace {

using namespace conferencerequests;

// Outside a conference

// Every request of the conference, with what it answers outside one: the
// engine's shared table, and what this unit adds to it.
std::vector<OutsideCase> OutsideCases()
{
  VideoLayoutRecord layout;
  std::vector<OutsideCase> cases =
      OutsideConferenceCases(static_cast<int>(kAlice), static_cast<int>(kBob));
  std::vector<OutsideCase> more = {
      // An invitation answers 0 whatever became of it; here nothing is sent.
      {"InviteMember", [](CKIVProtocol& e) { return e.InviteMember(9, 5, "pw"); }, 0},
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
  cases.insert(cases.end(), more.begin(), more.end());
  return cases;
}

void ExpectOutsideAnswers(CKIVProtocol& engine)
{
  for (const OutsideCase& c : OutsideCases())
    EXPECT_EQ(c.expected, c.call(engine)) << c.name;

  EXPECT_FALSE(engine.IsChairman());
  EXPECT_EQ(-1, engine.GetChairmanId());
  EXPECT_EQ(-1, engine.GetLocalMemberId());
  EXPECT_EQ(-1, engine.GetMGRUserId());
  EXPECT_FALSE(engine.IsSpeaking());
  EXPECT_FALSE(engine.IsChairmanSyncOn());
  EXPECT_FALSE(engine.IsChairmanSpeechModeOn());
  EXPECT_FALSE(engine.IsConferenceLocked());
  EXPECT_FALSE(engine.HasDataOperationRight());
  EXPECT_TRUE(engine.IsLayoutChangeAllowed());
}

TEST_F(ConferenceRequestsTest, BeforeAJoinRequestsAnswer18AndSendNothing)
{
  ExpectOutsideAnswers(engine);
  EXPECT_TRUE(engine.cameraCommands.empty());
  EXPECT_TRUE(engine.encoderChanges.empty());
  for (const kivsim::ReceivedMessage& m : sim.Messages())
    ADD_FAILURE() << "the simulator received message " << m.msgId();
}

TEST_F(ConferenceRequestsTest, AfterLeavingRequestsAnswer18AndSendNothing)
{
  Join();
  // The join has written the openings of channels 0, 1 and 3, each on a
  // connection of its own, but the simulator takes each connection and its
  // opening on threads of their own: under load it may see one only after
  // the leave. Once it has all three, any later connection is a new dial.
  ASSERT_TRUE(sim.WaitForCount(kivsim::e_msg_open_channel, 3, milliseconds(10000)));
  engine.LeaveConference();
  const std::optional<kivsim::ReceivedMessage> leave =
      sim.WaitForMessage(kivsim::e_msg_leave_conference, milliseconds(10000));
  ASSERT_TRUE(leave.has_value());
  const uint64_t afterLeave = leave->seq;

  ExpectOutsideAnswers(engine);
  // Once the signal connection has ended nothing more can come on it; a
  // terminal that dialled again would show in a later connection.
  ASSERT_TRUE(sim.WaitForEvent(
      [](const kivsim::ConnectionEvent& e) {
        return e.kind == kivsim::EventKind::Closed && e.side == kivsim::Side::Conference &&
               e.channel == kivsim::kSignalChannel;
      },
      milliseconds(10000), afterLeave));
  const uint64_t closed = sim.LastSeq();
  EXPECT_FALSE(sim.WaitForEvent(kivsim::EventKind::Accepted, kivsim::Side::Conference, milliseconds(0), afterLeave))
      << "the terminal connected again after leaving";
  // The other channels' keep-alives, on connections of their own, may still
  // cross the leave (as SentUntilMarker leaves them out); no request may.
  for (const kivsim::ReceivedMessage& m : sim.Messages())
    if (m.seq > afterLeave && m.seq <= closed && m.msgId() != kivsim::e_msg_channel_heartbeat)
      ADD_FAILURE() << "the simulator received message " << m.msgId() << " after the leave";
}

// ---------------------------------------------------------------------------
// Chairman role

TEST_F(ConferenceRequestsTest, ReleaseChairmanSendsOwnIdAndLeavesTheIdToTheServer)
{
  JoinWithMembers();
  BeChairman();
  const uint64_t before = sim.LastSeq();
  EXPECT_EQ(0, engine.ReleaseChairman());
  EXPECT_EQ(static_cast<int>(kAlice), engine.GetChairmanId());
  ExpectSent(before, {Body(2000009, 0, {{"327683"}})});
}

TEST_F(ConferenceRequestsTest, ChairmanGettersFollowTheChairmanId)
{
  JoinWithMembers();
  EXPECT_FALSE(engine.IsChairman());
  EXPECT_EQ(-1, engine.GetChairmanId());
  engine.SetChairmanId(static_cast<int>(kBob));
  EXPECT_FALSE(engine.IsChairman());
  EXPECT_EQ(static_cast<int>(kBob), engine.GetChairmanId());
  BeChairman();
  EXPECT_TRUE(engine.IsChairman());
  EXPECT_EQ(static_cast<int>(kAlice), engine.GetLocalMemberId());
}

TEST_F(ConferenceRequestsTest, ApplyForChairmanRefusalsSendNothing)
{
  JoinWithMembers();
  EXPECT_EQ(0, engine.SetChairmanPassword("boss"));
  const uint64_t before = sim.LastSeq();

  EXPECT_EQ(21, engine.ApplyForChairman("Boss"));   // exact comparison
  EXPECT_EQ(21, engine.ApplyForChairman("boss "));
  engine.SetChairmanId(static_cast<int>(kBob));
  EXPECT_EQ(17, engine.ApplyForChairman("boss"));
  BeChairman();
  EXPECT_EQ(0, engine.ApplyForChairman("wrong"));   // already the chairman
  ExpectNothingSent(before);
}

// The server grants the role; the answer's number is the application's.
TEST_F(ConferenceRequestsTest, ApplyForChairmanGrantedByTheServer)
{
  Join();
  engine.SetMCUCallback(&sink);
  engine.SetChairmanPassword("boss");
  EXPECT_CALL(sink, OnChairmanChanged(static_cast<int>(kAlice))).Times(1);
  const uint64_t before = sim.LastSeq();

  const Clock::time_point start = Clock::now();
  EXPECT_EQ(0, engine.ApplyForChairman("boss"));
  EXPECT_LT(Clock::now() - start, milliseconds(4000));
  EXPECT_TRUE(engine.IsChairman());
  EXPECT_EQ(static_cast<int>(kAlice), engine.GetChairmanId());
  EXPECT_EQ(kAlice, sim.Room(SimSetup::kConferenceId).chairmanId);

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
  EXPECT_EQ(1, engine.ApplyForChairman("boss"));
  const Clock::duration waited = Clock::now() - start;
  EXPECT_GE(waited, milliseconds(4500));
  EXPECT_FALSE(engine.IsChairman());

  const int number = engine.ChairmanRequestNumber();
  EXPECT_GE(number, 0);
  EXPECT_LT(number, 9000000);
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
  ASSERT_EQ(4, engine.Members().GetSpeakerCount());
  ExpectNothingSent(before);
  const uint64_t withFour = sim.LastSeq();

  EXPECT_EQ(0, engine.ApplyForSpeaking(kErin));  // four speak: granted
  ExpectSent(withFour, {Body(2000004, 0, {{"327689", "0", "0"}})});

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
  ExpectSent(before, {Body(2000006, 0, {{"327683"}}), Body(2000006, 0, {{"327687"}})});

  BeChairman();
  for (uint32_t id : {kAlice, kBob, kDave})
    engine.Members().SetMemberSpeaking(static_cast<int>(id), true);
  before = sim.LastSeq();
  EXPECT_EQ(0, engine.MuteAllMembers());
  ExpectSent(before, {Body(2000006, 0, {{"327684"}}), Body(2000006, 0, {{"327688"}})});
}

TEST_F(ConferenceRequestsTest, SpeakingRequestsAreTakenWithNamesAndRemoved)
{
  JoinWithMembers();
  BeChairman();
  engine.AddSpeakingRequest(static_cast<int>(kCarol));
  engine.AddSpeakingRequest(12345);  // no longer in the table
  engine.AddSpeakingRequest(static_cast<int>(kBob));

  std::list<KIVSpeakingRequest> requests = {{1, "stale"}};
  EXPECT_EQ(0, engine.TakeSpeakingRequests(requests));
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(static_cast<int>(kCarol), requests.front().first);
  EXPECT_STREQ("Other", requests.front().second);
  EXPECT_EQ(static_cast<int>(kBob), requests.back().first);
  EXPECT_STREQ("Bob", requests.back().second);
  EXPECT_EQ(0u, engine.PendingSpeakingRequests());

  engine.AddSpeakingRequest(static_cast<int>(kBob));
  engine.AddSpeakingRequest(static_cast<int>(kBob));
  EXPECT_EQ(0, engine.RemoveSpeakingRequest(static_cast<int>(kBob)));
  EXPECT_EQ(1u, engine.PendingSpeakingRequests());  // only the first
  EXPECT_EQ(0, engine.RemoveSpeakingRequest(static_cast<int>(kBob)));
  EXPECT_EQ(1, engine.RemoveSpeakingRequest(static_cast<int>(kBob)));

  engine.AddDataRightRequest(static_cast<int>(kCarol));
  EXPECT_EQ(1, engine.RemoveDataOperationRightRequest(static_cast<int>(kBob)));
  EXPECT_EQ(0, engine.RemoveDataOperationRightRequest(static_cast<int>(kCarol)));
  EXPECT_EQ(1, engine.RemoveDataOperationRightRequest(static_cast<int>(kCarol)));
}

TEST_F(ConferenceRequestsTest, IsSpeakingAndDataRightReadTheOwnMember)
{
  JoinWithMembers();
  EXPECT_FALSE(engine.IsSpeaking());
  EXPECT_FALSE(engine.HasDataOperationRight());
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
  layout.layoutMode = 6;
  layout.reserved = 77;
  for (int i = 0; i < VideoLayoutRecord::kEntryCount; ++i) {
    layout.memberIds[i] = -1;
    layout.streams[i] = 0;
  }
  layout.memberIds[0] = static_cast<int32_t>(kAlice);
  layout.memberIds[1] = static_cast<int32_t>(kBob);
  layout.streams[1] = 1;
  layout.memberIds[5] = static_cast<int32_t>(kCarol);
  layout.captions[0] = "Alice";
  // The seventeenth entry is never sent as it stands.
  layout.memberIds[16] = static_cast<int32_t>(kBob);
  layout.streams[16] = 1;
  return layout;
}

// Groups of 2000010 for SixWindowLayout, written out window by window.
Groups SixWindowGroups()
{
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
  EXPECT_EQ(0, engine.SetDataConferenceLayout(4));
  BeChairman();
  EXPECT_CALL(whiteboard, AnnounceCurrentPage()).Times(1);
  EXPECT_CALL(webShare, Resync()).Times(1);

  const uint64_t before = sim.LastSeq();
  EXPECT_EQ(0, engine.StartChairmanSync());
  EXPECT_TRUE(engine.IsChairmanSyncOn());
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
  engine.SetChairmanSync(true);
  const uint64_t before = sim.LastSeq();
  EXPECT_EQ(0, engine.StopChairmanSync());
  EXPECT_FALSE(engine.IsChairmanSyncOn());
  EXPECT_EQ(0, engine.StartChairmanSpeechMode());
  EXPECT_TRUE(engine.IsChairmanSpeechModeOn());
  EXPECT_EQ(0, engine.StopChairmanSpeechMode());
  EXPECT_FALSE(engine.IsChairmanSpeechModeOn());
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
  EXPECT_EQ(0, engine.SetDataConferenceLayout(1));
  EXPECT_EQ(1, engine.GetDataConferenceLayout());
  EXPECT_FALSE(engine.IsLayoutChangeAllowed());

  BeChairman();
  EXPECT_TRUE(engine.IsLayoutChangeAllowed());
  VideoLayoutRecord layout = SixWindowLayout();
  layout.layoutMode = 9;
  engine.SetVideoLayout(layout);
  EXPECT_EQ(0, engine.SetDataConferenceLayout(5));
  EXPECT_EQ(5, engine.GetDataConferenceLayout());

  Groups groups = SixWindowGroups();
  groups[0] = {"9"};
  ExpectSent(before, {Body(2000010, 0, groups), Body(2000049, 0, {{"5"}})});
}

TEST_F(ConferenceRequestsTest, LayoutChangeIsFreeWithoutSyncOrLecture)
{
  JoinWithMembers();
  engine.SetChairmanId(static_cast<int>(kBob));
  EXPECT_TRUE(engine.IsLayoutChangeAllowed());
  engine.SetLectureMode(true);
  EXPECT_FALSE(engine.IsLayoutChangeAllowed());
  EXPECT_TRUE(engine.IsChairmanSpeechModeOn());
}

}  // namespace
