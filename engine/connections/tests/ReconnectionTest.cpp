// The connection manager's waiting times against the simulator, run on
// short timings handed to its constructor so that a read time-out of
// seconds, the pauses before reconnecting and the heartbeat's schedule are
// seen in a fraction of the time: a silent channel reopened, the reconnect
// count starting again after a success, a logout during the manager's
// reconnect pause, an audio channel that cannot be opened, and the
// heartbeat timed by the monotonic clock it is given, a failed write
// written first once the channel is back, a thread given up by leave, and
// a manager that never answers the login.
#include "ConnectionMgr.h"
#include "ConferenceJoinSupport.h"
#include "ConnectionTestSupport.h"

#include <KivSim.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <vector>
#include <memory>
#include <string>

namespace {

using conntest::Clock;
using conntest::MessageRecorder;
using conntest::MillisecondsSince;
using conntest::TraceCapture;
using conntest::WaitUntil;
using std::chrono::milliseconds;

using conntest::kMemberId;
using conntest::kUserId;

// The read limit is eight keep-alive intervals of the simulator: a live
// link never runs into it, a silent one does within seconds.
const milliseconds kKeepAlive(250);

kivsim::SimConfig Config()
{
  kivsim::SimConfig config = conntest::OneConferenceConfig();
  config.keepAliveMs = static_cast<std::uint32_t>(kKeepAlive.count());
  return config;
}

ConnectionTimings ShortTimings()
{
  ConnectionTimings timings;
  timings.ioLimit = PTimeInterval(2000);
  timings.managerReconnectDelay = PTimeInterval(300);
  timings.channelReconnectDelay = PTimeInterval(200);
  return timings;
}

// A monotonic clock that moves only when the test moves it, and counts how
// often it was read (each idle pass of a send loop reads it once; an idle
// loop passes when its heartbeat falls due, and at least every 200 ms).
class SteppedClock
{
public:
  ConnectionTimings::Clock Get()
  {
    return [this] {
      ++m_reads;
      return m_now.load();
    };
  }
  void Advance(uint64_t ms) { m_now += ms; }
  // Waits until the clock was read `count` more times.
  bool WaitForReads(uint64_t count)
  {
    const uint64_t from = m_reads;
    return WaitUntil([&] { return m_reads >= from + count; }, milliseconds(20000));
  }
  // Waits until the clock was read `count` times in all.
  bool WaitForTotalReads(uint64_t count)
  {
    return WaitUntil([&] { return m_reads >= count; }, milliseconds(20000));
  }

private:
  std::atomic<uint64_t> m_now{ 1000000 };
  std::atomic<uint64_t> m_reads{ 0 };
};

class ReconnectionTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(sim.Start(Config(), &error)) << error;
  }
  void TearDown() override
  {
    if (mgr) {
      mgr->LeaveConference();
      mgr->LogoutFromManager();
      EXPECT_EQ(0u, mgr->GetThreadCount());
    }
    const auto errors = sim.ProtocolErrors();
    EXPECT_TRUE(errors.empty()) << errors.front();
  }

  CConnectionMgr& Make(const ConnectionTimings& timings = ShortTimings())
  {
    mgr.reset(new CConnectionMgr(timings));
    mgr->SetMessageSink(&received);
    return *mgr;
  }

  int Join(int audioPort = -1)
  {
    return mgr->JoinConference(sim.ListenAddress().c_str(), sim.SignalPort(), sim.VideoPort(),
                               sim.VideoPort(), audioPort < 0 ? sim.AudioPort() : audioPort,
                               kMemberId, "Alice", false, "", 0);
  }

  void JoinAndResume()
  {
    ASSERT_EQ(0, Join());
    conntest::ResumeAndWaitForChannels(*mgr, sim, milliseconds(10000));
  }

  bool WaitForOpened(int channel, uint64_t afterSeq, milliseconds timeout = milliseconds(10000))
  {
    return conntest::WaitForChannelOpened(sim, channel, afterSeq, timeout);
  }

  // connection:number of every chat line the server logged, for messages.
  std::string ChatsSeen() const
  {
    std::string out;
    for (const kivsim::ReceivedMessage& chat : sim.Messages(kivsim::e_msg_chat_message)) {
      const std::string text = chat.Item(0, 0);
      out += " " + std::to_string(chat.connectionId) + ":" + text.substr(0, text.find('#'));
    }
    return out;
  }

  size_t SignalLinesWithCount(unsigned count) const
  {
    size_t found = 0;
    for (const TraceCapture::Line& line : trace.Lines())
      if (line.text.rfind("Signal channel read error, error dicription: ", 0) == 0 &&
          line.text.find(" ,Total reconnect times = " + std::to_string(count) + ",") !=
              std::string::npos)
        ++found;
    return found;
  }

  TraceCapture trace;
  kivsim::Simulator sim;
  MessageRecorder received;  // outlives the manager's threads
  // A test's clock: its send threads read it until TearDown stops them, so
  // it lives as long as the fixture, not the test's body.
  SteppedClock clock;
  std::unique_ptr<CConnectionMgr> mgr;
};

// A server that sends nothing (not even its keep-alives) runs the signal
// channel's read into the read limit, which counts as a broken channel: it
// is opened again and reported as reopened.
TEST_F(ReconnectionTest, ASilentSignalChannelTimesOutAndIsReopened)
{
  Make();
  JoinAndResume();
  EXPECT_FALSE(mgr->TakeSignalReopened());
  const uint64_t seq = sim.LastSeq();
  sim.SetKeepAlive(milliseconds(0));
  const Clock::time_point silent = Clock::now();

  ASSERT_TRUE(WaitForOpened(kivsim::kSignalChannel, seq, milliseconds(20000)));
  // Not before the read limit (less the last keep-alive's age) and the pause.
  EXPECT_GE(MillisecondsSince(silent), 2000 - kKeepAlive.count());
  EXPECT_EQ(1u, SignalLinesWithCount(1));
  EXPECT_TRUE(WaitUntil([&] { return mgr->TakeSignalReopened(); }, milliseconds(10000)));
  EXPECT_TRUE(mgr->IsConferenceServerReachable());
  sim.SetKeepAlive(kKeepAlive);
}

// Two refusals and a success, twice: the count starts again after each
// success, so the server is never given up (three failures in a row would).
TEST_F(ReconnectionTest, TheReconnectCountStartsAgainAfterASuccess)
{
  Make();
  JoinAndResume();
  for (int round = 1; round <= 2; ++round) {
    kivsim::OpeningScript refuse;
    refuse.fault = kivsim::Fault::Refuse;
    refuse.count = 2;
    refuse.code = 2;
    sim.ScriptChannelOpenings(kivsim::kSignalChannel, refuse);
    const uint64_t seq = sim.LastSeq();
    ASSERT_EQ(1, sim.CloseChannel(kMemberId, kivsim::kSignalChannel));
    ASSERT_TRUE(WaitForOpened(kivsim::kSignalChannel, seq)) << round;
    for (unsigned count = 1; count <= 3; ++count)
      EXPECT_EQ(static_cast<size_t>(round), SignalLinesWithCount(count)) << round << " " << count;
  }
  EXPECT_EQ(0u, SignalLinesWithCount(4));
  EXPECT_TRUE(mgr->IsConferenceServerReachable());
  EXPECT_FALSE(trace.Has("Reconnect to MCU timeout, connection index = 0"));
}

// Logout while the manager's receive thread waits to dial again: the pause
// ends at once, the thread ends, and nothing dials the manager afterwards.
TEST_F(ReconnectionTest, ALogoutDuringTheReconnectPauseEndsItAtOnce)
{
  ConnectionTimings timings = ShortTimings();
  timings.managerReconnectDelay = PTimeInterval(0, 60);
  timings.threadStopWait = PTimeInterval(20000);
  Make(timings);
  ASSERT_EQ(0, mgr->LoginToManager("alice", "secret", sim.ManagerAddress().c_str()));
  ASSERT_TRUE(sim.WaitForEvent(kivsim::EventKind::LoggedIn, kivsim::Side::Manager, milliseconds(5000)));
  ASSERT_EQ(1, sim.CloseManagerConnections(kUserId));
  ASSERT_TRUE(trace.WaitForText("Try to reconnect to MGR after 60 seconds ...", milliseconds(10000)));

  const Clock::time_point start = Clock::now();
  mgr->LogoutFromManager();
  // The goodbye's second, and no wait for a pausing thread: that would hold
  // the logout up for the whole stop wait of 20 seconds.
  EXPECT_LT(MillisecondsSince(start), 8000);
  EXPECT_EQ(0u, mgr->GetThreadCount());
  EXPECT_TRUE(mgr->RetiredThreadsEnded());

  // The next login is the only other one the manager ever sees.
  ASSERT_EQ(0, mgr->LoginToManager("alice", "secret", sim.ManagerAddress().c_str()));
  ASSERT_TRUE(sim.WaitForCount(kivsim::e_msg_login_request, 2, milliseconds(5000)));
  mgr->LogoutFromManager();
  EXPECT_EQ(2u, sim.CountMessages(kivsim::e_msg_login_request));
}

// The audio channel is opened third; when it cannot be, the join fails with
// 11, the channels opened before it are closed again and nothing runs.
TEST_F(ReconnectionTest, AnAudioChannelThatCannotBeOpenedFailsTheJoinWithEleven)
{
  Make();
  const uint64_t seq = sim.LastSeq();
  EXPECT_EQ(11, Join(0));
  EXPECT_FALSE(mgr->IsConferenceConnected());
  EXPECT_EQ(0u, mgr->GetThreadCount());
  const std::string address = sim.ListenAddress() + ":0";
  EXPECT_TRUE(trace.Has("Could not connect to mcu,[Audio Connection] [ " + address + " ]"));
  for (int channel : { kivsim::kSignalChannel, kivsim::kVideoChannel }) {
    EXPECT_TRUE(sim.WaitForEvent(
        [channel](const kivsim::ConnectionEvent& e) {
          return e.kind == kivsim::EventKind::Closed && e.side == kivsim::Side::Conference &&
                 e.channel == channel;
        },
        milliseconds(5000), seq))
        << channel;
  }
  // The data channel, opened after audio, was never dialled.
  EXPECT_FALSE(WaitForOpened(kivsim::kDataChannel, seq, milliseconds(0)));

  // The next join goes through.
  JoinAndResume();
  EXPECT_TRUE(mgr->IsConferenceConnected());
}

// The heartbeat goes out once more than one whole second has passed on the
// monotonic clock it is given, and never while that clock stands still,
// however long the link idles.
TEST_F(ReconnectionTest, TheHeartbeatFollowsTheMonotonicClock)
{
  ConnectionTimings timings = ShortTimings();
  timings.clock = clock.Get();
  Make(timings);
  ASSERT_EQ(0, mgr->LoginToManager("alice", "secret", sim.ManagerAddress().c_str()));

  // Idle passes with the clock standing still, then just under two seconds.
  ASSERT_TRUE(clock.WaitForReads(3));
  clock.Advance(1999);
  ASSERT_TRUE(clock.WaitForReads(3));
  // A message written after all those passes arrives with no heartbeat
  // before it.
  const kivsim::Group invitation{ "3", "4", "5", "hello" };
  const std::string body = kivsim::BuildBody({ invitation });
  ASSERT_TRUE(mgr->QueueMGRMessage(1000008, 0, static_cast<uint16_t>(body.size()), body.data()));
  const auto marker = sim.WaitForMessage(1000008, milliseconds(10000));
  ASSERT_TRUE(marker);
  EXPECT_EQ(0u, sim.CountMessages(kivsim::e_msg_heartbeat));

  // The marker's write restarted the count. The send thread reads the clock
  // for that once the write has returned, which can be after the server has
  // the message: the clock moves on only after the thread's next reads.
  ASSERT_TRUE(clock.WaitForReads(3));
  // Two more seconds bring one heartbeat, and standing still again brings
  // no second.
  clock.Advance(1999);
  ASSERT_TRUE(clock.WaitForReads(3));
  clock.Advance(1);
  const auto beat = sim.WaitForMessage(kivsim::e_msg_heartbeat, milliseconds(10000));
  ASSERT_TRUE(beat);
  EXPECT_EQ(kUserId, beat->senderId());
  ASSERT_TRUE(clock.WaitForReads(3));
  ASSERT_TRUE(mgr->QueueMGRMessage(1000008, 0, static_cast<uint16_t>(body.size()), body.data()));
  ASSERT_TRUE(sim.WaitForCount(1000008, 2, milliseconds(10000)));
  EXPECT_EQ(1u, sim.CountMessages(kivsim::e_msg_heartbeat));
}

// A chat line numbered `number`, long enough that a few hundred fill the
// socket buffers of a stalled channel.
std::string NumberedChat(int number)
{
  const std::string text = std::to_string(number) + "#" + std::string(30000, 'x');
  return kivsim::BuildBody({ { text, "92", "0", "0", "180", "0", "0", "134", "2", "SimSun" } });
}

int ChatNumber(const kivsim::ReceivedMessage& message)
{
  return std::stoi(message.Item(0, 0).substr(0, message.Item(0, 0).find('#')));
}

// An idle send loop sleeps until something is queued for it: queueing
// wakes it. Here it would otherwise look again only after an hour.
TEST_F(ReconnectionTest, QueueingAMessageWakesTheIdleSendLoops)
{
  // The clock stands still: no heartbeat falls due.
  ConnectionTimings timings = ShortTimings();
  timings.clock = clock.Get();
  timings.idleLook = PTimeInterval(3600000);
  Make(timings);
  ASSERT_EQ(0, mgr->LoginToManager("alice", "secret", sim.ManagerAddress().c_str()));
  JoinAndResume();
  // The three loops have each looked at their empty queue once and gone
  // to sleep (a signal coming before the sleep is kept for it).
  ASSERT_TRUE(clock.WaitForTotalReads(3));

  const std::string invitation = kivsim::BuildBody({ { "3", "4", "5", "hello" } });
  ASSERT_TRUE(mgr->QueueMGRMessage(1000008, 0, static_cast<uint16_t>(invitation.size()),
                                   invitation.data()));
  EXPECT_TRUE(sim.WaitForMessage(1000008, milliseconds(10000)));
  const std::string chat = NumberedChat(1);
  ASSERT_TRUE(mgr->QueueMCUMessage(KIVSignalChannel, kivsim::e_msg_chat_message, 0,
                                   static_cast<uint16_t>(chat.size()), chat.data()));
  EXPECT_TRUE(sim.WaitForMessage(kivsim::e_msg_chat_message, milliseconds(10000)));
  const std::string action(40, 'a');
  ASSERT_TRUE(mgr->QueueMCUMessage(KIVVideoChannel, 2000048, 0,
                                   static_cast<uint16_t>(action.size()), action.data()));
  EXPECT_TRUE(sim.WaitForMessage(2000048, milliseconds(10000)));
}

// The server stops reading the signal channel; the send thread's write
// runs into the write limit, fails and closes the channel. The message
// whose write failed is written first once the channel is open again,
// followed by the rest of the queue in order. (What the old connection had
// handed to the network before it broke is TCP's to lose.)
TEST_F(ReconnectionTest, AFailedWriteIsWrittenFirstOnceTheChannelIsBack)
{
  ConnectionTimings timings = ShortTimings();
  timings.channelReconnectDelay = PTimeInterval(500);
  // While the channel is down the send thread sleeps; the reopened channel
  // wakes it (here it would otherwise look again only after an hour).
  timings.connectionWait = PTimeInterval(3600000);
  // The stuck write fails only after this thread has had ample time to
  // fill the queue again: on a busy machine two seconds were not enough.
  timings.ioLimit = PTimeInterval(10000);
  Make(timings);
  JoinAndResume();
  sim.SetSignalStalled(kMemberId, true);

  // The queue is kept at `kWaiting` lines: once the write is stuck (for the
  // whole write limit), the one being written is the line before them.
  const size_t kWaiting = 20;
  const char kWriteError[] = "Signal channel write error, error discription: ";
  auto writeFailed = [&] { return !trace.FindPrefix(kWriteError).text.empty(); };
  int queued = 0;
  const Clock::time_point end = Clock::now() + milliseconds(60000);
  while (!writeFailed() && Clock::now() < end) {
    if (mgr->GetQueueLength(CConnectionMgr::SignalQueue) < kWaiting) {
      const std::string body = NumberedChat(queued + 1);
      ASSERT_TRUE(mgr->QueueMCUMessage(0, kivsim::e_msg_chat_message, 0,
                                       static_cast<uint16_t>(body.size()), body.data()));
      ++queued;
    }
    else {
      trace.WaitFor([&](const TraceCapture::Line& line) { return line.text.rfind(kWriteError, 0) == 0; },
                    milliseconds(50));
    }
  }
  ASSERT_TRUE(writeFailed());
  const int failed = queued - static_cast<int>(kWaiting);
  sim.SetSignalStalled(kMemberId, false);

  ASSERT_TRUE(sim.WaitForMessage(
      [&](const kivsim::ReceivedMessage& m) {
        return m.msgId() == kivsim::e_msg_chat_message && ChatNumber(m) == queued;
      },
      milliseconds(30000)))
      << ChatsSeen();
  std::map<uint64_t, std::vector<int>> byConnection;  // in connection order
  for (const kivsim::ReceivedMessage& chat : sim.Messages(kivsim::e_msg_chat_message))
    byConnection[chat.connectionId].push_back(ChatNumber(chat));
  ASSERT_EQ(2u, byConnection.size()) << ChatsSeen();
  const std::vector<int>& before = byConnection.begin()->second;
  const std::vector<int>& after = byConnection.rbegin()->second;
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(static_cast<int>(i) + 1, before[i]);
  EXPECT_LT(static_cast<int>(before.size()), failed);
  ASSERT_EQ(kWaiting + 1, after.size()) << ChatsSeen();
  for (size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(failed + static_cast<int>(i), after[i]);
  EXPECT_TRUE(mgr->IsConferenceServerReachable());
}

// Leave gives up on a signal receive thread stuck in its last reopening
// (the server never answers it: a read of up to the read limit). When that
// attempt fails, after the next join, the thread must not report the next
// conference's server as lost.
TEST_F(ReconnectionTest, AThreadGivenUpByLeaveNeverTouchesTheNextConference)
{
  ConnectionTimings timings = ShortTimings();
  timings.threadStopWait = PTimeInterval(500);
  // The hanging attempt must outlast the leave's wait for it, even where a
  // loaded machine takes seconds from the server's reading of the opening to
  // the leave: with the usual two seconds the attempt once timed out inside
  // that wait, and the thread ended there instead of being given up.
  timings.ioLimit = PTimeInterval(10000);
  Make(timings);
  JoinAndResume();
  kivsim::OpeningScript refuse;
  refuse.fault = kivsim::Fault::Refuse;
  refuse.count = 2;
  refuse.code = 2;
  sim.ScriptChannelOpenings(kivsim::kSignalChannel, refuse);
  ASSERT_EQ(1, sim.CloseChannel(kMemberId, kivsim::kSignalChannel));
  auto refused = [&](size_t count) {
    size_t n = 0;
    for (const kivsim::ConnectionEvent& e : sim.Events())
      if (e.kind == kivsim::EventKind::ChannelRefused && e.channel == kivsim::kSignalChannel)
        ++n;
    return n >= count;
  };
  ASSERT_TRUE(WaitUntil([&] { return refused(2); }, milliseconds(10000)));
  // The third attempt, the last before the server counts as lost, hangs.
  kivsim::OpeningScript never;
  never.fault = kivsim::Fault::NeverAnswer;
  never.count = 1;
  const uint64_t afterRefusals = sim.LastSeq();
  sim.ScriptChannelOpenings(kivsim::kSignalChannel, never);
  ASSERT_TRUE(sim.WaitForMessage(kivsim::e_msg_open_channel, milliseconds(20000), afterRefusals).has_value());

  mgr->LeaveConference();  // gives the stuck thread up
  EXPECT_FALSE(mgr->RetiredThreadsEnded());
  ASSERT_EQ(0, Join());
  mgr->ResumeReceiveThreads();
  EXPECT_TRUE(mgr->IsConferenceServerReachable());

  // The given-up thread's attempt times out and the thread ends.
  ASSERT_TRUE(WaitUntil([&] { return mgr->RetiredThreadsEnded(); }, milliseconds(30000)));
  EXPECT_TRUE(mgr->IsConferenceServerReachable());
  EXPECT_TRUE(mgr->IsConferenceConnected());
  EXPECT_FALSE(trace.Has("Reconnect to MCU timeout, connection index = 0"));
}

// A server that never answers the login is given up after the read limit,
// fifteen seconds unless the manager is given another.
TEST_F(ReconnectionTest, ASilentManagerIsFourAfterTheReadLimit)
{
  EXPECT_EQ(15000, CConnectionMgr().GetTimings().ioLimit.GetMilliSeconds());
  Make();
  kivsim::OpeningScript script;
  script.fault = kivsim::Fault::NeverAnswer;
  sim.ScriptLogins(script);
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(4, mgr->LoginToManager("alice", "secret", sim.ManagerAddress().c_str()));
  EXPECT_GE(MillisecondsSince(start), 1900);
  EXPECT_FALSE(mgr->IsLoggedInToManager());
}

}  // namespace
