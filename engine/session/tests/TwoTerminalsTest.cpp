// Terminals of one conference talking to each other through the
// conference-server simulator: three engines in this process (Alice, Bob
// and Carol), each with its own sink, joined as the client joins. What one
// terminal requests reaches the others as the events of their sinks. Every
// case runs with the server signing its own messages with 0 and with
// another id, as servers may; the records of the members' whiteboards run
// under each way a server may speak of rights and the chair.
#include "EngineTestSupport.h"
#include "QuietModules.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace enginetest;

const uint32_t kConferenceId = SimSetup::kConferenceId;
const uint32_t kAlice = SimSetup::kAliceMember;        // 327683
const uint32_t kBob = SimSetup::kBobMember;            // 327684
const uint32_t kCarolUserId = 7;
const uint32_t kCarol = (kConferenceId << 16) | kCarolUserId;  // 327687

const milliseconds kEventWait(10000);

// A conference sink that keeps what it is told. Called on the engine's
// message processor; read by the test's thread.
class RecordingSink : public CMCUCallback
{
public:
  struct Chat
  {
    int senderId;
    std::string text;
    ChatFormat format;
  };

  void OnMemberJoined(int memberId, const PString&, int) override
  {
    Record([&] { joined.push_back(memberId); });
  }
  void OnMemberLeft(int memberId, const PString&) override
  {
    Record([&] { left.push_back(memberId); });
  }
  void OnSpeakingRightChanged(int, bool) override {}
  void OnConferenceStatus(const PString&, const PString&, const PString&, const PString&,
                          const PString&) override
  {
  }
  void OnVideoLayoutSync(VideoLayoutRecord layout) override
  {
    Record([&] { layouts.push_back(layout); });
  }
  void OnChatMessage(int senderId, const PString& text, ChatFormat format) override
  {
    Record([&] { chats.push_back({senderId, std::string(text.GetPointer()), format}); });
  }
  void OnRollingText(int, const PString&) override {}
  void OnConferenceComingToEnd(const PString&) override {}
  void OnDataConferenceLayout(int) override {}
  void OnConferenceModeChanged(bool freeMode) override
  {
    Record([&] { modes.push_back(freeMode); });
  }
  void OnDataOperationRightChanged(int, bool) override {}
  void OnApplyForSpeaking(const PString&, int) override {}
  void OnApplyDataOperationRight(const PString&, int) override {}
  void OnMCUDisconnected() override {}
  void OnMeetingOver() override {}
  void OnKickedByChairman() override
  {
    Record([&] { ++kicked; });
  }
  void OnChairmanChanged(int chairmanId) override
  {
    Record([&] { chairmen.push_back(chairmanId); });
  }

  // Waits until the condition, read under the sink's lock, holds.
  bool WaitFor(const std::function<bool(const RecordingSink&)>& condition,
               milliseconds timeout = kEventWait)
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return condition(*this); });
  }

  // Reads under the sink's lock.
  template <typename T>
  T Read(const std::function<T(const RecordingSink&)>& read)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return read(*this);
  }

  // Guarded by m_mutex.
  std::vector<int> joined;
  std::vector<int> left;
  std::vector<VideoLayoutRecord> layouts;
  std::vector<Chat> chats;
  std::vector<bool> modes;
  std::vector<int> chairmen;
  int kicked = 0;

private:
  void Record(const std::function<void()>& change)
  {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      change();
    }
    m_changed.notify_all();
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
};

// A whiteboard that counts the records it is handed.
class CountingBoard : public QuietWhiteboard
{
public:
  bool ReceiveAction(const void*, uint32_t) override
  {
    ++received;
    return true;
  }
  std::atomic<int> received{0};
};

// One terminal: the engine, its sink and its whiteboard (the engine goes
// first).
struct Terminal
{
  Terminal(uint32_t id, const char* terminalName) : memberId(id), name(terminalName) {}

  uint32_t memberId;
  const char* name;
  RecordingSink sink;
  CountingBoard board;
  TestEngine engine;
};

ChatFormat ChatFormatOf(const char* face, uint32_t colour)
{
  ChatFormat format = ChatFormat();
  format.cbSize = 84;
  format.dwMask = 0x4000000Fu;
  format.dwEffects = 2;
  format.yHeight = 200;
  format.yOffset = -4;
  format.crTextColor = colour;
  format.bCharSet = 134;
  format.bPitchAndFamily = 34;
  KIVCopyText(format.szFaceName, face);
  return format;
}

// The parameter: the sender id on the server's own messages.
class TwoTerminalsTest : public ::testing::TestWithParam<uint32_t>
{
protected:
  void SetUp() override
  {
    kivsim::SimConfig config = SimSetup::Config();
    config.AddAccount("carol", "plain", "Carol", kCarolUserId);
    config.serverSenderId = GetParam();
    std::string error;
    ASSERT_TRUE(sim.Start(config, &error)) << error;

    for (Terminal* t : All()) {
      ASSERT_EQ(0, JoinSim(t->engine, sim, t->memberId, t->name)) << t->name;
      t->engine.SetMCUCallback(&t->sink);
    }
    // Everybody knows everybody.
    for (Terminal* t : All())
      ASSERT_TRUE(WaitUntil([t] { return t->engine.GetMemberCount() == 3; })) << t->name;
  }

  std::vector<Terminal*> All() { return {&alice, &bob, &carol}; }

  // Alice asks for the chairman role and gets it; the others learn it.
  void MakeAliceChairman()
  {
    ASSERT_EQ(0, alice.engine.ApplyForChairman(""));
    ASSERT_TRUE(alice.engine.IsChairman());
    for (Terminal* t : {&bob, &carol})
      ASSERT_TRUE(WaitUntil([t] { return t->engine.GetChairmanId() == static_cast<int>(kAlice); }))
          << t->name;
  }

  kivsim::Simulator sim;
  Terminal alice{kAlice, "Alice"};
  Terminal bob{kBob, "Bob"};
  Terminal carol{kCarol, "Carol"};
};

TEST_P(TwoTerminalsTest, AChatLineReachesTheOthersWithItsFormat)
{
  const ChatFormat format = ChatFormatOf("\xBA\xDA\xCC\xE5", 0x000000FFu);
  const std::string text = "good morning \x07" "12";
  ASSERT_EQ(0, alice.engine.SendChatMessage(0, text.c_str(), format));

  for (Terminal* t : {&bob, &carol}) {
    ASSERT_TRUE(t->sink.WaitFor([](const RecordingSink& s) { return !s.chats.empty(); }))
        << t->name;
    RecordingSink::Chat chat =
        t->sink.Read<RecordingSink::Chat>([](const RecordingSink& s) { return s.chats.front(); });
    EXPECT_EQ(static_cast<int>(kAlice), chat.senderId);
    EXPECT_EQ(text, chat.text);
    EXPECT_EQ(format.cbSize, chat.format.cbSize);
    EXPECT_EQ(format.dwMask, chat.format.dwMask);
    EXPECT_EQ(format.dwEffects, chat.format.dwEffects);
    EXPECT_EQ(format.yHeight, chat.format.yHeight);
    EXPECT_EQ(format.yOffset, chat.format.yOffset);
    EXPECT_EQ(format.crTextColor, chat.format.crTextColor);
    EXPECT_EQ(format.bCharSet, chat.format.bCharSet);
    EXPECT_EQ(format.bPitchAndFamily, chat.format.bPitchAndFamily);
    EXPECT_STREQ(format.szFaceName, chat.format.szFaceName);
  }

  // A line for Carol alone reaches only her.
  ASSERT_EQ(0, bob.engine.SendChatMessage(static_cast<int>(kCarol), "psst",
                                          ChatFormatOf("Arial", 0)));
  ASSERT_TRUE(carol.sink.WaitFor([](const RecordingSink& s) { return s.chats.size() == 2; }));
  EXPECT_EQ(static_cast<int>(kBob),
            carol.sink.Read<int>([](const RecordingSink& s) { return s.chats.back().senderId; }));
  // Bob's line has reached the server and gone no further than Carol.
  ASSERT_TRUE(sim.WaitForCount(kivsim::e_msg_chat_message, 2, kEventWait));
  // Carol's answer to everyone comes after it wherever it could have gone.
  ASSERT_EQ(0, carol.engine.SendChatMessage(0, "ok", ChatFormatOf("Arial", 0)));
  for (Terminal* t : {&alice, &bob})
    ASSERT_TRUE(t->sink.WaitFor([](const RecordingSink& s) {
      return !s.chats.empty() && s.chats.back().text == "ok";
    })) << t->name;
  EXPECT_EQ(2u, bob.sink.Read<size_t>([](const RecordingSink& s) { return s.chats.size(); }));
  EXPECT_EQ(1u, alice.sink.Read<size_t>([](const RecordingSink& s) { return s.chats.size(); }));
  EXPECT_TRUE(sim.ProtocolErrors().empty());
}

TEST_P(TwoTerminalsTest, TheChairmansLayoutReachesTheOthers)
{
  MakeAliceChairman();
  for (Terminal* t : {&bob, &carol})
    EXPECT_TRUE(t->sink.WaitFor([](const RecordingSink& s) {
      return !s.chairmen.empty() && s.chairmen.back() == static_cast<int>(kAlice);
    })) << t->name;

  ASSERT_EQ(0, alice.engine.StartChairmanSync());
  for (Terminal* t : {&bob, &carol}) {
    ASSERT_TRUE(t->sink.WaitFor([](const RecordingSink& s) {
      return !s.modes.empty() && !s.modes.back();
    })) << t->name;
    EXPECT_TRUE(t->engine.IsChairmanSyncOn());
    EXPECT_FALSE(t->engine.IsLayoutChangeAllowed());
  }
  EXPECT_TRUE(alice.engine.IsLayoutChangeAllowed());

  VideoLayoutRecord layout;
  layout.layoutMode = 4;
  for (int i = 0; i < VideoLayoutRecord::kEntryCount; ++i)
    layout.memberIds[i] = -1;
  layout.memberIds[0] = static_cast<int32_t>(kAlice);
  layout.memberIds[1] = static_cast<int32_t>(kCarol);
  layout.streams[1] = 1;
  layout.memberIds[3] = static_cast<int32_t>(kBob);
  alice.engine.SetVideoLayout(layout);

  for (Terminal* t : {&bob, &carol}) {
    ASSERT_TRUE(t->sink.WaitFor([](const RecordingSink& s) {
      return !s.layouts.empty() && s.layouts.back().layoutMode == 4;
    })) << t->name;
    VideoLayoutRecord got = t->sink.Read<VideoLayoutRecord>(
        [](const RecordingSink& s) { return s.layouts.back(); });
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(layout.memberIds[i], got.memberIds[i]) << t->name << " window " << i;
      EXPECT_EQ(layout.streams[i], got.streams[i]) << t->name << " window " << i;
    }
  }
  // The chairman's own layout does not come back to it.
  EXPECT_EQ(0u, alice.sink.Read<size_t>([](const RecordingSink& s) { return s.layouts.size(); }));
  EXPECT_TRUE(sim.ProtocolErrors().empty());
}

TEST_P(TwoTerminalsTest, AKickRemovesOnlyItsTarget)
{
  // A member cannot remove anybody.
  EXPECT_EQ(1, bob.engine.KickMember(static_cast<int>(kCarol)));
  MakeAliceChairman();

  ASSERT_EQ(0, alice.engine.KickMember(static_cast<int>(kBob)));
  ASSERT_TRUE(bob.sink.WaitFor([](const RecordingSink& s) { return s.kicked == 1; }));
  bob.engine.LeaveConference();  // as the client does when it is told

  for (Terminal* t : {&alice, &carol}) {
    ASSERT_TRUE(t->sink.WaitFor([](const RecordingSink& s) {
      return std::find(s.left.begin(), s.left.end(), static_cast<int>(kBob)) != s.left.end();
    })) << t->name;
    EXPECT_EQ(2, t->engine.GetMemberCount()) << t->name;
    EXPECT_TRUE(t->engine.IsInConference()) << t->name;
    EXPECT_EQ(0, t->sink.Read<int>([](const RecordingSink& s) { return s.kicked; })) << t->name;
  }
  // Logged once handled: Bob may have heard of it first.
  ASSERT_TRUE(sim.WaitForCount(kivsim::e_msg_kicked_by_chairman, 1, milliseconds(10000)));
  EXPECT_EQ(1u, sim.CountMessages(kivsim::e_msg_kicked_by_chairman));
  const kivsim::RoomState room = sim.Room(kConferenceId);
  EXPECT_EQ(nullptr, room.Find(kBob));
  EXPECT_NE(nullptr, room.Find(kAlice));
  EXPECT_NE(nullptr, room.Find(kCarol));

  // The two who stayed still talk.
  ASSERT_EQ(0, carol.engine.SendChatMessage(0, "still here", ChatFormatOf("Arial", 0)));
  ASSERT_TRUE(alice.sink.WaitFor([](const RecordingSink& s) {
    return !s.chats.empty() && s.chats.back().text == "still here";
  }));
  EXPECT_TRUE(sim.ProtocolErrors().empty());
}

TEST_P(TwoTerminalsTest, ChairmanApplicationsOfTwoTerminalsCarryDifferentNumbers)
{
  MakeAliceChairman();
  ASSERT_EQ(17, bob.engine.ApplyForChairman(""));  // Alice holds the role
  ASSERT_EQ(0, alice.engine.ReleaseChairman());
  ASSERT_TRUE(WaitUntil([this] { return bob.engine.GetChairmanId() == -1; }));
  ASSERT_EQ(0, bob.engine.ApplyForChairman(""));
  EXPECT_TRUE(bob.engine.IsChairman());
  ASSERT_TRUE(WaitUntil([this] { return alice.engine.GetChairmanId() == static_cast<int>(kBob); }));

  // The server logs a message once it has handled it: Alice may hear of the
  // new chairman before Bob's application is in the log.
  ASSERT_TRUE(sim.WaitForCount(kivsim::e_msg_apply_chairman, 2, milliseconds(10000)));
  std::vector<kivsim::ReceivedMessage> applications = sim.Messages(kivsim::e_msg_apply_chairman);
  ASSERT_EQ(2u, applications.size());
  EXPECT_EQ(kAlice, applications[0].senderId());
  EXPECT_EQ(kBob, applications[1].senderId());
  EXPECT_NE(applications[0].Item(0, 1), applications[1].Item(0, 1));
  for (const kivsim::ReceivedMessage& m : applications)
    EXPECT_LT(kivsim::ReadNumber(m.Item(0, 1)), 9000000u);
  EXPECT_TRUE(sim.ProtocolErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(ServerSender, TwoTerminalsTest, ::testing::Values(0u, 4242u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return "Id" + std::to_string(info.param);
                         });

// How a server may speak of rights and the chair, where the protocol leaves
// it open: the member ids of its lists written unsigned or signed (those of
// conferences 32768 and up then carry a minus sign), no data-right lists at
// all, no word of who chairs.
struct RightsReading
{
  const char* name;
  uint32_t conferenceId;
  bool signedIds;
  bool dataRightLists;
  bool chairmanNotices;
};

void PrintTo(const RightsReading& reading, std::ostream* out)
{
  *out << reading.name;
}

// A whiteboard that counts the records it is handed and keeps the last
// right it was told (-1: none).
class RightsBoard : public CountingBoard
{
public:
  void SetOperateRight(bool granted) override { right = granted ? 1 : 0; }
  std::atomic<int> right{-1};
};

// Three terminals of a conference served under one reading: every record a
// member's whiteboard sends reaches the others' whiteboards, before any
// list, as the right is given and taken and whether or not they were told
// who chairs.
class ServerReadingsTest : public ::testing::TestWithParam<RightsReading>
{
protected:
  struct Member
  {
    Member(uint32_t id, const char* terminalName) : memberId(id), name(terminalName) {}
    uint32_t memberId;
    const char* name;
    RecordingSink sink;
    RightsBoard board;
    TestEngine engine;
  };

  void SetUp() override
  {
    const RightsReading& reading = GetParam();
    kivsim::SimConfig config;
    config.AddAccount("alice", "secret", "Alice", 3);
    config.AddAccount("bob", "hunter2", "Bob", 4);
    config.AddAccount("carol", "plain", "Carol", kCarolUserId);
    kivsim::Conference conference;
    conference.id = reading.conferenceId;
    conference.name = "Readings";
    config.AddConference(conference);
    config.signedRightsIds = reading.signedIds;
    config.dataRightLists = reading.dataRightLists;
    config.chairmanNotices = reading.chairmanNotices;
    std::string error;
    ASSERT_TRUE(sim.Start(config, &error)) << error;
    for (Member* m : All()) {
      ASSERT_EQ(0, JoinSim(m->engine, sim, m->memberId, m->name)) << m->name;
      m->engine.SetMCUCallback(&m->sink);
      m->engine.SetWhiteboard(&m->board);
    }
    for (Member* m : All())
      ASSERT_TRUE(WaitUntil([m] { return m->engine.GetMemberCount() == 3; })) << m->name;
  }
  void TearDown() override
  {
    for (Member* m : All())
      m->engine.SetWhiteboard(nullptr);
  }

  std::vector<Member*> All() { return {&alice, &bob, &carol}; }
  std::vector<Member*> Others(const Member& from)
  {
    std::vector<Member*> others;
    for (Member* m : All())
      if (m != &from)
        others.push_back(m);
    return others;
  }

  // A record of the member's whiteboard, then a chat line on the same
  // channel: once every other member has the line, it has dealt with the
  // record.
  void SendRecord(Member& from, uint32_t operation, uint32_t kind)
  {
    std::string record(72, '\0');
    record[4] = static_cast<char>(operation);
    record[8] = static_cast<char>(kind);
    CPlaxCallback& board = from.engine;
    ASSERT_TRUE(board.SendAction(record.data(), static_cast<int>(record.size()), 0));
    const std::string marker = "marker " + std::to_string(++m_markers);
    ASSERT_EQ(0, from.engine.SendChatMessage(0, marker.c_str(), ChatFormatOf("Arial", 0)));
    for (Member* m : Others(from))
      ASSERT_TRUE(m->sink.WaitFor([&marker](const RecordingSink& s) {
        return !s.chats.empty() && s.chats.back().text == marker;
      })) << m->name;
  }

  // Whether the member's terminal lists Bob with the data right.
  bool SeesBobsRight(Member& m)
  {
    MemberRecord member;
    return m.engine.GetMemberInfo(&member, static_cast<int>(bob.memberId)) == 0 && member.dataRight != 0;
  }

  // The server has dealt with a right request once it shows in its room.
  bool ServerGaveBob(bool has)
  {
    const kivsim::RoomState room = sim.Room(GetParam().conferenceId);
    const kivsim::RoomMember* member = room.Find(bob.memberId);
    return member != nullptr && member->dataRight == has;
  }

  kivsim::Simulator sim;
  Member alice{GetParam().conferenceId << 16 | 3, "Alice"};
  Member bob{GetParam().conferenceId << 16 | 4, "Bob"};
  Member carol{GetParam().conferenceId << 16 | kCarolUserId, "Carol"};

private:
  int m_markers = 0;
};

TEST_P(ServerReadingsTest, EveryRecordReachesTheOthersWhateverTheServerSaysOfRightsAndChair)
{
  const RightsReading& reading = GetParam();
  // Before any list: the modules keep the right they start with.
  ASSERT_NO_FATAL_FAILURE(SendRecord(bob, 1, 1));
  EXPECT_EQ(1, alice.board.received.load());
  EXPECT_EQ(1, carol.board.received.load());
  for (Member* m : All())
    EXPECT_EQ(-1, m->board.right.load()) << m->name << ": told of no right yet";

  // Alice chairs; the others hear of it only where the server says so.
  ASSERT_EQ(0, alice.engine.ApplyForChairman(""));
  ASSERT_TRUE(alice.engine.IsChairman());
  // The chairman gives Bob the right.
  ASSERT_EQ(0, alice.engine.ApplyDataOperationRight(static_cast<int>(bob.memberId)));
  ASSERT_TRUE(WaitUntil([&] { return ServerGaveBob(true); }));
  if (reading.dataRightLists) {
    for (Member* m : All())
      ASSERT_TRUE(WaitUntil([&] { return SeesBobsRight(*m); })) << m->name;
    ASSERT_TRUE(WaitUntil([&] { return bob.board.right.load() == 1; }));
    EXPECT_TRUE(bob.engine.HasDataOperationRight());
    EXPECT_EQ(0, carol.board.right.load());
  }
  // A chairman's page switch reaches both, whether or not they know she chairs.
  ASSERT_NO_FATAL_FAILURE(SendRecord(alice, 2, 8));
  EXPECT_EQ(1, bob.board.received.load());
  EXPECT_EQ(2, carol.board.received.load());
  for (Member* m : {&bob, &carol})
    EXPECT_EQ(reading.chairmanNotices ? static_cast<int>(alice.memberId) : -1, m->engine.GetChairmanId())
        << m->name;
  if (!reading.dataRightLists) {
    for (Member* m : All()) {
      EXPECT_FALSE(SeesBobsRight(*m)) << m->name << ": no list came";
      EXPECT_EQ(-1, m->board.right.load()) << m->name;
    }
  }

  // The right taken from Bob again; what he sends still reaches the others.
  ASSERT_EQ(0, alice.engine.CancelDataOperationRight(static_cast<int>(bob.memberId)));
  ASSERT_TRUE(WaitUntil([&] { return ServerGaveBob(false); }));
  if (reading.dataRightLists) {
    for (Member* m : All())
      ASSERT_TRUE(WaitUntil([&] { return !SeesBobsRight(*m); })) << m->name;
    ASSERT_TRUE(WaitUntil([&] { return bob.board.right.load() == 0; }));
  }
  ASSERT_NO_FATAL_FAILURE(SendRecord(bob, 1, 2));
  EXPECT_EQ(2, alice.board.received.load());
  EXPECT_EQ(3, carol.board.received.load());
  EXPECT_TRUE(sim.ProtocolErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Readings, ServerReadingsTest,
    ::testing::Values(RightsReading{ "Unsigned", 5, false, true, true },
                      RightsReading{ "UnsignedHighConference", 40000, false, true, true },
                      RightsReading{ "SignedHighConference", 40000, true, true, true },
                      RightsReading{ "NoDataRightLists", 5, false, false, true },
                      RightsReading{ "NoChairmanNotices", 5, false, true, false },
                      RightsReading{ "SignedWithoutListsOrChairman", 40000, true, false, false }),
    [](const ::testing::TestParamInfo<RightsReading>& info) { return std::string(info.param.name); });

}  // namespace
