// Once the server has said the meeting is over, the channels it then closes
// are not dialled again: each receive thread ends at the closed channel
// (its line says so), and no channel opening reaches the server.
#include "EngineTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

using enginetest::SimSetup;
using std::chrono::milliseconds;
using ::testing::Invoke;

ConnectionTimings ShortPauses()
{
  ConnectionTimings timings;
  timings.channelReconnectDelay = PTimeInterval(100);
  return timings;
}

TEST(MeetingOverTest, ChannelsClosedAfterTheMeetingIsOverAreNotDialledAgain)
{
  kivtest::TraceCapture trace(2);   // the level of the engine's own lines
  kivsim::Simulator sim;
  std::string error;
  ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
  ::testing::NiceMock<enginetest::MockMCUCallback> callback;
  std::atomic<bool> over{ false };
  ON_CALL(callback, OnMeetingOver()).WillByDefault(Invoke([&] { over = true; }));
  {
    CKIVProtocolImpl engine(nullptr, ShortPauses(), CKIVProtocolImpl::kDefaultBlockingWindowSeconds);
    ASSERT_EQ(0, enginetest::JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"));
    engine.SetMCUCallback(&callback);
    // The server has taken every opening (the video and data channels get
    // no answer, so the join does not wait for it).
    for (int channel : { kivsim::kSignalChannel, kivsim::kVideoChannel, kivsim::kDataChannel })
      ASSERT_TRUE(sim.WaitForEvent(
          [channel](const kivsim::ConnectionEvent& e) {
            return e.kind == kivsim::EventKind::ChannelOpened && e.channel == channel;
          },
          milliseconds(10000)))
          << channel;

    ASSERT_EQ(1, sim.EndMeeting(SimSetup::kConferenceId, milliseconds(-1)));
    ASSERT_TRUE(enginetest::WaitUntil([&] { return over.load(); }, milliseconds(10000)));
    const uint64_t closed = sim.LastSeq();
    for (int channel : { kivsim::kSignalChannel, kivsim::kVideoChannel, kivsim::kDataChannel })
      ASSERT_EQ(1, sim.CloseChannel(SimSetup::kAliceMember, channel)) << channel;

    for (const char* name : { "Signal", "Video", "Data" })
      EXPECT_TRUE(trace.WaitForText(std::string(name) + " channel closed by the server, not reconnecting",
                                    milliseconds(10000)))
          << name;
    EXPECT_FALSE(trace.FindPrefix("Signal channel read error").text.size() > 0);
    EXPECT_FALSE(sim.WaitForMessage(kivsim::e_msg_open_channel, milliseconds(0), closed));
    engine.LeaveConference();
  }
  const auto errors = sim.ProtocolErrors();
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
