// The member table: rebuilds from the member list, flags, the video-polling
// round robin, encoder parameters and network figures.
#include "MemberMgr.h"
#include "TraceCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A member-list entry as the member-list handler builds it.
MemberRecord Listed(int memberId, const char* name, bool chairman = false, int value = 0)
{
  // Fills only the four fields that a member-list entry carries. The rebuild tests show the table
  // sets every other field to its own join values.
  MemberRecord member;
  member.memberId = memberId;
  member.name = name;
  member.chairman = chairman;
  member.memberListValue = value;
  return member;
}

std::vector<int> IdsOf(const MemberList& members)
{
  std::vector<int> ids;
  for (const MemberRecord& member : members)
    ids.push_back(member.memberId);
  return ids;
}

// Also checks that each key matches its record's memberId. The tests expect ids in ascending order
// whatever order the list gave them in.
std::vector<int> IdsOf(const MemberMap& members)
{
  std::vector<int> ids;
  for (const MemberMap::value_type& entry : members) {
    EXPECT_EQ(entry.first, entry.second.memberId);
    ids.push_back(entry.first);
  }
  return ids;
}

// These are the values of a freshly joined entry: stream and right flags 0, both streams at
// 1920x1080, 30 and 2048, network figures 0, and present 1.
void ExpectJoinDefaults(const MemberRecord& member)
{
  EXPECT_EQ(0, member.stream0Opened);
  EXPECT_EQ(0, member.stream1Opened);
  EXPECT_EQ(0, member.speaking);
  EXPECT_EQ(0, member.dataRight);
  for (int stream = 0; stream < 2; ++stream) {
    EXPECT_EQ(1920, member.width[stream]);
    EXPECT_EQ(1080, member.height[stream]);
    EXPECT_EQ(30, member.frameRate[stream]);
    EXPECT_EQ(2048, member.bitRate[stream]);
  }
  EXPECT_EQ(0, member.sendRate);
  EXPECT_EQ(0, member.receiveRate);
  EXPECT_EQ(0, member.delay);
  EXPECT_EQ(0, member.quality);
  EXPECT_EQ(0, member.nadp);
  EXPECT_EQ(1, member.present);
}

// If the member is absent, the test fails and a default-built record is returned.
MemberRecord Get(const CMemberMgr& table, int memberId)
{
  MemberRecord member;
  EXPECT_TRUE(table.GetMember(memberId, &member)) << "member " << memberId;
  return member;
}

using kivtest::TraceCapture;

// The member table's trace lines, as "level text".
std::vector<std::string> MemberMgrLines(const TraceCapture& trace)
{
  // Keeps only the lines whose source file name contains "MemberMgr", so trace output from
  // elsewhere cannot change the comparison. Each line is prefixed with its level.
  std::vector<std::string> lines;
  for (const TraceCapture::Line& line : trace.Lines())
    if (line.file.find("MemberMgr") != std::string::npos)
      lines.push_back(std::to_string(line.level) + " " + line.text);
  return lines;
}

} // namespace

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- rebuild ----

TEST(MemberMgrRebuild, NewMembersGetDefaultsAndAreReportedJoinedInIdOrder)
{
  CMemberMgr table;
  MemberRecord announced = Listed(5, "five", true, 1);
  // These list-record values are dropped. ExpectJoinDefaults below finds width 1920 and speaking 0
  // in the table.
  announced.width[0] = 640;      // whatever the list record carries, the table starts fresh
  announced.speaking = 1;
  announced.stream0Opened = 1;
  // The two clock readings bracket the rebuild, so the join time must fall between them.
  const PTime before;
  table.UpdateMemberList({announced, Listed(9, "nine", false, 4), Listed(3, "three")});
  const PTime after;

  const MemberList joined = table.TakeJoinedMembers();
  // The list was given as 5, 9, 3, but the joined list comes back in id order.
  ASSERT_THAT(IdsOf(joined), ElementsAre(3, 5, 9));
  MemberList::const_iterator five = std::next(joined.begin());
  EXPECT_STREQ("five", static_cast<const char*>(five->name));
  EXPECT_TRUE(five->chairman);
  EXPECT_EQ(1, five->memberListValue);
  EXPECT_EQ(4, joined.back().memberListValue);
  EXPECT_THAT(table.TakeLeftMembers(), IsEmpty());

  EXPECT_THAT(IdsOf(table.GetMembers()), ElementsAre(3, 5, 9));
  EXPECT_EQ(3, table.GetMemberCount());
  const MemberRecord member = Get(table, 5);
  ExpectJoinDefaults(member);
  EXPECT_STREQ("five", static_cast<const char*>(member.name));
  EXPECT_TRUE(member.chairman);
  EXPECT_EQ(1, member.memberListValue);
  EXPECT_LE(before, member.joinTime);
  EXPECT_LE(member.joinTime, after);
}

TEST(MemberMgrRebuild, RepeatedIdKeepsItsFirstRecord)
{
  CMemberMgr table;
  // With a repeated id, the first record wins completely. The second one's name, chairman flag and
  // value are all ignored.
  table.UpdateMemberList({Listed(7, "first", false, 2), Listed(7, "second", true, 3)});
  const MemberList joined = table.TakeJoinedMembers();
  ASSERT_EQ(1u, joined.size());
  EXPECT_STREQ("first", static_cast<const char*>(joined.front().name));
  const MemberRecord member = Get(table, 7);
  EXPECT_STREQ("first", static_cast<const char*>(member.name));
  EXPECT_FALSE(member.chairman);
  EXPECT_EQ(2, member.memberListValue);
}

TEST(MemberMgrRebuild, SameMembersChangeNothingAndLeaveBothListsEmpty)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(3, "three"), Listed(5, "five", true, 1)});
  table.SetMemberSpeaking(5, true);
  table.SetMemberVideoOpened(3, 0, true);
  table.UpdateMemberEncoderParameters(3, 1, 800, 600, 12, 256, true);
  table.SetMemberNetworkStatus(5, 100, 200, 30, 2);
  const MemberRecord threeBefore = Get(table, 3);
  const MemberRecord fiveBefore = Get(table, 5);

  // Names, chairman flag and value of the new list are not taken over.
  table.UpdateMemberList({Listed(5, "renamed", false, 0), Listed(3, "other", true, 1)});

  EXPECT_THAT(table.TakeJoinedMembers(), IsEmpty());
  EXPECT_THAT(table.TakeLeftMembers(), IsEmpty());
  const MemberRecord three = Get(table, 3);
  const MemberRecord five = Get(table, 5);
  EXPECT_STREQ("three", static_cast<const char*>(three.name));
  EXPECT_FALSE(three.chairman);
  EXPECT_EQ(1, three.stream0Opened);
  EXPECT_EQ(800, three.width[1]);
  EXPECT_EQ(1, three.nadp);
  EXPECT_TRUE(three.joinTime == threeBefore.joinTime);
  EXPECT_STREQ("five", static_cast<const char*>(five.name));
  EXPECT_TRUE(five.chairman);
  EXPECT_EQ(1, five.memberListValue);
  EXPECT_EQ(1, five.speaking);
  EXPECT_EQ(100, five.sendRate);
  EXPECT_EQ(2, five.quality);
  EXPECT_TRUE(five.joinTime == fiveBefore.joinTime);
}

TEST(MemberMgrRebuild, UnlistedMembersMoveToTheLeftListWithTheirRecord)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(9, "nine"), Listed(3, "three"), Listed(5, "five")});
  table.SetMemberSpeaking(9, true);

  table.UpdateMemberList({Listed(5, "five"), Listed(4, "four")});

  const MemberList left = table.TakeLeftMembers();
  // The left members come in id order and carry their last state. Member 9 is still speaking and
  // still has present 1.
  ASSERT_THAT(IdsOf(left), ElementsAre(3, 9));
  EXPECT_STREQ("nine", static_cast<const char*>(left.back().name));
  EXPECT_EQ(1, left.back().speaking);
  EXPECT_EQ(1, left.back().present);
  EXPECT_THAT(IdsOf(table.TakeJoinedMembers()), ElementsAre(4));
  EXPECT_THAT(IdsOf(table.GetMembers()), ElementsAre(4, 5));
  // Passing a null out-parameter only asks whether the member is present.
  EXPECT_FALSE(table.GetMember(9, nullptr));
}

TEST(MemberMgrRebuild, MemberComingBackGetsFreshDefaultsAndANewJoinTime)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(3, "three"), Listed(5, "five")});
  table.SetMemberVideoOpened(5, 0, true);
  table.SetMemberVideoOpened(5, 1, true);
  table.SetMemberSpeaking(5, true);
  table.SetMemberDataRight(5, true);
  table.UpdateMemberEncoderParameters(5, 0, 640, 480, 15, 512, true);
  table.SetMemberNetworkStatus(5, 1, 2, 3, 1);
  const PTime firstJoin = Get(table, 5).joinTime;

  table.UpdateMemberList({Listed(3, "three")});
  // Waits until the clock passes the first join time, so the later join time is strictly greater
  // even with a coarse clock.
  while (!(firstJoin < PTime()))  // the clock moves on before the return
    std::this_thread::yield();
  // A member who returns is treated as new: defaults, a fresh join time and the name from the new
  // list.
  table.UpdateMemberList({Listed(3, "three"), Listed(5, "five again")});

  EXPECT_THAT(IdsOf(table.TakeJoinedMembers()), ElementsAre(5));
  EXPECT_THAT(table.TakeLeftMembers(), IsEmpty());
  const MemberRecord five = Get(table, 5);
  ExpectJoinDefaults(five);
  EXPECT_STREQ("five again", static_cast<const char*>(five.name));
  EXPECT_LT(firstJoin, five.joinTime);
}

TEST(MemberMgrRebuild, EachRebuildStartsBothListsAfresh)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(3, "three")});   // lists not taken
  table.UpdateMemberList({Listed(4, "four")});
  EXPECT_THAT(IdsOf(table.TakeJoinedMembers()), ElementsAre(4));
  // The second rebuild replaced the untaken lists. Member 3's join is gone, and 3 shows up as
  // left.
  EXPECT_THAT(IdsOf(table.TakeLeftMembers()), ElementsAre(3));
  // A take empties its list.
  EXPECT_THAT(table.TakeJoinedMembers(), IsEmpty());
  EXPECT_THAT(table.TakeLeftMembers(), IsEmpty());
}

TEST(MemberMgrRebuild, EmptyListEmptiesTheTable)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(3, "three"), Listed(5, "five")});
  // An empty list moves every member into the left list.
  table.UpdateMemberList({});
  EXPECT_EQ(0, table.GetMemberCount());
  EXPECT_THAT(IdsOf(table.TakeLeftMembers()), ElementsAre(3, 5));
}

// ---- reading and clearing ----

TEST(MemberMgr, GetOfAnAbsentMemberLeavesTheOutParameterUntouched)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(3, "three")});
  MemberRecord out;
  out.memberId = 77;
  out.name = "untouched";
  EXPECT_FALSE(table.GetMember(4, &out));
  EXPECT_EQ(77, out.memberId);
  EXPECT_STREQ("untouched", static_cast<const char*>(out.name));
}

TEST(MemberMgr, CopiesAreSnapshots)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(3, "three")});
  MemberMap copy = table.GetMembers();
  // GetMembers returns a copy, so edits to it never reach the table, and later table changes never
  // reach the copy.
  copy[3].speaking = 1;
  copy[8] = Listed(8, "eight");
  EXPECT_FALSE(table.IsMemberSpeaking(3));
  EXPECT_FALSE(table.GetMember(8, nullptr));
  table.SetMemberSpeaking(3, true);
  EXPECT_EQ(1, copy[3].speaking);
  EXPECT_EQ(1u, table.GetMembers().size());
}

TEST(MemberMgr, ClearEmptiesTheTableButKeepsListsAndPollingPosition)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(3, "three"), Listed(5, "five")});
  // Taking member 3 sets the polling position to 3.
  EXPECT_EQ(3, table.GetNextPollingMember());

  table.Clear();
  EXPECT_EQ(0, table.GetMemberCount());
  EXPECT_THAT(table.GetMembers(), IsEmpty());
  // Clear leaves the joined list of the first rebuild untaken.
  EXPECT_THAT(IdsOf(table.TakeJoinedMembers()), ElementsAre(3, 5));

  table.UpdateMemberList({Listed(3, "three"), Listed(5, "five"), Listed(9, "nine")});
  // After a Clear, every member in the next list counts as newly joined, even one that was there
  // before.
  EXPECT_THAT(IdsOf(table.TakeJoinedMembers()), ElementsAre(3, 5, 9));
  EXPECT_EQ(5, table.GetNextPollingMember());   // the position 3 survived the clear
}

// ---- flags ----

struct OpenCase
{
  // stream is passed to SetMemberVideoOpened. stream0 and stream1 are the flag values expected
  // afterwards.
  int stream;
  uint8_t stream0;
  uint8_t stream1;
};

void PrintTo(const OpenCase& c, std::ostream* os)
{
  *os << "stream " << c.stream;
}

class MemberMgrVideoOpened : public ::testing::TestWithParam<OpenCase> {};

// Stream 0 sets stream0Opened. Any other value, including 7 and -1, sets stream1Opened. Passing
// false with the same stream clears that flag again.
TEST_P(MemberMgrVideoOpened, StreamZeroIsTheCameraAnyOtherTheSecondStream)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(3, "three")});
  ASSERT_TRUE(table.SetMemberVideoOpened(3, GetParam().stream, true));
  MemberRecord member = Get(table, 3);
  EXPECT_EQ(GetParam().stream0, member.stream0Opened);
  EXPECT_EQ(GetParam().stream1, member.stream1Opened);

  ASSERT_TRUE(table.SetMemberVideoOpened(3, GetParam().stream, false));
  member = Get(table, 3);
  EXPECT_EQ(0, member.stream0Opened);
  EXPECT_EQ(0, member.stream1Opened);
}

INSTANTIATE_TEST_SUITE_P(Streams, MemberMgrVideoOpened,
                         ::testing::Values(OpenCase{0, 1, 0}, OpenCase{1, 0, 1},
                                           OpenCase{7, 0, 1}, OpenCase{-1, 0, 1}));

TEST(MemberMgr, FlagSettersReportAnAbsentMember)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(3, "three")});
  // Each setter returns false for an id not in the table and never adds an entry for it.
  EXPECT_FALSE(table.SetMemberVideoOpened(4, 0, true));
  EXPECT_FALSE(table.SetMemberSpeaking(4, true));
  EXPECT_FALSE(table.SetMemberDataRight(4, true));
  EXPECT_FALSE(table.SetMemberNetworkStatus(4, 1, 2, 3, 0));
  EXPECT_FALSE(table.IsMemberSpeaking(4));
  EXPECT_FALSE(table.HasMemberDataRight(4));
  EXPECT_THAT(IdsOf(table.GetMembers()), ElementsAre(3));   // nothing was added
}

TEST(MemberMgr, SpeakingAndDataRightFlags)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(3, "three"), Listed(5, "five"), Listed(9, "nine")});
  EXPECT_EQ(0, table.GetSpeakerCount());

  EXPECT_TRUE(table.SetMemberSpeaking(3, true));
  EXPECT_TRUE(table.SetMemberSpeaking(9, true));
  EXPECT_TRUE(table.SetMemberDataRight(5, true));
  EXPECT_TRUE(table.IsMemberSpeaking(3));
  EXPECT_FALSE(table.IsMemberSpeaking(5));
  EXPECT_TRUE(table.HasMemberDataRight(5));
  EXPECT_FALSE(table.HasMemberDataRight(3));
  // GetSpeakerCount counts only speaking flags, so member 5's data right adds nothing.
  EXPECT_EQ(2, table.GetSpeakerCount());   // the data right is not a speaking right

  EXPECT_TRUE(table.SetMemberSpeaking(3, false));
  EXPECT_TRUE(table.SetMemberDataRight(5, false));
  EXPECT_FALSE(table.IsMemberSpeaking(3));
  EXPECT_FALSE(table.HasMemberDataRight(5));
  EXPECT_EQ(1, table.GetSpeakerCount());
}

TEST(MemberMgr, NetworkStatus)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(3, "three")});
  // Sets the send rate, receive rate, delay and quality, and nothing else.
  EXPECT_TRUE(table.SetMemberNetworkStatus(3, 125000, 64000, 85, 1));
  const MemberRecord member = Get(table, 3);
  EXPECT_EQ(125000, member.sendRate);
  EXPECT_EQ(64000, member.receiveRate);
  EXPECT_EQ(85, member.delay);
  EXPECT_EQ(1, member.quality);
  EXPECT_EQ(1920, member.width[0]);   // nothing else touched
}

// ---- video polling ----

struct PollingCase
{
  // members is the list rebuilt into the table, position is set before the first pick, and picks
  // holds the expected result of each successive call.
  const char* name;
  std::vector<int> members;
  std::vector<int> opened;      // stream 0 received here
  int position;
  std::vector<int> picks;       // successive results
};

void PrintTo(const PollingCase& c, std::ostream* os)
{
  *os << c.name;
}

class MemberMgrPolling : public ::testing::TestWithParam<PollingCase> {};

// Each call returns the smallest id above the position whose stream 0 is not open. If there is
// none above, it wraps to the smallest such id below the position. The member at the position
// itself is never picked. With nobody eligible it returns -1. A pick becomes the new position.
TEST_P(MemberMgrPolling, RoundRobinInIdOrder)
{
  const PollingCase& c = GetParam();
  CMemberMgr table;
  MemberList list;
  for (int id : c.members)
    list.push_back(Listed(id, "m"));
  table.UpdateMemberList(list);
  for (int id : c.opened)
    ASSERT_TRUE(table.SetMemberVideoOpened(id, 0, true));
  table.SetPollingPosition(c.position);

  std::vector<int> picks;
  for (size_t i = 0; i < c.picks.size(); ++i)
    picks.push_back(table.GetNextPollingMember());
  EXPECT_EQ(c.picks, picks);
}

// Worked cases: in AfterPositionThenWrap, position 5 gives 9, then wraps to 3. In
// SingleMemberOnlyOnce, 4 is picked once and then sits at the position, so -1 follows. In
// PositionBeyondEveryId, position 100 wraps straight to 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemberMgrPolling,
    ::testing::Values(
        PollingCase{"AfterPositionThenWrap", {3, 5, 9}, {}, 5, {9, 3, 5, 9}},
        PollingCase{"FromStart", {9, 3, 5}, {}, 0, {3, 5, 9, 3}},
        PollingCase{"SkipsOpened", {3, 5, 9}, {5}, 0, {3, 9, 3, 9}},
        PollingCase{"EveryoneOpened", {3, 5, 9}, {3, 5, 9}, 0, {-1, -1}},
        PollingCase{"EmptyTable", {}, {}, 0, {-1}},
        PollingCase{"SingleMemberOnlyOnce", {4}, {}, 0, {4, -1, -1}},
        PollingCase{"PositionBeyondEveryId", {3, 5}, {}, 100, {3, 5, 3}},
        PollingCase{"OnlyTheMemberAtThePosition", {3, 5}, {3}, 5, {-1}}),
    [](const ::testing::TestParamInfo<PollingCase>& info) { return std::string(info.param.name); });

TEST(MemberMgrPollingPosition, StaysWhenNobodyIsFoundAndCanBeReset)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(3, "three"), Listed(5, "five"), Listed(9, "nine")});
  table.SetPollingPosition(5);
  for (int id : {3, 5, 9})
    table.SetMemberVideoOpened(id, 0, true);
  // With no pick, the position stays at 5.
  EXPECT_EQ(-1, table.GetNextPollingMember());

  table.SetMemberVideoOpened(3, 0, false);
  table.SetMemberVideoOpened(9, 0, false);
  // Both 3 and 9 are eligible now, and 9 comes first because counting still starts after 5.
  EXPECT_EQ(9, table.GetNextPollingMember());   // still counted from 5

  table.SetPollingPosition(0);                  // polling switched off and on
  // Position 0 restarts the round from the lowest id.
  EXPECT_EQ(3, table.GetNextPollingMember());
}

TEST(MemberMgrPollingPosition, SingleMemberComesAgainAfterReset)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(4, "four")});
  // The only member is now at the position, so it cannot be picked again until the position is
  // reset.
  EXPECT_EQ(4, table.GetNextPollingMember());
  EXPECT_EQ(-1, table.GetNextPollingMember());
  table.SetPollingPosition(0);
  EXPECT_EQ(4, table.GetNextPollingMember());
}

// ---- encoder parameters ----

TEST(MemberMgrEncoder, UpdateSetsOneStreamAndTheNadpFlagAndLogs)
{
  CMemberMgr table;
  // 0x70003 is 458755, the decimal form the trace lines use.
  table.UpdateMemberList({Listed(0x70003, "three")});
  TraceCapture trace;

  EXPECT_TRUE(table.UpdateMemberEncoderParameters(0x70003, 1, 1280, 720, 25, 1536, true));

  int width = 0, height = 0, fps = 0, kbps = 0;
  bool nadp = false;
  EXPECT_TRUE(table.GetMemberEncoderParameters(0x70003, 1, &width, &height, &fps, &kbps, &nadp));
  EXPECT_EQ(1280, width);
  EXPECT_EQ(720, height);
  EXPECT_EQ(25, fps);
  EXPECT_EQ(1536, kbps);
  EXPECT_TRUE(nadp);

  EXPECT_TRUE(table.GetMemberEncoderParameters(0x70003, 0, &width, &height, &fps, &kbps, &nadp));
  EXPECT_EQ(1920, width);    // stream 0 keeps its defaults
  EXPECT_EQ(1080, height);
  EXPECT_EQ(30, fps);
  EXPECT_EQ(2048, kbps);
  // The NADP flag is kept once per member, so the value set with stream 1 is also read back with
  // stream 0.
  EXPECT_TRUE(nadp);         // one flag per member

  // The update and each successful read write exactly one level-2 line, compared word for word.
  EXPECT_THAT(MemberMgrLines(trace),
              ElementsAre("2 UpdateMemberEncoderParameters()-> memberId:458755 ,streamId:1"
                          " ,width:1280 ,height:720 ,framerate:25 ,bitrate1536 ,NADP:1",
                          "2 GetMemberEncoderParameters()-> memberId:458755 ,streamId:1"
                          " ,width:1280 ,height:720 ,framerate:25 ,bitrate1536",
                          "2 GetMemberEncoderParameters()-> memberId:458755 ,streamId:0"
                          " ,width:1920 ,height:1080 ,framerate:30 ,bitrate2048"));
}

TEST(MemberMgrEncoder, NadpFlagIsClearedByALaterUpdate)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(3, "three")});
  EXPECT_TRUE(table.UpdateMemberEncoderParameters(3, 0, 640, 480, 15, 512, true));
  // The flag takes each update's value, so false clears an earlier true.
  EXPECT_TRUE(table.UpdateMemberEncoderParameters(3, 0, 640, 480, 15, 512, false));
  EXPECT_EQ(0, Get(table, 3).nadp);
}

TEST(MemberMgrEncoder, OtherStreamsAndAbsentMembersAreRefusedWithoutALogLine)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(3, "three")});
  TraceCapture trace;

  // Only streams 0 and 1 are accepted here, unlike SetMemberVideoOpened, which maps any non-zero
  // stream to the second. A refused call changes nothing in the record.
  EXPECT_FALSE(table.UpdateMemberEncoderParameters(3, 2, 640, 480, 15, 512, true));
  EXPECT_FALSE(table.UpdateMemberEncoderParameters(3, -1, 640, 480, 15, 512, true));
  EXPECT_FALSE(table.UpdateMemberEncoderParameters(4, 0, 640, 480, 15, 512, true));

  int width = -5, height = -5, fps = -5, kbps = -5;
  bool nadp = true;
  EXPECT_FALSE(table.GetMemberEncoderParameters(3, 2, &width, &height, &fps, &kbps, &nadp));
  EXPECT_FALSE(table.GetMemberEncoderParameters(4, 0, &width, &height, &fps, &kbps, &nadp));
  // A refused read writes none of its out-parameters, and a refused call writes no trace line.
  EXPECT_EQ(-5, width);
  EXPECT_EQ(-5, kbps);
  EXPECT_TRUE(nadp);

  EXPECT_THAT(MemberMgrLines(trace), IsEmpty());
  const MemberRecord member = Get(table, 3);
  ExpectJoinDefaults(member);
}

// ---- threads ----

// The message processor rebuilds and updates the table while the client's
// threads read it; every reader must see whole records.
TEST(MemberMgrThreads, ConcurrentRebuildsAndReadsSeeConsistentRecords)
{
  CMemberMgr table;
  table.UpdateMemberList({Listed(3, "three"), Listed(7, "seven")});
  std::atomic<bool> stop(false);
  std::atomic<int> badRecords(0);

  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&]() {
      // Each reader runs at least 50 rounds and then keeps going until the rebuilding loop ends,
      // so reads overlap rebuilds.
      for (int i = 0; i < 50 || !stop.load(); ++i) {
        for (const MemberMap::value_type& entry : table.GetMembers()) {
          // Any record seen must be whole: its key matches its memberId and present is 1.
          if (entry.second.memberId != entry.first || entry.second.present != 1)
            ++badRecords;
        }
        table.SetMemberSpeaking(3, true);
        table.GetNextPollingMember();
        MemberRecord member;
        // Member 5 exists only after even rounds. Nothing changes its width, so any copy read must
        // show the default 1920.
        if (table.GetMember(5, &member) && member.width[0] != 1920)
          ++badRecords;
      }
    });
  }

  // Member 3 is in every list, while 5, 9 and 7 come and go with alternate rounds. The last round,
  // 299, is odd, so the table ends with 3 and 7.
  for (int round = 0; round < 300; ++round) {
    if (round % 2 == 0)
      table.UpdateMemberList({Listed(3, "three"), Listed(5, "five"), Listed(9, "nine")});
    else
      table.UpdateMemberList({Listed(3, "three"), Listed(7, "seven")});
    table.TakeJoinedMembers();
    table.TakeLeftMembers();
  }
  stop = true;
  for (std::thread& reader : readers)
    reader.join();

  EXPECT_EQ(0, badRecords.load());
  EXPECT_THAT(IdsOf(table.GetMembers()), ElementsAre(3, 7));
  // Member 3's speaking flag, set by the readers, survives because a rebuild keeps an existing
  // member's record.
  EXPECT_TRUE(table.IsMemberSpeaking(3));   // member 3 stayed through every rebuild
}
