// The video-blocking monitor end to end: a terminal joined to the simulator
// sends video while the server has stopped reading its video channel (the
// simulator's stall), so its video queue overflows again and again. The
// monitor counts those overflows only with network adaptation on and warns
// once a window holds more than two. The engine is given a window of one
// second (counting needs more than a whole second) instead of twenty.
#include "EngineTestSupport.h"

#include <KivSimVideo.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using enginetest::SimSetup;
using std::chrono::milliseconds;

const char kWarning[] =
    "------------------> Reduce video quality due to video channel blocked, blocked times: ";

// A key-frame start of stream 0 as the video manager packs it (13-byte
// header: byte 9 the key-frame start mark, byte 12 the stream).
std::string KeyFramePacket()
{
  std::string p = { 0, 0, 0, 0, 0, 1, 96, 1, 32, 1, 1, 0, 0 };
  p.resize(871, 'v');
  return p;
}

class BlockingMonitorEndToEnd : public ::testing::Test
{
protected:
  BlockingMonitorEndToEnd() : engine(nullptr, ConnectionTimings(), 1) {}

  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
    ASSERT_EQ(0, enginetest::JoinSim(engine, sim, SimSetup::kAliceMember, "Alice"));
    engine.SetMCUCallback(&callback);
  }
  void TearDown() override
  {
    sim.Video().SetStalled(SimSetup::kAliceMember, false);
    engine.LeaveConference();
    const auto errors = sim.ProtocolErrors();
    EXPECT_TRUE(errors.empty()) << errors.front();
  }

  // Fills the video queue past its limit once (it is then thrown away and
  // the blocked mark set).
  void Overflow()
  {
    CConnectionMgr& connections = engine.GetConnectionMgr();
    const std::string packet = KeyFramePacket();
    for (int i = 0; i < 300; ++i)
      connections.QueueMCUMessage(1, 2000011, 1, static_cast<uint16_t>(packet.size()),
                                  packet.data(), 0 << 16 | 1);
  }

  // Overflows the queue until the monitor has taken `marks` blocked marks.
  // The send thread is stuck once the socket buffers are full, so every
  // overflow after that sets the mark; the monitor clears it at its next
  // step.
  bool TakeMarks(int marks)
  {
    CConnectionMgr& connections = engine.GetConnectionMgr();
    int taken = 0;
    const auto end = enginetest::Clock::now() + milliseconds(60000);
    while (taken < marks && enginetest::Clock::now() < end) {
      Overflow();
      if (!connections.IsVideoBlocked())
        continue;  // the buffers are still taking it
      if (enginetest::WaitUntil([&] { return !connections.IsVideoBlocked(); }, milliseconds(10000)))
        ++taken;
    }
    return taken == marks;
  }

  bool HasWarning() const { return !trace.FindPrefix(kWarning).text.empty(); }

  enginetest::TraceCapture trace;
  kivsim::Simulator sim;
  ::testing::NiceMock<enginetest::MockMCUCallback> callback;
  CKIVProtocolImpl engine;
};

TEST_F(BlockingMonitorEndToEnd, AStalledVideoChannelWarnsOnlyWithNetworkAdaptationOn)
{
  sim.Video().SetStalled(SimSetup::kAliceMember, true);

  // Off: marks taken over more than two windows leave no warning.
  ASSERT_EQ(0, engine.SetNetworkAdaptive(false));
  const PTime offStart;
  ASSERT_TRUE(TakeMarks(3));
  ASSERT_TRUE(enginetest::WaitUntil(
      [&] {
        Overflow();
        return (PTime() - offStart).GetSeconds() >= 3;
      },
      milliseconds(20000)));
  ASSERT_TRUE(TakeMarks(1));  // a step after the last window ended
  EXPECT_FALSE(HasWarning());

  // On: the same traffic warns with the count of the window.
  ASSERT_EQ(0, engine.SetNetworkAdaptive(true));
  ASSERT_TRUE(enginetest::WaitUntil(
      [&] {
        TakeMarks(1);
        return HasWarning();
      },
      milliseconds(60000)));
  const std::string line = trace.FindPrefix(kWarning).text;
  const int counted = std::stoi(line.substr(sizeof(kWarning) - 1));
  EXPECT_GT(counted, 2) << line;
  EXPECT_EQ(std::string(" .................."), line.substr(line.find(' ', sizeof(kWarning) - 1)));

  // Once the server reads again, key frames get through.
  sim.Video().SetStalled(SimSetup::kAliceMember, false);
  const uint64_t before = sim.Video().Counters(SimSetup::kAliceMember).packetsIn;
  ASSERT_TRUE(enginetest::WaitUntil(
      [&] {
        Overflow();
        return sim.Video().Counters(SimSetup::kAliceMember).packetsIn > before + 300;
      },
      milliseconds(30000)));
}

}  // namespace
