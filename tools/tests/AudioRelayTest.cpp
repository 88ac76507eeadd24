// The conference server's audio relay, driven by raw terminals: a signal
// channel to join and a UDP socket for audio.
#include "KivSim.h"
#include "RawClient.h"
#include "SimTestConfig.h"

#include <gtest/gtest.h>

#include <memory>

namespace kivsim {
namespace {

using test::RawClient;
using test::RawUdp;
using test::U32Bytes;
using namespace std::chrono_literals;

constexpr std::uint32_t kAlice5 = (5u << 16) | 3u;
constexpr std::uint32_t kBob5 = (5u << 16) | 4u;
constexpr std::uint32_t kCarol6 = (6u << 16) | 5u;

// RTP version 2, payload type 0, then sequence, timestamp and source id.
std::string Rtp(std::uint32_t ssrc, std::uint16_t sequence) {
  return U32Bytes(0x80000000u | sequence, 160u * sequence, ssrc) + std::string(160, '\xFF');
}

// An empty receiver report: V=2, PT 201, length 1, then the source id.
std::string Rtcp(std::uint32_t ssrc) {
  return U32Bytes(0x80C90001u, ssrc, 0).substr(0, 8);
}

struct Terminal {
  RawClient signal;
  RawUdp audio;
};

class AudioRelayTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim_.Start(test::TestConfig())); }

  // Joins and makes its audio address known with one RTP packet.
  std::unique_ptr<Terminal> Join(std::uint32_t memberId) {
    auto t = std::make_unique<Terminal>();
    EXPECT_TRUE(t->signal.Connect(sim_.SignalPort()));
    EXPECT_TRUE(t->signal.Send(e_msg_open_channel, 0,
                               {{"T", NumberText(memberId), "0", "1"}}));
    auto answer = t->signal.Read();
    EXPECT_TRUE(answer && answer->Item(0, 0) == "1");
    EXPECT_TRUE(t->signal.ReadBrowsingLeave());
    EXPECT_TRUE(t->audio.Open());
    EXPECT_TRUE(t->audio.SendTo(sim_.AudioPort(), Rtp(memberId, 0)));
    EXPECT_TRUE(sim_.WaitForAudioTraffic(
        memberId, [](const AudioTraffic& a) { return a.rtpReceived >= 1; }, 3s));
    return t;
  }

  Simulator sim_;
};

TEST_F(AudioRelayTest, MediaGoesToTheOtherMembersOfTheConferenceOnly) {
  auto alice = Join(kAlice5);
  auto bob = Join(kBob5);
  auto carol = Join(kCarol6);
  // Bob's first packet made his address known and reached Alice, who was
  // already known.
  auto first = alice->audio.Receive(3s);
  ASSERT_TRUE(first);
  EXPECT_EQ(Rtp(kBob5, 0), *first);

  const std::string rtp = Rtp(kAlice5, 1);
  ASSERT_TRUE(alice->audio.SendTo(sim_.AudioPort(), rtp));
  auto atBob = bob->audio.Receive(3s);
  ASSERT_TRUE(atBob);
  EXPECT_EQ(rtp, *atBob);
  const std::string rtcp = Rtcp(kAlice5);
  ASSERT_TRUE(alice->audio.SendTo(sim_.AudioPort(), rtcp));
  atBob = bob->audio.Receive(3s);
  ASSERT_TRUE(atBob);
  EXPECT_EQ(rtcp, *atBob);

  // Later marker: Bob's packet reaches Alice, and nothing else did.
  const std::string marker = Rtp(kBob5, 9);
  ASSERT_TRUE(bob->audio.SendTo(sim_.AudioPort(), marker));
  auto atAlice = alice->audio.Receive(3s);
  ASSERT_TRUE(atAlice);
  EXPECT_EQ(marker, *atAlice) << "Alice got her own audio back";
  ASSERT_TRUE(carol->audio.SendTo(sim_.AudioPort(), Rtp(kCarol6, 1)));
  ASSERT_TRUE(sim_.WaitForAudioTraffic(
      kCarol6, [](const AudioTraffic& a) { return a.rtpReceived == 2; }, 3s));
  EXPECT_FALSE(carol->audio.Receive(0ms)) << "another conference heard it";

  const AudioTraffic a = sim_.AudioTrafficOf(kAlice5);
  EXPECT_EQ(2u, a.rtpReceived);
  EXPECT_EQ(1u, a.rtcpReceived);
  EXPECT_EQ(2u, a.forwarded);  // Bob had no address yet when Alice's first came
  EXPECT_EQ(0u, sim_.AudioTrafficOf(kCarol6).forwarded);
  EXPECT_TRUE(sim_.Datagrams().empty()) << "media kept in the log";
}

TEST_F(AudioRelayTest, MediaOfNobodyInAConferenceIsDropped) {
  auto alice = Join(kAlice5);
  auto bob = Join(kBob5);
  RawUdp stranger;
  ASSERT_TRUE(stranger.Open());
  ASSERT_TRUE(stranger.SendTo(sim_.AudioPort(), Rtp((5u << 16) | 77u, 1)));
  const std::string marker = Rtp(kAlice5, 2);
  ASSERT_TRUE(alice->audio.SendTo(sim_.AudioPort(), marker));
  auto atBob = bob->audio.Receive(3s);
  ASSERT_TRUE(atBob);
  EXPECT_EQ(marker, *atBob);
  EXPECT_EQ(0u, sim_.AudioTrafficOf((5u << 16) | 77u).rtpReceived);
}

TEST_F(AudioRelayTest, LossFaultThrowsAwayItsShareEvenly) {
  auto alice = Join(kAlice5);
  auto bob = Join(kBob5);
  sim_.SetAudioLoss(25);
  for (std::uint16_t s = 1; s <= 8; ++s)
    ASSERT_TRUE(alice->audio.SendTo(sim_.AudioPort(), Rtp(kAlice5, s)));
  ASSERT_TRUE(sim_.WaitForAudioTraffic(
      kAlice5, [](const AudioTraffic& a) { return a.rtpReceived == 9; }, 3s));
  // Every fourth relayed packet is lost: 4 and 8.
  std::vector<std::uint16_t> heard;
  while (auto packet = bob->audio.Receive(heard.size() < 6 ? 3000ms : 0ms))
    heard.push_back(static_cast<std::uint16_t>(std::uint8_t((*packet)[2]) << 8 | std::uint8_t((*packet)[3])));
  EXPECT_EQ((std::vector<std::uint16_t>{1, 2, 3, 5, 6, 7}), heard);
  EXPECT_EQ(2u, sim_.AudioTrafficOf(kAlice5).lost);
  EXPECT_EQ(6u, sim_.AudioTrafficOf(kBob5).delivered);

  sim_.SetAudioLoss(0);
  ASSERT_TRUE(alice->audio.SendTo(sim_.AudioPort(), Rtp(kAlice5, 9)));
  auto atBob = bob->audio.Receive(3s);
  ASSERT_TRUE(atBob);
  EXPECT_EQ(Rtp(kAlice5, 9), *atBob);
}

}  // namespace
}  // namespace kivsim
