// The receipt hook, the message processor and the dispatcher: what is
// handled at once and what is queued, the processing lines, arrival order,
// holding messages back until a sink exists, the removal of this terminal,
// the module actions, callbacks outside the queue's lock, and the loss of
// the conference server.
#include "EngineTestSupport.h"

#include "AppShare.h"
#include "Vote.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace enginetest;
using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;

class MockAppShare : public CAppShare
{
public:
  MOCK_METHOD(KIVWindowHandle, GetWindowHandle, (), (override));
  MOCK_METHOD(void, SetLocalId, (int), (override));
  MOCK_METHOD(void, SetOperateRight, (bool), (override));
  MOCK_METHOD(void, ReceiveAction, (const void*, int), (override));
  MOCK_METHOD(void, OnSharedFrame, (const void*, int, int), (override));
  MOCK_METHOD(void, OnMemberLeft, (int), (override));
  MOCK_METHOD(int, GetViewedMemberId, (), (override));
  MOCK_METHOD(void, SetAuditControlRight, (bool), (override));
  MOCK_METHOD(void, SetPromptSound, (const char*), (override));
  MOCK_METHOD(void, SetShowExtraInfo, (bool), (override));
  MOCK_METHOD(void, SetCallback, (CAppShareCallback*), (override));
};

class MockVote : public CVote
{
public:
  MOCK_METHOD(KIVWindowHandle, GetWindowHandle, (), (override));
  MOCK_METHOD(void, SetLocalUser, (int, const char*), (override));
  MOCK_METHOD(void, ReceiveAction, (const void*, int), (override));
  MOCK_METHOD(void, AllowCreateVoting, (), (override));
  MOCK_METHOD(void, SetOperateRight, (bool), (override));
  MOCK_METHOD(void, SetChairman, (bool), (override));
  MOCK_METHOD(void, SetCallback, (CVoteCallback*), (override));
};

class MessageDispatchTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
  }

  // The processing lines without the server's member lists, whose moment
  // depends on when the server noticed the join.
  std::vector<std::string> ProcessingTextsWithoutMemberLists() const
  {
    std::vector<std::string> texts = trace.ProcessingTexts();
    texts.erase(std::remove(texts.begin(), texts.end(),
                            Processing("mcu -> e_msg_memberlist_update")),
                texts.end());
    return texts;
  }

  bool SendSignal(uint32_t msgId, const kivsim::ParamGroups& groups, uint32_t extraParam = 0)
  {
    return sim.SendToMember(SimSetup::kAliceMember, kivsim::kSignalChannel, msgId, groups,
                            SimSetup::kBobMember, extraParam);
  }

  bool SendKick(uint32_t removedMember)
  {
    return sim.SendRawToMember(SimSetup::kAliceMember, kivsim::kSignalChannel, 2000031, "",
                               SimSetup::kBobMember, removedMember);
  }

  // Joins as Alice and holds the message processor inside a callback (the
  // removal of this terminal) until ReleaseTheProcessor; returns once the
  // callback has begun.
  void JoinWithTheProcessorHeld()
  {
    ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
    std::promise<void> entered;
    std::shared_future<void> released = m_release.get_future().share();
    EXPECT_CALL(conference, OnKickedByChairman()).WillOnce(Invoke([&entered, released] {
      entered.set_value();
      released.wait();
    }));
    engine.SetMCUCallback(&conference);
    ASSERT_TRUE(SendKick(SimSetup::kAliceMember));
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  }

  void ReleaseTheProcessor()
  {
    if (!m_released.exchange(true))
      m_release.set_value();
  }

  void TearDown() override { ReleaseTheProcessor(); }

  TraceCapture trace;
  kivsim::Simulator sim;
  // Sinks and modules outlive every engine of a test: an engine calls them
  // until its processor has stopped.
  NiceMock<MockMCUCallback> conference;
  NiceMock<MockMGRCallback> manager;
  NiceMock<MockWhiteboard> whiteboard;
  NiceMock<MockWebShare> webShare;
  NiceMock<MockAppShare> appShare;
  NiceMock<MockVote> vote;
  std::atomic<int> m_aliceLost{0};
  std::promise<void> m_release;
  std::atomic<bool> m_released{false};
  TestEngine engine;  // destroyed before the simulator, the sinks and the modules
};

// ---------------------------------------------------------------------------
// The receipt hook

TEST_F(MessageDispatchTest, MediaAndFileMessagesAreHandledAtOnceTheRestIsQueued)
{
  for (uint32_t id : {2000011u, 2000036u, 2000037u, 2000038u, 2000048u})
    Inject(engine, id, SimSetup::kBobMember);
  EXPECT_EQ(engine.GetReceivedQueueLength(), 0u);

  std::vector<TraceCapture::Line> lines = trace.ProcessingLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, Processing("mcu -> e_msg_start_file_transfer"));
  EXPECT_EQ(lines[1].text, Processing("mcu -> e_msg_stop_file_transfer"));
  EXPECT_EQ(lines[0].thread, PThread::Current());  // on the handing thread itself

  Inject(engine, 2000034);
  Inject(engine, 1000002);
  Inject(engine, 2000002);
  Inject(engine, 2000034, 0, 0, std::string(20000, 'x'));  // a body in a pool block
  EXPECT_EQ(engine.GetReceivedQueueLength(), 4u);
  EXPECT_EQ(trace.ProcessingLines().size(), 2u);  // queueing writes nothing
}

// Only the connection manager's receive threads, which leave and logout
// can stop, wait for room in a full queue: any other caller's message is
// dropped at the bound, with a trace line.
TEST_F(MessageDispatchTest, AFullQueueDropsWhatAThreadThatCannotBeStoppedHands)
{
  for (size_t i = 0; i < CKIVProtocolImpl::kMaxReceivedQueue; ++i)
    Inject(engine, 2000034, SimSetup::kBobMember);
  EXPECT_EQ(engine.GetReceivedQueueLength(), CKIVProtocolImpl::kMaxReceivedQueue);
  EXPECT_EQ(trace.Count("Received message queue is full, message dropped! msgId:2000034"), 0u);
  Inject(engine, 2000034, SimSetup::kBobMember);
  Inject(engine, 1000002);
  EXPECT_EQ(engine.GetReceivedQueueLength(), CKIVProtocolImpl::kMaxReceivedQueue);
  EXPECT_EQ(trace.Count("Received message queue is full, message dropped! msgId:2000034"), 1u);
  EXPECT_EQ(trace.Count("Received message queue is full, message dropped! msgId:1000002"), 1u);
}

// Behind a callback that blocks (the layout callbacks wait for windows)
// the server's messages fill the received queue up to its bound; then the
// receive thread waits for room instead of dropping what comes: once the
// callback returns, every message is handled, in order.
TEST_F(MessageDispatchTest, BehindABlockedCallbackAFullQueueLosesNothing)
{
  std::vector<std::string> texts;  // the processor's thread only
  ON_CALL(conference, OnRollingText(_, _)).WillByDefault(Invoke([&](int, const PString& text) {
    texts.push_back(static_cast<const char*>(text));
  }));
  JoinWithTheProcessorHeld();

  const int kTexts = static_cast<int>(CKIVProtocolImpl::kMaxReceivedQueue) + 500;
  std::future<bool> sending = std::async(std::launch::async, [&] {
    for (int i = 0; i < kTexts; ++i)
      if (!SendSignal(2000024, {{std::to_string(i)}}))
        return false;
    return true;
  });
  EXPECT_TRUE(WaitUntil([&] {
    return engine.GetReceivedQueueLength() == CKIVProtocolImpl::kMaxReceivedQueue;
  }, milliseconds(30000)));

  ReleaseTheProcessor();
  EXPECT_TRUE(sending.get());
  EXPECT_TRUE(WaitUntil([&] {
    return trace.Count(Processing("mcu -> e_msg_rolling_text")) == static_cast<size_t>(kTexts);
  }, milliseconds(30000))) << trace.Count(Processing("mcu -> e_msg_rolling_text"));
  engine.LeaveConference();  // the processor has stopped: texts is ours
  ASSERT_EQ(texts.size(), static_cast<size_t>(kTexts));
  for (int i = 0; i < kTexts; ++i)
    ASSERT_EQ(texts[static_cast<size_t>(i)], std::to_string(i));
}

// Leaving while a receive thread waits for room behind a callback that
// waits for the leaving thread: the receive thread is woken and ends, and
// leave does not give up on it.
TEST_F(MessageDispatchTest, LeavingEndsAReceiveThreadThatWaitsForRoom)
{
  JoinWithTheProcessorHeld();

  std::atomic<bool> sending(true);
  std::future<void> sender = std::async(std::launch::async, [&] {
    for (int i = 0; sending && SendSignal(2000024, {{std::to_string(i)}}); ++i) {
    }
  });
  ASSERT_TRUE(WaitUntil([&] {
    return engine.GetReceivedQueueLength() == CKIVProtocolImpl::kMaxReceivedQueue;
  }, milliseconds(30000)));
  ASSERT_TRUE(trace.WaitFor(
      [](const TraceCapture::Line& line) {
        return line.text.rfind("Received message queue is full, waiting for the dispatcher", 0) == 0;
      },
      milliseconds(30000)));

  // The connection manager's part of the leave ends with the terminal out
  // of the conference; only then does the callback return.
  std::future<void> leaving = std::async(std::launch::async, [&] { engine.LeaveConference(); });
  EXPECT_TRUE(WaitUntil([&] { return !engine.GetConnectionMgr().IsConferenceConnected(); },
                        milliseconds(30000)));
  ReleaseTheProcessor();
  leaving.get();
  sending = false;
  sender.get();
  EXPECT_EQ(trace.Count("Thread CMCUMsgReceiveThread did not end within 5 seconds, it is deleted "
                        "once it has ended"), 0u);
  EXPECT_TRUE(engine.GetConnectionMgr().RetiredThreadsEnded());
}

// ---------------------------------------------------------------------------
// The dispatch table

TEST_F(MessageDispatchTest, EveryIdIsDispatchedWithItsProcessingLine)
{
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  // The receive threads wait for the sink, so the queue holds only these.
  for (uint32_t id = 1000000; id <= 1000010; ++id)
    Inject(engine, id, 0, 0);
  for (uint32_t id = 2000000; id <= 2000058; ++id)
    Inject(engine, id, SimSetup::kBobMember, SimSetup::kBobMember);

  const std::vector<std::string> expected = {
    // handled at once by the receipt hook, while being handed over
    Processing("mcu -> e_msg_start_file_transfer"),
    Processing("mcu -> e_msg_stop_file_transfer"),
    // dispatched once the sink is set, in arrival order
    Processing("mcu -> e_msg_conferencelist_update"),
    Processing("mcu -> e_msg_conference_members_count_update"),
    Processing("mgr -> e_msg_mgr_logined_list"),
    Processing("mgr -> e_msg_join_conference"),
    Processing("mcu -> e_msg_cluster_server_list"),
    Processing("mcu -> e_msg_apply_speaking"),
    Processing("mcu -> e_msg_apply_chairman_response"),
    Processing("mcu -> e_msg_chairman_sync_action"),
    Processing("mcu -> e_msg_memberlist_update"),
    Processing("mcu -> e_msg_meeting_over"),
    Processing("mcu -> e_msg_request_video_upload"),
    Processing("mcu -> e_msg_stop_video_upload"),
    Processing("mcu -> e_msg_set_chairman"),
    Processing("mcu -> e_msg_speaking_member_list"),
    Processing("mcu -> e_msg_start_chairman_sync"),
    Processing("mcu -> e_msg_stop_chairman_sync"),
    Processing("mcu -> e_msg_banner_text"),
    Processing("mcu -> e_msg_rolling_text"),
    Processing("mcu -> e_msg_start_chairman_speech_mode"),
    Processing("mcu -> e_msg_stop_chairman_speech_mode"),
    Processing("mcu -> e_msg_ptz_control_command"),
    Processing("mcu -> e_msg_reconfig_encoder"),
    Processing("mcu -> e_msg_notify_encoder_parameters"),
    Processing("mcu -> e_msg_notify_conference_coming_to_end"),
    Processing("mcu -> e_msg_kicked_by_chairman"),
    Processing("mcu -> e_msg_lock_unlock_status"),
    Processing("mcu -> e_msg_chat_message"),
    Processing("mcu -> e_msg_whiteboard_action"),
    Processing("mcu -> e_msg_complete_file_transfer"),
    Processing("mcu -> e_msg_file_information"),
    Processing("mcu -> e_msg_allow_file_transfer"),
    Processing("mcu -> e_msg_collaborative_viewing_action"),
    Processing("mcu -> e_msg_app_sharing_action"),
    Processing("mcu -> e_msg_vote_action"),
    Processing("mcu -> e_msg_allow_create_collaborative_viewing"),
    Processing("mcu -> e_msg_allow_create_voting"),
    Processing("mcu -> e_msg_set_data_conference_layout"),
    Processing("mcu -> e_msg_set_scroll_pos"),
    Processing("mcu -> e_msg_apply_data_operation_right"),
    Processing("mcu -> e_msg_data_operation_member_list"),
    Processing("mcu -> e_msg_terminals_network_status"),
  };
  EXPECT_EQ(trace.ProcessingTexts(), std::vector<std::string>(expected.begin(),
                                                              expected.begin() + 2));

  EXPECT_CALL(conference, OnKickedByChairman()).Times(0);  // another member was removed
  engine.SetMCUCallback(&conference);
  ASSERT_TRUE(WaitUntil([&] { return trace.ProcessingLines().size() >= expected.size(); }));
  ASSERT_TRUE(WaitUntil([&] { return engine.GetReceivedQueueLength() == 0; }));

  std::vector<TraceCapture::Line> lines = trace.ProcessingLines();
  std::vector<std::string> texts;
  for (size_t i = 0; i < expected.size(); ++i)
    texts.push_back(lines[i].text);
  EXPECT_EQ(texts, expected);
  for (size_t i = 2; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i].thread, engine.GetMessageProcessor()) << lines[i].text;
    EXPECT_EQ(lines[i].threadName, "CMCUMsgReceiveThread");
  }
}

// ---------------------------------------------------------------------------
// Sinks and arrival order

TEST_F(MessageDispatchTest, ManagerMessagesWaitForASinkThenRunInArrivalOrder)
{
  ASSERT_EQ(engine.LoginToManager("alice", "secret", sim.ManagerAddress().c_str()), 0);
  // The manager's first four messages: list, counts, media servers, users.
  ASSERT_TRUE(WaitUntil([&] { return engine.GetReceivedQueueLength() >= 4; }));

  const std::vector<std::pair<uint32_t, kivsim::ParamGroups>> sent = {
    {1000009, {{"come in", "5", ""}}},
    {1000003, {{"5", "2"}}},
    {1000007, {{"4", "Bob"}}},
    {1000010, {}},
    {1000002, {}},
  };
  for (const auto& message : sent)
    ASSERT_EQ(sim.SendToUser(SimSetup::kAliceId, message.first, message.second), 1);
  ASSERT_TRUE(WaitUntil([&] { return engine.GetReceivedQueueLength() >= 4 + sent.size(); }));
  ASSERT_TRUE(WaitForDispatcherRounds(engine));
  EXPECT_TRUE(trace.ProcessingLines().empty()) << "dispatched without a sink";
  EXPECT_EQ(engine.GetReceivedQueueLength(), 4 + sent.size());

  engine.SetMGRCallback(&manager);
  ASSERT_TRUE(WaitUntil([&] { return trace.ProcessingLines().size() >= 4 + sent.size(); }));

  std::vector<TraceCapture::Line> lines = trace.ProcessingLines();
  std::vector<std::string> first;
  for (size_t i = 0; i < 4; ++i)
    first.push_back(lines[i].text);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<std::string>{
                       Processing("mcu -> e_msg_cluster_server_list"),
                       Processing("mcu -> e_msg_conference_members_count_update"),
                       Processing("mcu -> e_msg_conferencelist_update"),
                       Processing("mgr -> e_msg_mgr_logined_list")}));
  std::vector<std::string> rest;
  for (size_t i = 4; i < 4 + sent.size(); ++i)
    rest.push_back(lines[i].text);
  EXPECT_EQ(rest, (std::vector<std::string>{
                      Processing("mgr -> e_msg_join_conference"),
                      Processing("mcu -> e_msg_conference_members_count_update"),
                      Processing("mgr -> e_msg_mgr_logined_list"),
                      Processing("mcu -> e_msg_cluster_server_list"),
                      Processing("mcu -> e_msg_conferencelist_update")}));
  for (const TraceCapture::Line& line : lines)
    EXPECT_EQ(line.thread, engine.GetMessageProcessor()) << line.text;
}

TEST_F(MessageDispatchTest, ConferenceMessagesWaitForSetMCUCallbackThenRunInArrivalOrder)
{
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  ASSERT_TRUE(SendSignal(2000024, {{"banner"}}));
  ASSERT_TRUE(SendSignal(2000034, {{"hello", "92", "0", "0", "200", "0", "0", "134", "2", "SimSun"}}));
  ASSERT_TRUE(SendKick(SimSetup::kBobMember));
  ASSERT_TRUE(SendSignal(2000033, {{"1"}}));
  ASSERT_TRUE(SendSignal(2000030, {{"5"}}));
  ASSERT_TRUE(SendKick(SimSetup::kAliceMember));
  ASSERT_TRUE(SendSignal(2000020, {{"327684"}}));

  // Nothing is read from the conference server before the client's sink:
  // the receive threads wait.
  EXPECT_EQ(engine.GetConnectionMgr().GetSuspendedReceiveThreadCount(),
            static_cast<size_t>(KIVChannelCount));
  ASSERT_TRUE(WaitForDispatcherRounds(engine));
  EXPECT_EQ(engine.GetReceivedQueueLength(), 0u);
  EXPECT_TRUE(trace.ProcessingLines().empty());

  std::atomic<const PThread*> kickThread(nullptr);
  EXPECT_CALL(conference, OnKickedByChairman()).WillOnce(Invoke([&] {
    kickThread = PThread::Current();
  }));
  engine.SetMCUCallback(&conference);

  const std::vector<std::string> expected = {
    Processing("mcu -> e_msg_rolling_text"),
    Processing("mcu -> e_msg_chat_message"),
    Processing("mcu -> e_msg_kicked_by_chairman"),
    Processing("mcu -> e_msg_lock_unlock_status"),
    Processing("mcu -> e_msg_notify_conference_coming_to_end"),
    Processing("mcu -> e_msg_kicked_by_chairman"),
    Processing("mcu -> e_msg_speaking_member_list"),
  };
  ASSERT_TRUE(WaitUntil([&] {
    return ProcessingTextsWithoutMemberLists().size() >= expected.size();
  }));
  EXPECT_EQ(ProcessingTextsWithoutMemberLists(), expected);
  ASSERT_TRUE(WaitUntil([&] { return kickThread.load() != nullptr; }));
  EXPECT_EQ(kickThread.load(), engine.GetMessageProcessor());
}

// ---------------------------------------------------------------------------
// Removal by the chairman

TEST_F(MessageDispatchTest, ARemovalOutsideAConferenceIsDropped)
{
  ASSERT_EQ(engine.LoginToManager("alice", "secret", sim.ManagerAddress().c_str()), 0);
  EXPECT_CALL(conference, OnKickedByChairman()).Times(0);
  engine.SetMCUCallback(&conference);
  // Not in a conference the own member id reads 0, as this removal's target.
  Inject(engine, 2000031, SimSetup::kBobMember, 0);
  EXPECT_TRUE(WaitUntil([&] {
    return trace.Count(Processing("mcu -> e_msg_kicked_by_chairman")) == 1;
  }));
}

// ---------------------------------------------------------------------------
// The data-activity modules' records

TEST_F(MessageDispatchTest, ModuleActionsReachTheirModulesWithTheRawBody)
{
  engine.SetWhiteboard(&whiteboard);
  engine.SetWebShare(&webShare);
  engine.SetAppShare(&appShare);
  engine.SetVote(&vote);

  // A page switch (operation 2, kind 8) of the chairman's, with bytes in
  // every field that the relay must pass on untouched.
  std::string board(72, '\0');
  board[4] = 2;
  board[8] = 8;
  for (size_t i = 12; i < board.size(); ++i)
    board[i] = static_cast<char>(0x80 + i);
  // An activation (command 2), which the chairman may send without the data right.
  const std::string browse("\x02\0\0\0browse\0action", 17);
  const std::string desktop(300, '\x7f');
  const std::string ballot("\x00\x00", 2);
  std::string got[4];
  EXPECT_CALL(whiteboard, ReceiveAction(_, 72u)).WillOnce(Invoke([&](const void* data, uint32_t length) {
    got[0].assign(static_cast<const char*>(data), length);
    return true;
  }));
  EXPECT_CALL(webShare, ReceiveAction(_, 17)).WillOnce(Invoke([&](const void* data, int length) {
    got[1].assign(static_cast<const char*>(data), static_cast<size_t>(length));
  }));
  EXPECT_CALL(appShare, ReceiveAction(_, 300)).WillOnce(Invoke([&](const void* data, int length) {
    got[2].assign(static_cast<const char*>(data), static_cast<size_t>(length));
  }));
  EXPECT_CALL(vote, ReceiveAction(_, 2)).WillOnce(Invoke([&](const void* data, int length) {
    got[3].assign(static_cast<const char*>(data), static_cast<size_t>(length));
  }));
  EXPECT_CALL(webShare, SetReady()).Times(1);
  std::atomic<bool> votingAllowed{false};
  EXPECT_CALL(vote, AllowCreateVoting()).WillOnce(Invoke([&] { votingAllowed = true; }));

  auto injectActions = [&] {
    Inject(engine, 2000035, SimSetup::kBobMember, 7, board);
    Inject(engine, 2000043, SimSetup::kBobMember, 0, browse);
    Inject(engine, 2000044, SimSetup::kBobMember, 0, desktop);
    Inject(engine, 2000045, SimSetup::kBobMember, 0, ballot);
    Inject(engine, 2000046);
    Inject(engine, 2000047);
  };
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  engine.SetChairmanId(static_cast<int>(SimSetup::kBobMember));
  injectActions();
  engine.SetMCUCallback(&conference);
  // Messages are processed in order: the last one reaching its module means
  // all have (counting trace lines would also count what the join brought,
  // and a line is written before its module is called).
  ASSERT_TRUE(WaitUntil([&] { return votingAllowed.load(); }));
  EXPECT_EQ(got[0], board);
  EXPECT_EQ(got[1], browse);
  EXPECT_EQ(got[2], desktop);
  EXPECT_EQ(got[3], ballot);

  // Without the modules the same records are dropped after their lines.
  engine.SetWhiteboard(nullptr);
  engine.SetWebShare(nullptr);
  engine.SetAppShare(nullptr);
  engine.SetVote(nullptr);
  injectActions();
  EXPECT_TRUE(WaitUntil([&] {
    return trace.Count(Processing("mcu -> e_msg_allow_create_voting")) == 2;
  }));
}

// ---------------------------------------------------------------------------
// Callbacks run outside the queue's lock

TEST_F(MessageDispatchTest, ASlowCallbackDoesNotHoldUpTheReceiveThreads)
{
  JoinWithTheProcessorHeld();

  // While the callback waits, a receive thread and a caller both get their
  // messages into the queue.
  std::future<void> handing = std::async(std::launch::async, [&] {
    for (int i = 0; i < 3; ++i)
      Inject(engine, 2000024, SimSetup::kBobMember);
  });
  EXPECT_EQ(handing.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  ASSERT_TRUE(SendSignal(2000024, {{"from the server"}}));
  EXPECT_TRUE(WaitUntil([&] { return engine.GetReceivedQueueLength() >= 4; }));
  EXPECT_EQ(trace.Count(Processing("mcu -> e_msg_rolling_text")), 0u);

  ReleaseTheProcessor();
  EXPECT_TRUE(WaitUntil([&] {
    return trace.Count(Processing("mcu -> e_msg_rolling_text")) == 4;
  }));
  handing.wait();
}

TEST_F(MessageDispatchTest, ALeaveStartedFromACallbackCompletes)
{
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  std::promise<void> left;
  EXPECT_CALL(conference, OnKickedByChairman()).WillOnce(Invoke([&] {
    engine.LeaveConference();
    left.set_value();
  }));
  engine.SetMCUCallback(&conference);
  const uint64_t before = sim.LastSeq();
  ASSERT_TRUE(SendKick(SimSetup::kAliceMember));

  ASSERT_EQ(left.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_FALSE(engine.IsInConference());
  EXPECT_EQ(engine.GetMessageProcessor(), nullptr);
  EXPECT_EQ(engine.Members().GetMemberCount(), 0);
  auto leave = sim.WaitForMessage(kivsim::e_msg_leave_conference, milliseconds(5000), before);
  ASSERT_TRUE(leave.has_value());
  EXPECT_EQ(leave->senderId(), SimSetup::kAliceMember);

  // The terminal can join again at once, with a new processor.
  ASSERT_EQ(JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  EXPECT_NE(engine.GetMessageProcessor(), nullptr);
  engine.LeaveConference();
}

// ---------------------------------------------------------------------------
// A lost conference server

TEST_F(MessageDispatchTest, ALostServerIsReportedOnceAndLeftWhicheverWayTheConferenceWasJoined)
{
  // Alice joins as the client does; Bob, logged in, joins from the manager's list.
  TestEngine& alice = engine;
  std::atomic<int> bobLost(0);
  NiceMock<MockMCUCallback> bobSink;  // outlives Bob's engine
  ON_CALL(conference, OnMCUDisconnected()).WillByDefault(Invoke([this] { ++m_aliceLost; }));
  ON_CALL(bobSink, OnMCUDisconnected()).WillByDefault(Invoke([&] { ++bobLost; }));
  auto bob = std::make_unique<TestEngine>();
  ASSERT_EQ(JoinSim(alice, sim, SimSetup::kAliceMember, "Alice"), 0);
  ASSERT_EQ(bob->LoginToManager("bob", "hidden", sim.ManagerAddress().c_str()), 0);
  bob->Conferences().ReplaceAll({SimConference(sim)});
  ASSERT_EQ(bob->JoinConferenceById(5, ""), 0);
  ASSERT_EQ(bob->GetSessionState(), 0);
  alice.SetMCUCallback(&conference);
  bob->SetMCUCallback(&bobSink);

  // The signal channels break and every reopening is refused.
  kivsim::OpeningScript refuse;
  refuse.fault = kivsim::Fault::Refuse;
  refuse.count = -1;
  refuse.code = 2;
  sim.ScriptChannelOpenings(kivsim::kSignalChannel, refuse);
  ASSERT_EQ(sim.CloseChannel(SimSetup::kAliceMember, kivsim::kSignalChannel), 1);
  ASSERT_EQ(sim.CloseChannel(SimSetup::kBobMember, kivsim::kSignalChannel), 1);

  ASSERT_TRUE(WaitUntil([&] { return m_aliceLost == 1 && bobLost == 1; }, milliseconds(40000)));
  // Once each: the dispatchers go on and report nothing more.
  ASSERT_TRUE(WaitForDispatcherRounds(alice));
  ASSERT_TRUE(WaitForDispatcherRounds(*bob));
  EXPECT_EQ(m_aliceLost, 1);
  EXPECT_EQ(bobLost, 1);
  EXPECT_EQ(trace.Count(kLostServerLine), 2u);

  for (TestEngine* terminal : {&alice, bob.get()}) {
    EXPECT_EQ(terminal->GetSessionState(), 3);
    EXPECT_FALSE(terminal->IsInConference());
    EXPECT_EQ(terminal->GetMemberCount(), 0);
    EXPECT_EQ(terminal->Members().GetMemberCount(), 0);
  }
  EXPECT_EQ(alice.GetMessageProcessor(), nullptr);  // nothing else to dispatch for Alice
  ASSERT_NE(bob->GetMessageProcessor(), nullptr);   // Bob is still logged in

  // Bob's manager messages are still dispatched.
  const int lostAt = trace.IndexOf(kLostServerLine);
  sim.SetOnlineCount(SimSetup::kConferenceId, 3);
  EXPECT_TRUE(WaitUntil([&] {
    std::vector<TraceCapture::Line> lines = trace.Lines();
    for (size_t i = static_cast<size_t>(lostAt) + 1; i < lines.size(); ++i)
      if (lines[i].text == Processing("mcu -> e_msg_conference_members_count_update"))
        return true;
    return false;
  }));

  // The client's own leave afterwards has nothing left to do.
  alice.LeaveConference();
  EXPECT_EQ(m_aliceLost, 1);
  bob.reset();
}

}  // namespace
