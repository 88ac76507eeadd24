// The media-server probe responders, probed as the launcher probes them.
#include "KivSim.h"
#include "RawClient.h"
#include "SimTestConfig.h"

#include <gtest/gtest.h>

namespace kivsim {
namespace {

using test::RawUdp;
using test::U32Bytes;
using namespace std::chrono_literals;

// Each test gets its own simulator on TestConfig and a fresh loopback UDP socket. SetUp asserts
// both, so probing never starts on a failed start.
class SimMediaProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.Start(test::TestConfig()));
    ASSERT_TRUE(udp_.Open());
  }
  Simulator sim_;
  RawUdp udp_;
};

TEST_F(SimMediaProbeTest, ProbeIsAnsweredWithServerIdAndSequence) {
  // A probe is three big-endian 32-bit words: 0, server id 1 and sequence 77. The reply must carry
  // 1 in the first word and echo the other two.
  ASSERT_TRUE(udp_.SendTo(sim_.ProbePort(1), U32Bytes(0, 1, 77)));
  auto reply = udp_.Receive(2s);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, U32Bytes(1, 1, 77));
  // The simulator logs the probe it received. Checking its source port against udp_ shows that the
  // sender's address is recorded.
  auto probe = sim_.WaitForDatagram([](const ReceivedDatagram& d) { return d.probe; }, 1s);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->serverId, 1u);
  EXPECT_EQ(probe->bytes, U32Bytes(0, 1, 77));
  EXPECT_EQ(probe->fromPort, udp_.Port());
}

TEST_F(SimMediaProbeTest, ReplyComesAfterTheConfiguredDelay) {
  const auto sent = Clock::now();
  ASSERT_TRUE(udp_.SendTo(sim_.ProbePort(2), U32Bytes(0, 2, 5)));
  auto reply = udp_.Receive(3s);
  ASSERT_TRUE(reply);
  // The 10 ms below the configured delay leaves room for timer granularity.
  EXPECT_GE(Clock::now() - sent, 140ms);  // configured 150 ms
  EXPECT_EQ(*reply, U32Bytes(1, 2, 5));
}

// Three probes go out: one to a silenced server, one of 11 bytes (one short of three words), and
// one valid. Only the last is answered, yet all three are logged.
TEST_F(SimMediaProbeTest, SilentServerAndOtherLengthsGetNoReply) {
  sim_.SetProbeSilent(1, true);
  ASSERT_TRUE(udp_.SendTo(sim_.ProbePort(1), U32Bytes(0, 1, 1)));
  EXPECT_FALSE(udp_.Receive(400ms));
  sim_.SetProbeSilent(1, false);
  ASSERT_TRUE(udp_.SendTo(sim_.ProbePort(1), U32Bytes(0, 1, 2).substr(0, 11)));
  EXPECT_FALSE(udp_.Receive(400ms));
  sim_.SetProbeReplyDelay(1, 0ms);
  ASSERT_TRUE(udp_.SendTo(sim_.ProbePort(1), U32Bytes(0, 1, 3)));
  auto reply = udp_.Receive(2s);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, U32Bytes(1, 1, 3));
  EXPECT_EQ(sim_.Datagrams().size(), 3u);
}

}  // namespace
}  // namespace kivsim
