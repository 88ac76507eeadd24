// The conference member list as its handlers apply it (whole, in pages,
// pages out of order), and what the chairman does for a newcomer it brings:
// synchronisation, lecture mode, the encoder. The fixture
// (ConferenceHandlersFixture.h) says how messages are handed over.
#include "ConferenceHandlersFixture.h"

namespace {

using namespace conferencehandlers;

// The member list

kivsim::Group Entry(int id, const char* name, int chairman = 0)
{
  return {N(id), name, N(chairman)};
}

kivsim::Group Entry(int id, const char* name, int chairman, int value)
{
  return {N(id), name, N(chairman), N(value)};
}

TEST_F(ConferenceHandlersTest, AListWithoutPageHeaderIsAppliedAtOnce)
{
  engine->SetRequests({kBob, kCarol}, {kErin, kBob});
  Deliver({{2000015, 0, 0,
            Body({Entry(kOwn, "Alice"), Entry(kBob, "Bob", 1, 1), {"short", "group"},
                  Entry(kGina, "Gina", 0, 1), Entry(kFrank, "Frank"), Entry(kFrank, "Twice")})}});
  EXPECT_EQ(log.Take(), std::vector<std::string>({
                            "OnMemberJoined(327687,Frank,0)",
                            "OnMemberJoined(327688,Gina,1)",
                            "OnMemberLeft(100,Carol)",
                            "AppShare.OnMemberLeft(100)",
                            "OnMemberLeft(1001,Dave)",
                            "AppShare.OnMemberLeft(1001)",
                            "OnMemberLeft(1002,Erin)",
                            "AppShare.OnMemberLeft(1002)",
                        }));
  EXPECT_TRUE(HandlerLines().empty());
  EXPECT_EQ(MemberIds(), std::vector<int>({kOwn, kBob, kFrank, kGina}));
  MemberRecord frank;
  ASSERT_TRUE(engine->Members().GetMember(kFrank, &frank));
  EXPECT_STREQ(frank.name.GetPointer(), "Frank");  // the first of a repeated id
  // Requests of members who have gone are given up.
  EXPECT_EQ(engine->SpeakingRequests(), std::list<int>({kBob}));
  EXPECT_EQ(engine->DataRightRequests(), std::list<int>({kBob}));
}

TEST_F(ConferenceHandlersTest, AListInThreePagesChangesTheTableOnlyAfterTheLast)
{
  const std::vector<int> before = MemberIds();
  Deliver({{2000015, 0, 0, Body({{"3", "0"}, Entry(kOwn, "Alice"), Entry(kFrank, "Frank")})}});
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(engine->CollectedMembers(), 2u);
  Deliver({{2000015, 0, 0, Body({{"3", "1"}, Entry(kBob, "Bob")})}});
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(MemberIds(), before);
  EXPECT_EQ(engine->CollectedMembers(), 3u);

  Deliver({{2000015, 0, 0, Body({{"3", "2"}, Entry(kGina, "Gina", 0, 1), Entry(kDave, "Dave")})}});
  EXPECT_EQ(log.Take(), std::vector<std::string>({
                            "OnMemberJoined(327687,Frank,0)",
                            "OnMemberJoined(327688,Gina,1)",
                            "OnMemberLeft(100,Carol)",
                            "AppShare.OnMemberLeft(100)",
                            "OnMemberLeft(1002,Erin)",
                            "AppShare.OnMemberLeft(1002)",
                        }));
  EXPECT_EQ(MemberIds(), std::vector<int>({kDave, kOwn, kBob, kFrank, kGina}));
  EXPECT_EQ(engine->CollectedMembers(), 0u);
  EXPECT_TRUE(HandlerLines().empty());
}

TEST_F(ConferenceHandlersTest, APageZeroDiscardsAnUnfinishedList)
{
  Deliver({{2000015, 0, 0, Body({{"2", "0"}, Entry(kFrank, "Frank")})}});
  EXPECT_EQ(engine->CollectedMembers(), 1u);
  // The earlier list never finished; the new one is the whole truth.
  Deliver({{2000015, 0, 0, Body({{"2", "0"}, Entry(kOwn, "Alice"), Entry(kBob, "Bob")})},
           {2000015, 0, 0,
            Body({{"2", "1"}, Entry(kCarol, "Carol"), Entry(kDave, "Dave"), Entry(kErin, "Erin")})}});
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(MemberIds(), std::vector<int>({kCarol, kDave, kErin, kOwn, kBob}));
  EXPECT_TRUE(HandlerLines().empty());
}

TEST_F(ConferenceHandlersTest, AListWithoutHeaderDiscardsAnUnfinishedPagedList)
{
  Deliver({{2000015, 0, 0, Body({{"2", "0"}, Entry(kFrank, "Frank")})},
           {2000015, 0, 0,
            Body({Entry(kOwn, "Alice"), Entry(kBob, "Bob"), Entry(kCarol, "Carol"),
                  Entry(kDave, "Dave"), Entry(kErin, "Erin")})}});
  EXPECT_TRUE(log.Take().empty());  // Frank's page is not part of it
  EXPECT_EQ(engine->CollectedMembers(), 0u);
  // Nor is it taken up again by the paged list's last page.
  Deliver({{2000015, 0, 0, Body({{"2", "1"}, Entry(kGina, "Gina")})}});
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(HandlerLines(), std::vector<std::string>({
                                "HandleUpdateMemberListMessage(), -> page 1 of 2 out of sequence, "
                                "member list discarded!"}));
}

TEST_F(ConferenceHandlersTest, PagesOutOfSequenceDiscardTheListUntilTheNextPageZero)
{
  struct Sequence
  {
    const char* name;
    std::vector<std::pair<std::string, std::string>> pages;  // count, index
    std::vector<std::string> lines;
  };
  const Sequence sequences[] = {
    {"a page skipped", {{"3", "0"}, {"3", "2"}},
     {"HandleUpdateMemberListMessage(), -> page 2 of 3 out of sequence, member list discarded!"}},
    {"a page repeated", {{"3", "0"}, {"3", "0"}, {"3", "1"}, {"3", "1"}},
     {"HandleUpdateMemberListMessage(), -> page 1 of 3 out of sequence, member list discarded!"}},
    {"the page count changes", {{"3", "0"}, {"4", "1"}},
     {"HandleUpdateMemberListMessage(), -> page 1 of 4 out of sequence, member list discarded!"}},
    {"a page beyond the count", {{"2", "0"}, {"2", "1"}, {"2", "2"}},
     {"HandleUpdateMemberListMessage(), -> page 2 of 2 out of sequence, member list discarded!"}},
    {"a list of no pages", {{"0", "0"}},
     {"HandleUpdateMemberListMessage(), -> page 0 of 0 out of sequence, member list discarded!"}},
    {"a first page that is not page 0", {{"3", "1"}},
     {"HandleUpdateMemberListMessage(), -> page 1 of 3 out of sequence, member list discarded!"}},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.name);
    Reset();
    std::vector<Message> messages;
    for (const auto& page : s.pages)
      messages.push_back({2000015, 0, 0, Body({{page.first, page.second}, Entry(kFrank, "Frank")})});
    Deliver(messages);
    // A completed list ("2 of 2" above) joins Frank once; nothing else.
    std::vector<std::string> events = log.Take();
    for (const std::string& event : events)
      EXPECT_EQ(event.rfind("OnMember", 0) == 0 || event.rfind("AppShare.OnMemberLeft", 0) == 0,
                true)
          << event;
    EXPECT_EQ(HandlerLines(), s.lines);
    EXPECT_EQ(engine->CollectedMembers(), 0u);

    // Collection starts again at the next page 0.
    Deliver({{2000015, 0, 0, Body({{"1", "0"}, Entry(kOwn, "Alice"), Entry(kBob, "Bob")})}});
    EXPECT_EQ(MemberIds(), std::vector<int>({kOwn, kBob}));
  }
}

// A newcomer is brought into the mode the chairman runs: synchronisation
// starts again for it (start, the kept layout, the data tab).
TEST_F(ConferenceHandlersTest, TheChairmanBringsANewcomerIntoSynchronisation)
{
  engine->SetChairmanId(kOwn);
  engine->SetSync(true);
  const uint64_t mark = sim.LastSeq();
  Deliver({{2000015, 0, 0,
            Body({Entry(kOwn, "Alice"), Entry(kBob, "Bob"), Entry(kCarol, "Carol"),
                  Entry(kDave, "Dave"), Entry(kErin, "Erin"), Entry(kFrank, "Frank")})}});
  EXPECT_EQ(log.Take(), std::vector<std::string>({"OnMemberJoined(327687,Frank,0)"}));
  std::optional<kivsim::ReceivedMessage> start =
      sim.WaitForMessage(2000021, milliseconds(10000), mark);
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(start->Item(0, 0), N(kOwn));
  EXPECT_TRUE(sim.WaitForMessage(2000010, milliseconds(10000), start->seq).has_value());

  // Without a newcomer nothing is sent again.
  const uint64_t after = sim.LastSeq();
  Deliver({{2000015, 0, 0, Body({Entry(kOwn, "Alice"), Entry(kBob, "Bob")})}});
  ASSERT_TRUE(MarkerArrived(after));
  EXPECT_EQ(sim.CountMessages(2000021), 1u) << "after seq " << after;
}

TEST_F(ConferenceHandlersTest, TheChairmanBringsANewcomerIntoLectureMode)
{
  engine->SetChairmanId(kOwn);
  engine->SetLecture(true);
  const uint64_t mark = sim.LastSeq();
  Deliver({{2000015, 0, 0,
            Body({Entry(kOwn, "Alice"), Entry(kBob, "Bob"), Entry(kCarol, "Carol"),
                  Entry(kDave, "Dave"), Entry(kErin, "Erin"), Entry(kFrank, "Frank")})}});
  std::optional<kivsim::ReceivedMessage> start =
      sim.WaitForMessage(2000025, milliseconds(10000), mark);
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(start->Item(0, 0), N(kOwn));
  EXPECT_EQ(sim.CountMessages(2000021), 0u);
}

// A member that is not the chairman tells a new chairman its encoder, as a
// size class (an 800-pixel-wide encoder is announced as 1280 x 720).
TEST_F(ConferenceHandlersTest, ANewChairmanIsToldThisTerminalsEncoder)
{
  engine->SetLocalEncoder(800, 600, 25, 768);
  engine->SetAdaptive(true);
  const uint64_t mark = sim.LastSeq();
  Deliver({{2000019, 0, 0, Body({{N(kBob)}})}});
  std::optional<kivsim::ReceivedMessage> notice =
      sim.WaitForMessage(2000029, milliseconds(10000), mark);
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(notice->extraParam(), SimSetup::kBobMember);
  EXPECT_EQ(notice->senderId(), SimSetup::kAliceMember);
  EXPECT_EQ(notice->groups, kivsim::ParamGroups({{"0", "1280", "720", "25", "768"}, {"1"}}));

  // The chairman itself announces nothing.
  const uint64_t after = sim.LastSeq();
  Deliver({{2000019, 0, 0, Body({{N(kOwn)}})}});
  ASSERT_TRUE(MarkerArrived(after));
  EXPECT_FALSE(sim.WaitForMessage(2000029, milliseconds(0), after).has_value());
}

// Without a conference sink the handlers still keep the engine's state
// (the manager's sink lets the dispatcher run).
TEST_F(ConferenceHandlersTest, StateChangesWithoutAConferenceSink)
{
  ::testing::NiceMock<MockMGRCallback> manager;
  engine->SetMGRCallback(&manager);
  engine->SetSinkOnly(nullptr);
  engine->SetRequestNumber(99);
  Deliver({{2000008, 0, 0, Body({{"1", "99", "0", "0"}})},
           {2000021, SimSetup::kBobMember, 0, Body({{N(kBob)}})},
           {2000033, 0, 0, Body({{"1"}})},
           {2000020, 0, 0, Body({{"327684"}})},
           {2000015, 0, 0, Body({Entry(kOwn, "Alice"), Entry(kBob, "Bob")})},
           {2000016, 0, 0, ""}});
  EXPECT_EQ(log.Take(), std::vector<std::string>({"Vote.SetChairman(1)",
                                                  "AppShare.OnMemberLeft(100)",
                                                  "AppShare.OnMemberLeft(1001)",
                                                  "AppShare.OnMemberLeft(1002)"}));
  EXPECT_EQ(engine->ChairmanId(), kOwn);
  EXPECT_TRUE(engine->Answered());
  EXPECT_TRUE(engine->Sync());
  EXPECT_TRUE(engine->Locked());
  EXPECT_TRUE(engine->Members().IsMemberSpeaking(kBob));
  EXPECT_EQ(MemberIds(), std::vector<int>({kOwn, kBob}));
  EXPECT_EQ(engine->SessionState(), 2);
  engine.reset();  // its threads may still call the manager's sink
}

}  // namespace
