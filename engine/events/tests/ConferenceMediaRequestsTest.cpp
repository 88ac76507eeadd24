// The conference requests about members and media: encoder parameters,
// the camera, invitations, removal, the lock, chat, data rights, reports
// and the getters of the session; their local rules, results and the
// messages the simulator receives (fixture: ConferenceRequestsFixture.h).
#include "ConferenceRequestsFixture.h"

namespace {

using namespace conferencerequests;

// Encoder parameters

TEST_F(ConferenceRequestsTest, SetEncoderParametersOfAnotherMemberSendsAndRecords)
{
  // Joining first and then taking the chair means the later requests are for members who already
  // exist, made by the one member allowed to direct them.
  JoinWithMembers();
  BeChairman();
  // The marker is taken after setup, so ExpectSent sees only the encoder messages from this point
  // on.
  const uint64_t before = sim.LastSeq();
  // Stream 1 for Bob goes out as 2000028 addressed to Bob, with one group of the five numbers and
  // a second group holding the adaptive flag as "1".
  EXPECT_EQ(0, engine.SetEncoderParameters(kBob, 1, 640, 480, 15, 512, true));
  EXPECT_EQ(0, engine.SetEncoderParameters(kCarol, 0, 176, 144, 10, 64, false));
  // Stream index 2 is refused with 1 and sends nothing, so only streams 0 and 1 are accepted.
  EXPECT_EQ(1, engine.SetEncoderParameters(kCarol, 2, 176, 144, 10, 64, false));
  ExpectSent(before, {Body(2000028, kBob, {{"1", "640", "480", "15", "512"}, {"1"}}),
                      Body(2000028, kCarol, {{"0", "176", "144", "10", "64"}, {"0"}})});

  int w = 0, h = 0, f = 0, k = 0;
  bool adaptive = false;
  EXPECT_EQ(0, engine.GetEncoderParameters(kBob, 1, &w, &h, &f, &k, &adaptive));
  EXPECT_EQ(640, w);
  EXPECT_EQ(480, h);
  EXPECT_EQ(15, f);
  EXPECT_EQ(512, k);
  EXPECT_TRUE(adaptive);
  EXPECT_EQ(0, engine.GetEncoderParameters(kBob, 0, &w, &h, &f, &k, &adaptive));
  // Bob's stream 0 was never set, so the getter gives the default width.
  EXPECT_EQ(1920, w);  // stream 0 keeps the defaults
  // An id that is not a member answers 1.
  EXPECT_EQ(1, engine.GetEncoderParameters(12345, 0, &w, &h, &f, &k, &adaptive));
  // encoderChanges records what reaches the local video engine, so parameters for another member
  // must leave it empty.
  EXPECT_TRUE(engine.encoderChanges.empty());  // the own encoder is untouched
}

TEST_F(ConferenceRequestsTest, OwnEncoderParametersComeFromTheVideoEngine)
{
  JoinWithMembers();
  // The adaptive flag is set on the engine, not per stream, and the own getter reports it.
  engine.SetNetworkAdaptiveFlag(true);
  int w = 0, h = 0, f = 0, k = 0;
  bool adaptive = false;
  // For the own id the values come from the fixture's video engine: 352 x 288 at 25 fps and 384
  // kbps.
  EXPECT_EQ(0, engine.GetEncoderParameters(kAlice, 1, &w, &h, &f, &k, &adaptive));
  EXPECT_EQ(352, w);
  EXPECT_EQ(288, h);
  EXPECT_EQ(25, f);
  EXPECT_EQ(384, k);
  EXPECT_TRUE(adaptive);
  // If the video engine cannot be read, the own getter fails with 1.
  engine.encoderReadable = false;
  EXPECT_EQ(1, engine.GetEncoderParameters(kAlice, 0, &w, &h, &f, &k, &adaptive));
}

// The own stream 0 is announced to the chairman, its width classed against
// 176, 352, 720, 1280, 1920 (the first that reaches it; 1920 beyond).
struct ClassCase
{
  // Width passed to SetEncoderParameters; the two strings are the class dimensions expected in the
  // announcement.
  int width;
  const char* classWidth;
  const char* classHeight;
};

TEST_F(ConferenceRequestsTest, OwnStreamZeroIsAnnouncedInItsSizeClass)
{
  JoinWithMembers();
  // With Bob in the chair, Alice is an ordinary member, which is the case in which her own stream
  // 0 is announced.
  engine.SetChairmanId(static_cast<int>(kBob));
  const ClassCase cases[] = {
      {100, "176", "144"},   {176, "176", "144"},   {177, "352", "288"},
      {640, "720", "576"},   {800, "1280", "720"},  {1280, "1280", "720"},
      {1920, "1920", "1080"}, {2000, "1920", "1080"},
  };
  const uint64_t before = sim.LastSeq();
  std::vector<Expected> expected;
  bool adaptive = false;
  for (const ClassCase& c : cases) {
    // Alternating the flag checks both "1" and "0" in the second group.
    adaptive = !adaptive;
    // The height of 600 is not announced, because the class supplies both sides: 640 passes 352
    // and first reaches 720, so "720", "576" is sent.
    EXPECT_EQ(0, engine.SetEncoderParameters(kAlice, 0, c.width, 600, 25, 1024, adaptive))
        << c.width;
    expected.push_back(Body(2000029, kBob, {{"0", c.classWidth, c.classHeight, "25", "1024"},
                                            {adaptive ? "1" : "0"}}));
  }
  // The second stream is handed to the video engine but not announced.
  EXPECT_EQ(0, engine.SetEncoderParameters(kAlice, 1, 1280, 720, 40, 2048, false));
  // Only the eight stream-0 announcements are expected; the stream-1 call adds none.
  ExpectSent(before, expected);

  // Every call reaches the video engine, announced or not: eight cases plus the stream-1 call make
  // nine changes.
  ASSERT_EQ(sizeof(cases) / sizeof(cases[0]) + 1, engine.encoderChanges.size());
  const RequestEngine::EncoderChange& last = engine.encoderChanges.back();
  EXPECT_EQ(1, last.stream);
  EXPECT_EQ(1280, last.width);
  EXPECT_EQ(720, last.height);
  EXPECT_EQ(40, last.frameRate);
  EXPECT_EQ(2048, last.kbps);
  // The engine's adaptive flag follows the last own call, which passed false.
  EXPECT_FALSE(engine.NetworkAdaptiveFlag());
}

TEST_F(ConferenceRequestsTest, NothingIsAnnouncedWithoutAnotherChairmanOrAReadableEncoder)
{
  JoinWithMembers();
  const uint64_t before = sim.LastSeq();
  // With no chairman there is nobody to tell, yet the encoder is still set and 0 is returned.
  EXPECT_EQ(0, engine.SetEncoderParameters(kAlice, 0, 800, 600, 25, 1024, false));  // no chairman
  BeChairman();
  EXPECT_EQ(0, engine.SetEncoderParameters(kAlice, 0, 800, 600, 25, 1024, false));  // the chairman
  engine.SetChairmanId(static_cast<int>(kBob));
  engine.encoderReadable = false;
  // Bob is in the chair but the encoder cannot be read, so no class can be formed and nothing goes
  // out.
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
  // The own camera is steered locally: command 4 is recorded with false beside it, and nothing is
  // sent.
  EXPECT_EQ(0, engine.ControlPTZ(kAlice, 4));
  // Steering another member's camera needs the chair, so this call returns 1.
  EXPECT_EQ(1, engine.ControlPTZ(kBob, 4));  // not the chairman
  BeChairman();
  // The chairman's command for Bob goes to the server as 2000027 with the command as its only
  // item, and it does not touch cameraCommands.
  EXPECT_EQ(0, engine.ControlPTZ(kBob, 11));
  ExpectSent(before, {Body(2000027, kBob, {{"11"}})});
  ASSERT_EQ(1u, engine.cameraCommands.size());
  EXPECT_EQ(4, engine.cameraCommands[0].first);
  EXPECT_FALSE(engine.cameraCommands[0].second);
}

TEST_F(ConferenceRequestsTest, InviteMemberGoesToTheConferenceServerAndTheManager)
{
  // Logging into the manager first lets the invitation also take the manager path.
  ASSERT_EQ(0, engine.LoginToManager("alice", "secret", sim.ManagerAddress().c_str()));
  JoinWithMembers();
  const uint64_t before = sim.LastSeq();
  // While in a conference, the invitation goes to the conference server as 2000058 from Alice and
  // also to the manager.
  EXPECT_EQ(0, engine.InviteMember(9, 5, "pass word"));
  ExpectSent(before, {Body(2000058, kAlice, {{"327689"}})});

  std::optional<kivsim::ReceivedMessage> invitation = sim.WaitForMessage(
      kivsim::e_msg_mgr_invite_member, milliseconds(10000), before);
  ASSERT_TRUE(invitation.has_value());
  EXPECT_EQ(kivsim::Side::Manager, invitation->side);
  EXPECT_EQ(SimSetup::kAliceId, invitation->senderId());
  // The invited id 9 rides as the extra parameter and again in the group after "3", followed by 5
  // and the password unchanged, space included.
  EXPECT_EQ(9u, invitation->extraParam());
  EXPECT_EQ(Groups({{"3", "9", "5", "pass word"}}), invitation->groups);
}

TEST_F(ConferenceRequestsTest, InviteMemberThroughTheManagerAlone)
{
  ASSERT_EQ(0, engine.LoginToManager("alice", "secret", sim.ManagerAddress().c_str()));
  const uint64_t before = sim.LastSeq();
  // Without a conference only the manager is asked, and the empty password stays an empty item.
  EXPECT_EQ(0, engine.InviteMember(4, 5, ""));
  std::optional<kivsim::ReceivedMessage> invitation = sim.WaitForMessage(
      kivsim::e_msg_mgr_invite_member, milliseconds(10000), before);
  ASSERT_TRUE(invitation.has_value());
  EXPECT_EQ(4u, invitation->extraParam());
  EXPECT_EQ(Groups({{"3", "4", "5", ""}}), invitation->groups);
  EXPECT_EQ(0u, sim.CountMessages(kivsim::e_msg_invite_member));
}

// A password too long for one message is not sent cut; the invitation still
// answers 0, as every invitation does.
TEST_F(ConferenceRequestsTest, AnInvitationTooLongForAMessageIsNotSentAndStillAnswers0)
{
  ASSERT_EQ(0, engine.LoginToManager("alice", "secret", sim.ManagerAddress().c_str()));
  const uint64_t before = sim.LastSeq();
  // A 70000-byte password cannot fit one body, so this invitation is dropped whole.
  EXPECT_EQ(0, engine.InviteMember(4, 5, PString(std::string(70000, 'p').c_str())));
  // The short invitation that follows shows the queue still accepts messages after the refusal.
  EXPECT_EQ(0, engine.InviteMember(6, 5, "short"));
  std::optional<kivsim::ReceivedMessage> invitation = sim.WaitForMessage(
      kivsim::e_msg_mgr_invite_member, milliseconds(10000), before);
  ASSERT_TRUE(invitation.has_value());
  EXPECT_EQ(6u, invitation->extraParam());
  EXPECT_EQ(1u, sim.CountMessages(kivsim::e_msg_mgr_invite_member));
}

TEST_F(ConferenceRequestsTest, OnlyTheChairmanRemovesAnotherMember)
{
  JoinWithMembers();
  const uint64_t before = sim.LastSeq();
  // KickMember needs the caller to hold the chair and the target to be someone else; each refusal
  // returns 1 and sends nothing.
  EXPECT_EQ(1, engine.KickMember(kBob));    // not the chairman
  engine.SetChairmanId(static_cast<int>(kBob));
  EXPECT_EQ(1, engine.KickMember(kCarol));  // another member is the chairman
  BeChairman();
  EXPECT_EQ(1, engine.KickMember(kAlice));  // never itself
  EXPECT_EQ(0, engine.KickMember(kBob));
  // A removal is header only: 2000031 addressed to the removed member.
  ExpectSent(before, {HeaderOnly(2000031, kBob)});
}

TEST_F(ConferenceRequestsTest, LockConferenceAsksTheServerAndWaitsForItsAnswer)
{
  JoinWithMembers();
  const uint64_t before = sim.LastSeq();
  EXPECT_EQ(1, engine.LockConference(true));
  BeChairman();
  EXPECT_EQ(0, engine.LockConference(true));
  // The request alone leaves the lock state unchanged; only SetConferenceLocked, driven by the
  // server's answer, changes it.
  EXPECT_FALSE(engine.IsConferenceLocked());  // until the server answers
  EXPECT_EQ(0, engine.LockConference(false));
  // Both requests are unaddressed and carry the own id with the flag as "1" or "0".
  ExpectSent(before, {Body(2000032, 0, {{"327683", "1"}}), Body(2000032, 0, {{"327683", "0"}})});
  engine.SetConferenceLocked(true);
  EXPECT_TRUE(engine.IsConferenceLocked());
}

// ---------------------------------------------------------------------------
// Chat, data rights, reports

ChatFormat SongFormat()
{
  // Each field gets a distinct non-default value so it can be traced to its place among the chat
  // items.
  ChatFormat format = ChatFormat();
  format.cbSize = 84;
  format.dwMask = 0xEC00000Fu;
  format.dwEffects = 0x40000001u;
  format.yHeight = 180;
  format.yOffset = -20;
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
  // The text holds a control byte and &, < and >; it must arrive byte for byte as the first item,
  // with no escaping.
  const std::string text = "see \x07" "05 & <you>";
  EXPECT_EQ(0, engine.SendChatMessage(0, PString(text.c_str()), SongFormat()));
  // A line for Bob carries his id as the extra parameter, where 0 addresses everyone.
  EXPECT_EQ(0, engine.SendChatMessage(static_cast<int>(kBob), "\xC4\xE3\xBA\xC3", SongFormat()));
  // The nine format fields follow the text as decimal text in declaration order: masks stay
  // unsigned (0x40000001 becomes 1073741825) and yOffset keeps its sign.
  const kivsim::Group items = {"84", "3959422991", "1073741825", "180", "-20", "16744448",
                               "134", "2", "\xCB\xCE\xCC\xE5"};
  kivsim::Group first = {text};
  first.insert(first.end(), items.begin(), items.end());
  kivsim::Group second = {"\xC4\xE3\xBA\xC3"};
  second.insert(second.end(), items.begin(), items.end());
  ExpectSent(before, {Body(2000034, 0, {first}), Body(2000034, kBob, {second})});
}

TEST_F(ConferenceRequestsTest, ChatFaceNameIsReadOnlyWithinItsField)
{
  JoinWithMembers();
  ChatFormat format = SongFormat();
  // Filling the whole face-name field leaves it without a terminator.
  std::memset(format.szFaceName, 'F', sizeof(format.szFaceName));  // no terminator
  const uint64_t before = sim.LastSeq();
  EXPECT_EQ(0, engine.SendChatMessage(0, "x", format));
  std::vector<kivsim::ReceivedMessage> sent = SentUntilMarker(before);
  ASSERT_EQ(1u, sent.size());
  ASSERT_EQ(1u, sent[0].groups.size());
  ASSERT_EQ(10u, sent[0].groups[0].size());
  // The tenth item stops at 63 characters instead of reading past the field.
  EXPECT_EQ(std::string(63, 'F'), sent[0].groups[0][9]);
}

// A message the queue cannot take is not reported as sent.
TEST_F(ConferenceRequestsTest, ARefusedMessageIsReportedAsAFailure)
{
  JoinWithMembers();
  const uint64_t before = sim.LastSeq();
  const std::string tooLong(70000, 'a');  // beyond the longest body
  // A body the queue refuses makes SendChatMessage return 1.
  EXPECT_EQ(1, engine.SendChatMessage(0, PString(tooLong.c_str()), SongFormat()));
  ExpectNothingSent(before);
}

TEST_F(ConferenceRequestsTest, DataRightRequests)
{
  JoinWithMembers();
  uint64_t before = sim.LastSeq();
  // Applying sends 2000051 with the member id as text (kAlice shows as 327683) and makes no local
  // check.
  EXPECT_EQ(0, engine.ApplyDataOperationRight(kAlice));  // apply for the own right
  EXPECT_EQ(0, engine.ApplyDataOperationRight(kBob));    // no local check
  EXPECT_EQ(0, engine.CancelDataOperationRight(kAlice)); // a member gives its own up
  EXPECT_EQ(1, engine.CancelAllDataOperationRights());   // not the chairman
  BeChairman();
  // The chairman may not cancel its own right, so this returns 1 and sends nothing.
  EXPECT_EQ(1, engine.CancelDataOperationRight(kAlice)); // the chairman keeps its own
  EXPECT_EQ(0, engine.CancelDataOperationRight(kCarol));
  ExpectSent(before, {Body(2000051, 0, {{"327683"}}), Body(2000051, 0, {{"327684"}}),
                      Body(2000053, 0, {{"327683"}}), Body(2000053, 0, {{"327687"}})});

  // Every other member, whether it holds the right or not.
  engine.Members().SetMemberDataRight(static_cast<int>(kBob), true);
  before = sim.LastSeq();
  // One 2000053 goes to each other member, Bob and Carol, held right or not; the chairman's own
  // right is skipped.
  EXPECT_EQ(0, engine.CancelAllDataOperationRights());
  ExpectSent(before, {Body(2000053, 0, {{"327684"}}), Body(2000053, 0, {{"327687"}})});
}

TEST_F(ConferenceRequestsTest, NetworkStatusReportsAreHeaderOnly)
{
  JoinWithMembers();
  const uint64_t before = sim.LastSeq();
  // Turning reports on and off uses the separate headers 2000055 and 2000056.
  EXPECT_EQ(0, engine.SetNetworkStatusReport(true));
  EXPECT_EQ(0, engine.SetNetworkStatusReport(false));
  ExpectSent(before, {HeaderOnly(2000055, 0), HeaderOnly(2000056, 0)});
}

// ---------------------------------------------------------------------------
// Getters

TEST_F(ConferenceRequestsTest, IdsNamesAndListsOfTheSession)
{
  ASSERT_EQ(0, engine.LoginToManager("alice", "secret", sim.ManagerAddress().c_str()));
  EXPECT_EQ(static_cast<int>(SimSetup::kAliceId), engine.GetMGRUserId());
  // The manager login sets the manager user id, but the local member id stays -1 until a
  // conference is joined.
  EXPECT_EQ(-1, engine.GetLocalMemberId());
  JoinWithMembers();
  EXPECT_EQ(static_cast<int>(kAlice), engine.GetLocalMemberId());
  EXPECT_STREQ("Alice", engine.GetUserName());

  OnlineUserRecord user = OnlineUserRecord();
  user.userId = 4;
  KIVCopyText(user.name, "Bob");
  engine.SetOnlineUsers({user});
  // The list starts with three entries, so a result of exactly one shows the getter replaces
  // rather than appends.
  std::list<OnlineUserRecord> users(3);
  EXPECT_EQ(0, engine.GetMGROnlineMemberList(users));
  ASSERT_EQ(1u, users.size());
  EXPECT_EQ(4, users.front().userId);
  EXPECT_STREQ("Bob", users.front().name);
}

TEST_F(ConferenceRequestsTest, NextPollingMemberGivesIdAndName)
{
  JoinWithMembers();
  // Polling passes over members whose stream-0 video is already open; Alice's is open, so Bob
  // comes first.
  engine.Members().SetMemberVideoOpened(static_cast<int>(kAlice), 0, true);
  int id = 0;
  PString name;
  EXPECT_EQ(0, engine.GetNextPollingMember(&id, &name));
  EXPECT_EQ(static_cast<int>(kBob), id);
  EXPECT_STREQ("Bob", name);
  EXPECT_EQ(0, engine.GetNextPollingMember(&id, &name));
  EXPECT_EQ(static_cast<int>(kCarol), id);
  engine.Members().SetMemberVideoOpened(static_cast<int>(kBob), 0, true);
  engine.Members().SetMemberVideoOpened(static_cast<int>(kCarol), 0, true);
  // With every member's video open there is no candidate, so the call answers 1 and sets the id to
  // -1.
  EXPECT_EQ(1, engine.GetNextPollingMember(&id, &name));
  EXPECT_EQ(-1, id);
}

}  // namespace
