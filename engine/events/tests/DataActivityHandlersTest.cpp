// The data-activity event handlers, driven through the receipt hook, the
// received queue and the dispatcher of an engine that has joined the
// simulator's conference: for each message body, the callbacks and module
// calls it causes, in order. Every delivery ends with a message that only
// writes its processing line (and tells the shared browser it may start,
// which the log leaves out); once that line is there, everything before it
// has been handled.
#include "ConferenceHandlersFixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

namespace {

using namespace conferencehandlers;

// The modules the fixture leaves out, each writing its calls to the log.
class LoggingWhiteboard : public QuietWhiteboard
{
public:
  explicit LoggingWhiteboard(EventLog& log) : m_log(log) {}
  void Refresh(uint32_t fileId) override { m_log.Add(Call("Whiteboard.Refresh", fileId)); }
  void SetReady(uint32_t value) override { m_log.Add(Call("Whiteboard.SetReady", value)); }
  void SetScrollPosition(uint32_t x, uint32_t y) override { m_log.Add(Call("Whiteboard.SetScrollPosition", x, y)); }
  void SetOperateRight(bool granted) override { m_log.Add(Call("Whiteboard.SetOperateRight", granted)); }

private:
  EventLog& m_log;
};

class LoggingWebShare : public QuietWebShare
{
public:
  explicit LoggingWebShare(EventLog& log) : m_log(log) {}
  void SetScrollPosition(int x, int y) override { m_log.Add(Call("WebShare.SetScrollPosition", x, y)); }
  void SetOperateRight(bool granted) override { m_log.Add(Call("WebShare.SetOperateRight", granted)); }

private:
  EventLog& m_log;
};

class LoggingFileShare : public QuietFileShare
{
public:
  explicit LoggingFileShare(EventLog& log) : m_log(log) {}
  void AllowFileTransfer(int value) override { m_log.Add(Call("FileShare.AllowFileTransfer", value)); }
  void OnFileInformation(FileTransferInfo info, const char* name) override
  {
    m_log.Add(Call("FileShare.OnFileInformation", info.transferId, info.name, info.size, info.kind,
                   info.iconIndex, info.senderId, name));
  }
  void OnSendProgress(int id, int bytes) override { m_log.Add(Call("FileShare.OnSendProgress", id, bytes)); }
  void OnReceiveProgress(int id, int bytes) override { m_log.Add(Call("FileShare.OnReceiveProgress", id, bytes)); }
  void OnTransferComplete(int id, bool ok) override { m_log.Add(Call("FileShare.OnTransferComplete", id, ok)); }
  void SetOperateRight(bool granted) override { m_log.Add(Call("FileShare.SetOperateRight", granted)); }

private:
  EventLog& m_log;
};

class LoggingPlayer : public QuietPlayer
{
public:
  explicit LoggingPlayer(EventLog& log) : m_log(log) {}
  void ReceiveAction(const void* body, int length) override
  {
    m_log.Add(Call("FFplay.ReceiveAction", std::string(static_cast<const char*>(body), static_cast<size_t>(length))));
  }
  void SetOperateRight(bool granted) override { m_log.Add(Call("FFplay.SetOperateRight", granted)); }

private:
  EventLog& m_log;
};

using Events = std::vector<std::string>;

// The id a server may put on its own messages instead of 0.
const uint32_t kServerOtherId = 4242;

// All six modules of this terminal, with four members listed. The modules
// outlive the engine (HandlerTest::TearDown).
class DataActivityHandlersTest : public HandlerTest
{
protected:
  void SetUp() override
  {
    HandlerTest::SetUp();
    if (HasFatalFailure())
      return;
    engine->SetWhiteboard(&whiteboard);
    engine->SetWebShare(&webShare);
    engine->SetFileShare(&fileShare);
    engine->SetPlayer(&player);
    engine->Members().UpdateMemberList({Listed(kOwn, "Alice", 1), Listed(kBob, "Bob", 1),
                                        Listed(kCarol, "Carol", 1), Listed(kDave, "Dave", 1)});
  }
  // What the sink and the modules were told while the messages were handled.
  Events CallsCausedBy(const std::vector<Message>& messages)
  {
    Deliver(messages);
    return log.Take();
  }

  LoggingWhiteboard whiteboard{ log };
  LoggingWebShare webShare{ log };
  LoggingFileShare fileShare{ log };
  LoggingPlayer player{ log };
};


TEST_F(DataActivityHandlersTest, TableOfBodiesAndTheCallsTheyCause)
{
  const std::string offer = Body({{"7", "a.txt", "2000", "1", "-3", N(kBob)}});
  struct Case
  {
    const char* what;
    bool chairmanSync;  // this terminal's view: Bob is the synchronising chairman
    Message message;
    Events expected;
  };
  const Case cases[] = {
    { "an offer to everyone", false, { 2000040, static_cast<uint32_t>(kBob), 0, offer },
      { "FileShare.OnFileInformation(7,a.txt,2000,1,-3,327684,Bob)" } },
    { "an offer to this terminal", false, { 2000040, static_cast<uint32_t>(kBob), static_cast<uint32_t>(kOwn), offer },
      { "FileShare.OnFileInformation(7,a.txt,2000,1,-3,327684,Bob)" } },
    { "an offer addressed to another member", false, { 2000040, static_cast<uint32_t>(kBob), static_cast<uint32_t>(kCarol), offer }, {} },
    { "an offer naming another sender than its envelope", false, { 2000040, static_cast<uint32_t>(kDave), 0, offer },
      { "FileShare.OnFileInformation(7,a.txt,2000,1,-3,327684,Bob)" } },
    { "an offer whose module left its sender unset", false,
      { 2000040, static_cast<uint32_t>(kBob), 0, Body({{"9", "c.txt", "5", "1", "0", "0"}}) },
      { "FileShare.OnFileInformation(9,c.txt,5,1,0,0,)" } },
    { "an offer of an unknown member", false,
      { 2000040, 77, 0, Body({{"8", "b.txt", "1", "1", "0", "77"}}) },
      { "FileShare.OnFileInformation(8,b.txt,1,1,0,77,)" } },
    { "an offer of five items", false, { 2000040, static_cast<uint32_t>(kBob), 0, Body({{"7", "a", "1", "1", "0"}}) }, {} },
    { "the server allows a transfer", false, { 2000042, 0, 0, Body({{"1", "7"}}) },
      { "Whiteboard.SetReady(1)", "FileShare.AllowFileTransfer(7)" } },
    { "a server that signs with another id allows a transfer", false,
      { 2000042, kServerOtherId, 0, Body({{"0", "8"}}) },
      { "Whiteboard.SetReady(0)", "FileShare.AllowFileTransfer(8)" } },
    { "the chairman's data tab", true, { 2000049, static_cast<uint32_t>(kBob), 0, Body({{"3"}}) },
      { "OnDataConferenceLayout(3)" } },
    // A newcomer is told neither that synchronisation is on nor who chairs.
    { "a data tab from another chairman than the one this terminal knows", true,
      { 2000049, static_cast<uint32_t>(kCarol), 0, Body({{"4"}}) }, { "OnDataConferenceLayout(4)" } },
    { "a data tab while this terminal thinks synchronisation is off", false,
      { 2000049, static_cast<uint32_t>(kBob), 0, Body({{"2"}}) }, { "OnDataConferenceLayout(2)" } },
    { "a whiteboard scroll", true, { 2000050, static_cast<uint32_t>(kBob), 0, Body({{"0", "25", "75"}}) },
      { "Whiteboard.SetScrollPosition(25,75)" } },
    { "a browser scroll", true, { 2000050, static_cast<uint32_t>(kBob), 0, Body({{"1", "300", "1200"}}) },
      { "WebShare.SetScrollPosition(300,1200)" } },
    { "a scroll of module 2", true, { 2000050, static_cast<uint32_t>(kBob), 0, Body({{"2", "1", "1"}}) }, {} },
    { "a scroll from another chairman than the one this terminal knows", true,
      { 2000050, static_cast<uint32_t>(kCarol), 0, Body({{"0", "1", "2"}}) }, { "Whiteboard.SetScrollPosition(1,2)" } },
    { "a scroll while this terminal thinks synchronisation is off", false,
      { 2000050, static_cast<uint32_t>(kBob), 0, Body({{"1", "10", "20"}}) }, { "WebShare.SetScrollPosition(10,20)" } },
    { "a scroll of two items", true, { 2000050, static_cast<uint32_t>(kBob), 0, Body({{"0", "1"}}) }, {} },
    { "a media-playback action", false, { 2000048, static_cast<uint32_t>(kBob), 0, "play" },
      { "FFplay.ReceiveAction(play)" } },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine->SetChairmanId(kBob);
    engine->SetSync(c.chairmanSync);
    EXPECT_EQ(CallsCausedBy({ c.message }), c.expected);
  }
}

TEST_F(DataActivityHandlersTest, DataRightListsMatchWholeIdsAndReachEveryModuleOfThisTerminal)
{
  const Events ownRight = { "Whiteboard.SetOperateRight(1)", "WebShare.SetOperateRight(1)",
                            "AppShare.SetOperateRight(1)", "FileShare.SetOperateRight(1)",
                            "Vote.SetOperateRight(1)", "FFplay.SetOperateRight(1)" };
  // "1001" names Dave only, not Carol (100); the own id comes later in
  // member-id order.
  const std::string list = "1001," + N(kOwn);
  // A server may sign its lists with another id than 0.
  Events got = CallsCausedBy({{2000054, kServerOtherId, 0, Body({{list}})}});
  // The own member's change and its modules: the callback first, then the modules.
  EXPECT_EQ(got, (Events{ "OnDataOperationRightChanged(1001,1)", "OnDataOperationRightChanged(327683,1)",
                          ownRight[0], ownRight[1], ownRight[2], ownRight[3], ownRight[4], ownRight[5] }));

  EXPECT_EQ(CallsCausedBy({{2000054, 0, 0, Body({{list}})}}), ownRight)
      << "the same list again: no change, the modules hear it all the same";

  const Events ownLost = { "Whiteboard.SetOperateRight(0)", "WebShare.SetOperateRight(0)",
                           "AppShare.SetOperateRight(0)", "FileShare.SetOperateRight(0)",
                           "Vote.SetOperateRight(0)", "FFplay.SetOperateRight(0)" };
  EXPECT_EQ(CallsCausedBy({{2000054, 0, 0, Body({{""}})}}),
            (Events{ "OnDataOperationRightChanged(1001,0)", "OnDataOperationRightChanged(327683,0)",
                     ownLost[0], ownLost[1], ownLost[2], ownLost[3], ownLost[4], ownLost[5] }));
}

TEST_F(DataActivityHandlersTest, NetworkStatusGroupsApplyUntilTheFirstShortOne)
{
  Deliver({{2000057, kServerOtherId, 0, Body({{N(kBob), "9", "9", "9", "2"}})}});
  MemberRecord before;
  ASSERT_TRUE(engine->Members().GetMember(kBob, &before));
  EXPECT_EQ(before.sendRate, 9) << "the figures of a server that signs with another id";
  EXPECT_EQ(before.quality, 2);
  Deliver({{2000057, 0, 0,
            Body({{N(kBob), "1000", "2000", "30", "1"}, {N(kCarol), "1", "2", "3"}, {N(kDave), "5", "6", "7", "2"}})}});
  MemberRecord bob, carol, dave;
  ASSERT_TRUE(engine->Members().GetMember(kBob, &bob));
  ASSERT_TRUE(engine->Members().GetMember(kCarol, &carol));
  ASSERT_TRUE(engine->Members().GetMember(kDave, &dave));
  EXPECT_EQ(bob.sendRate, 1000);
  EXPECT_EQ(bob.receiveRate, 2000);
  EXPECT_EQ(bob.delay, 30);
  EXPECT_EQ(bob.quality, 1);
  EXPECT_EQ(carol.sendRate, 0);
  EXPECT_EQ(dave.sendRate, 0) << "groups after the short one are not applied";
  EXPECT_EQ(trace.Count("HandleTerminalsNetworkStatusMessage() -> invalid parameters!"), 1u);
}

// An application relayed before the member list that brings its member is
// kept for the chairman's list of requests, but told only of members.
TEST_F(DataActivityHandlersTest, DataRightApplicationsReachOnlyTheChairmanOnceAndOnlyForMembers)
{
  engine->SetChairmanId(kBob);
  EXPECT_EQ(CallsCausedBy({{2000051, static_cast<uint32_t>(kCarol), 0, Body({{N(kCarol)}})}}), Events{});
  EXPECT_TRUE(engine->DataRightRequests().empty()) << "not the chairman: not remembered";

  engine->SetChairmanId(kOwn);
  EXPECT_EQ(CallsCausedBy({{2000051, static_cast<uint32_t>(kCarol), 0, Body({{N(kCarol)}})},
                     {2000051, static_cast<uint32_t>(kCarol), 0, Body({{N(kCarol)}})},
                     {2000051, 77, 0, Body({{"77"}})},
                     {2000051, static_cast<uint32_t>(kDave), 0, Body({{N(kBob)}})}}),
            (Events{ "OnApplyDataOperationRight(Carol,100)", "OnApplyDataOperationRight(Bob,327684)" }))
      << "an application is for the member it names, whoever signs it";
  EXPECT_EQ(engine->DataRightRequests(), std::list<int>({ kCarol, 77, kBob }));
}

// The confirmation of a file this terminal sent ends its wait whoever
// signs it: the server itself, or the receiving terminal whose message the
// server passed on unchanged. Transfer ids repeat across members (page
// images): a confirmation that names another member as the file's sender
// leaves ours waiting.
TEST_F(DataActivityHandlersTest, AConfirmationOfTheHeadFileCompletesItWhateverItsSender)
{
  struct Case
  {
    const char* what;
    uint32_t sender;
  };
  const Case cases[] = {
    { "the server's own, sender 0", 0 },
    { "the receiver's, relayed unchanged", static_cast<uint32_t>(kBob) },
    { "the server's own under another id", kServerOtherId },
  };
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("kivconfirm_" + std::to_string(PThread::GetCurrentThreadId()) + ".txt");
  std::ofstream(file).close();  // 0 bytes: announced, no packet follows
  CFileShareCallback& fileShareSide = *engine;
  uint32_t transferId = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++transferId;
    const uint64_t mark = sim.LastSeq();
    fileShareSide.SendFile(file.string().c_str(), static_cast<int>(transferId));
    // Sent: the terminal now waits for the word that it arrived.
    ASSERT_TRUE(sim.WaitForMessage(
        [&](const kivsim::ReceivedMessage& m) {
          return m.msgId() == 2000036 && m.Item(0, 0) == N(transferId);
        },
        std::chrono::seconds(10), mark));
    EXPECT_EQ(CallsCausedBy({{2000039, 0, 0, Body({{"99", N(kOwn)}})}}), Events{})
        << "a confirmation of a file not at the head";
    EXPECT_EQ(CallsCausedBy({{2000039, c.sender, 0, Body({{N(transferId), N(kBob)}})}}), Events{})
        << "the confirmation of another member's file of the same id";
    EXPECT_EQ(CallsCausedBy({{2000039, c.sender, 0, Body({{N(transferId), N(kOwn)}})}}),
              Events{ "FileShare.OnTransferComplete(" + N(transferId) + ",1)" });
  }
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

// A list that comes before the member list that brings its holders: each
// holder gets the right when the member list brings it, this terminal's
// modules with it; a member the list did not name gets nothing.
TEST_F(DataActivityHandlersTest, ADataRightListBeforeItsMembersAppliesWhenTheyArrive)
{
  engine->Members().UpdateMemberList({ Listed(kBob, "Bob", 1) });  // the own member not yet
  engine->Members().TakeJoinedMembers();
  engine->Members().TakeLeftMembers();
  EXPECT_EQ(CallsCausedBy({{2000054, 0, 0, Body({{N(kOwn) + "," + N(kFrank)}})}}), Events{})
      << "nobody it names is a member yet";

  const Events got = CallsCausedBy({{2000015, 0, 0,
      Body({{"1", "0"}, {N(kBob), "Bob", "0"}, {N(kOwn), "Alice", "0"}, {N(kFrank), "Frank", "0"},
            {N(kGina), "Gina", "0"}})}});
  EXPECT_EQ(got, (Events{ "OnMemberJoined(" + N(kOwn) + ",Alice,0)", "OnMemberJoined(" + N(kFrank) + ",Frank,0)",
                          "OnMemberJoined(" + N(kGina) + ",Gina,0)",
                          "OnDataOperationRightChanged(" + N(kOwn) + ",1)",
                          "Whiteboard.SetOperateRight(1)", "WebShare.SetOperateRight(1)",
                          "AppShare.SetOperateRight(1)", "FileShare.SetOperateRight(1)",
                          "Vote.SetOperateRight(1)", "FFplay.SetOperateRight(1)",
                          "OnDataOperationRightChanged(" + N(kFrank) + ",1)" }));
  EXPECT_TRUE(engine->Members().HasMemberDataRight(kOwn));
  EXPECT_TRUE(engine->Members().HasMemberDataRight(kFrank));
  EXPECT_FALSE(engine->Members().HasMemberDataRight(kGina));

  // Applied once: a holder who leaves and comes back waits for the next list.
  Deliver({{2000015, 0, 0, Body({{"1", "0"}, {N(kBob), "Bob", "0"}, {N(kOwn), "Alice", "0"}})}});
  log.Take();
  EXPECT_EQ(CallsCausedBy({{2000015, 0, 0,
                            Body({{"1", "0"}, {N(kBob), "Bob", "0"}, {N(kOwn), "Alice", "0"},
                                  {N(kFrank), "Frank", "0"}})}}),
            Events{ "OnMemberJoined(" + N(kFrank) + ",Frank,0)" });
  EXPECT_FALSE(engine->Members().HasMemberDataRight(kFrank));
}

// A list that comes before the member list brings this terminal's own
// entry applies to it when it comes: a list that does not name it takes the
// right from its modules. Ids written together with nothing between them
// name the members that come later as they name those already there.
TEST_F(DataActivityHandlersTest, ADataRightListBeforeTheOwnEntryAppliesWhenItComes)
{
  const Events ownRight = { "Whiteboard.SetOperateRight(1)", "WebShare.SetOperateRight(1)",
                            "AppShare.SetOperateRight(1)", "FileShare.SetOperateRight(1)",
                            "Vote.SetOperateRight(1)", "FFplay.SetOperateRight(1)" };
  const Events ownLost = { "Whiteboard.SetOperateRight(0)", "WebShare.SetOperateRight(0)",
                           "AppShare.SetOperateRight(0)", "FileShare.SetOperateRight(0)",
                           "Vote.SetOperateRight(0)", "FFplay.SetOperateRight(0)" };
  const std::string joinedOwn = "OnMemberJoined(" + N(kOwn) + ",Alice,0)";
  const std::string joinedFrank = "OnMemberJoined(" + N(kFrank) + ",Frank,0)";
  struct Case
  {
    const char* what;
    std::string list;
    Events onArrival;  // when the own member and Frank come
    bool frankHolds;
  };
  const Case cases[] = {
    { "a list that names Bob only", N(kBob),
      { joinedOwn, joinedFrank, ownLost[0], ownLost[1], ownLost[2], ownLost[3], ownLost[4], ownLost[5] },
      false },
    { "Bob and Frank written together", N(kBob) + N(kFrank),
      { joinedOwn, joinedFrank, ownLost[0], ownLost[1], ownLost[2], ownLost[3], ownLost[4], ownLost[5],
        "OnDataOperationRightChanged(" + N(kFrank) + ",1)" },
      true },
    { "this terminal, Bob and Frank written together", N(kOwn) + N(kBob) + N(kFrank),
      { joinedOwn, joinedFrank, "OnDataOperationRightChanged(" + N(kOwn) + ",1)",
        ownRight[0], ownRight[1], ownRight[2], ownRight[3], ownRight[4], ownRight[5],
        "OnDataOperationRightChanged(" + N(kFrank) + ",1)" },
      true },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine->Members().UpdateMemberList({ Listed(kBob, "Bob", 0) });  // this terminal not yet
    engine->Members().TakeJoinedMembers();
    engine->Members().TakeLeftMembers();
    engine->Members().SetMemberDataRight(kBob, false);
    EXPECT_EQ(CallsCausedBy({{2000054, 0, 0, Body({{c.list}})}}),
              Events{ "OnDataOperationRightChanged(" + N(kBob) + ",1)" });
    EXPECT_EQ(CallsCausedBy({{2000015, 0, 0,
                              Body({{N(kBob), "Bob", "0"}, {N(kOwn), "Alice", "0"}, {N(kFrank), "Frank", "0"}})}}),
              c.onArrival);
    EXPECT_EQ(engine->Members().HasMemberDataRight(kFrank), c.frankHolds);
  }
}

// A sink that leaves the conference when it hears that this terminal got
// the data-operation right, as a client may.
class LeavingSink : public RecordingSink
{
public:
  LeavingSink(EventLog& log, HandlerEngine& engine) : RecordingSink(log), m_log(log), m_engine(engine) {}
  void OnDataOperationRightChanged(int id, bool granted) override
  {
    RecordingSink::OnDataOperationRightChanged(id, granted);
    if (id == kOwn && granted) {
      m_engine.LeaveConference();
      m_log.Add("left");
    }
  }

private:
  EventLog& m_log;
  HandlerEngine& m_engine;
};

// Leaving is final for the message being handled: what it would still give
// (the own right to the modules, the next member's callback) is dropped,
// and a module made in the next conference keeps the right it starts with.
TEST_F(DataActivityHandlersTest, ALeaveDuringADataRightListEndsIt)
{
  LeavingSink leaving(log, *engine);
  engine->SetSinkOnly(&leaving);
  Inject(*engine, 2000054, 0, 0, Body({{N(kOwn) + "," + N(kBob)}}));
  ASSERT_TRUE(WaitUntil([&] { return !engine->IsInConference(); }));

  // The processor that handled the list finishes it before the next one
  // handles anything: once the next conference's marker is through, the
  // list is done.
  ASSERT_EQ(JoinSim(*engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  engine->SetSinkOnly(&sink);
  Deliver({});
  EXPECT_EQ(log.Take(), (Events{ "OnDataOperationRightChanged(" + N(kOwn) + ",1)", "left" }));
  EXPECT_EQ(engine->OwnOperateRight(), -1);
}

}  // namespace
