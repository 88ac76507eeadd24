// The simulated conference server's video: viewers from the open and close
// requests, upload requests to the owner, fan-out to every viewer from the
// next key frame, a bounded backlog per viewer that drops to the next key
// frame, counters in place of the message log, and the stall.
#include "KivSim.h"
#include "KivSimVideo.h"
#include "RawClient.h"
#include "SimTestConfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace kivsim {
namespace {

using test::Message;
using test::RawClient;
using namespace std::chrono_literals;

constexpr std::uint32_t kA = 393219;  // conference 6, user 3
constexpr std::uint32_t kB = 393220;
constexpr std::uint32_t kC = 393221;

std::string T(std::uint32_t id) { return std::to_string(id); }

// A video packet written out from its layout: 13-byte header, then data.
std::string Packet(std::uint32_t sequence, bool keyStart, std::uint8_t stream,
                   std::size_t dataLength = 20) {
  std::string p = {0,
                   char(sequence >> 24), char(sequence >> 16), char(sequence >> 8), char(sequence),
                   1, 96, 1, 32,  // 352 x 288
                   char(keyStart ? 1 : 0), 1, 0, char(stream)};
  p += keyStart ? std::string("\0\0\0\1", 4) : std::string(4, 'd');
  p.append(dataLength - 4, 'x');
  return p;
}

std::uint32_t SequenceOf(const std::string& packet) {
  std::uint32_t v = 0;
  for (int i = 1; i <= 4; ++i) v = v << 8 | std::uint8_t(packet[i]);
  return v;
}

class Terminal {
 public:
  Terminal(Simulator& sim, std::uint32_t id) : sim_(sim), id_(id) {}
  void Join() {
    ASSERT_TRUE(signal.Connect(sim_.SignalPort()));
    ASSERT_TRUE(signal.Send(e_msg_open_channel, 0, {{"T" + T(id_), T(id_), "0", "1"}}));
    auto answer = signal.ReadUntil(e_msg_open_channel_response);
    ASSERT_TRUE(answer && answer->Item(0, 0) == "1");
    const std::uint64_t seq = sim_.LastSeq();
    ASSERT_TRUE(video.Connect(sim_.VideoPort()));
    ASSERT_TRUE(video.Send(e_msg_open_channel, 0, {{"T" + T(id_), T(id_), "1", "1"}}));
    ASSERT_TRUE(sim_.WaitForEvent(
        [&](const ConnectionEvent& e) {
          return e.kind == EventKind::ChannelOpened && e.peerId == id_ &&
                 e.channel == kVideoChannel;
        },
        5000ms, seq));
  }
  // A request on the signal channel, handled when this returns.
  void Request(std::uint32_t msgId, std::uint32_t owner, int stream) {
    const std::uint64_t seq = sim_.LastSeq();
    ASSERT_TRUE(signal.Send(msgId, id_, {{T(id_), T(owner), T(stream)}}));
    ASSERT_TRUE(sim_.WaitForMessage(msgId, 5000ms, seq));
  }
  void SendVideo(const std::string& packet) {
    ASSERT_TRUE(video.SendRaw(e_msg_video_packet, id_, packet, 0));
  }
  std::optional<Message> NextVideo(milliseconds timeout = 5000ms) {
    return video.ReadUntil(e_msg_video_packet, timeout);
  }
  RawClient signal;
  RawClient video;

 private:
  Simulator& sim_;
  std::uint32_t id_;
};

class VideoRelayTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim.Start(test::TestConfig())); }
  Simulator sim;
};

TEST_F(VideoRelayTest, FirstViewerAsksForUploadAndLastOneStopsIt) {
  Terminal a(sim, kA), b(sim, kB), c(sim, kC);
  a.Join();
  b.Join();
  c.Join();
  b.Request(e_msg_open_video, kA, 0);
  auto upload = a.signal.ReadUntil(e_msg_request_video_upload);
  ASSERT_TRUE(upload);
  EXPECT_EQ((ParamGroups{{"0"}}), upload->groups);
  c.Request(e_msg_open_video, kA, 0);
  EXPECT_EQ((std::set<std::uint32_t>{kB, kC}), sim.Video().Viewers(kA, 0));

  b.Request(e_msg_close_video, kA, 0);
  c.Request(e_msg_open_video, kA, 1);  // a marker: the second stream's upload
  auto next = a.signal.ReadUntil(e_msg_request_video_upload);
  ASSERT_TRUE(next);
  EXPECT_EQ((ParamGroups{{"1"}}), next->groups) << "one viewer left: no stop in between";
  c.Request(e_msg_close_video, kA, 0);
  // A member list may still be on its way (a server may send one at any
  // time): the stop is waited for past it.
  auto stop = a.signal.ReadUntil(e_msg_stop_video_upload);
  ASSERT_TRUE(stop);
  EXPECT_EQ((ParamGroups{{"0"}}), stop->groups);
  EXPECT_TRUE(sim.ProtocolErrors().empty());
}

TEST_F(VideoRelayTest, PacketsReachEveryViewerFromTheNextKeyFrameAndStayOutOfTheLog) {
  Terminal a(sim, kA), b(sim, kB), c(sim, kC);
  a.Join();
  b.Join();
  c.Join();
  b.Request(e_msg_open_video, kA, 0);
  c.Request(e_msg_open_video, kA, 1);
  a.SendVideo(Packet(0, false, 0));  // before a key frame: nobody gets it
  a.SendVideo(Packet(1, true, 0));
  a.SendVideo(Packet(2, false, 0));
  a.SendVideo(Packet(0, true, 1));
  ASSERT_TRUE(sim.Video().WaitForPacketsIn(kA, 4, 5000ms));

  for (std::uint32_t want : {1u, 2u}) {
    auto got = b.NextVideo();
    ASSERT_TRUE(got);
    EXPECT_EQ(Packet(want, want == 1, 0), got->body);
    EXPECT_EQ(kA, got->header.senderId);
    EXPECT_EQ(0u, got->header.extraParam);
  }
  auto second = c.NextVideo();
  ASSERT_TRUE(second);
  EXPECT_EQ(Packet(0, true, 1), second->body) << "only the stream it opened";

  const VideoCounters counters = sim.Video().Counters(kA);
  EXPECT_EQ(4u, counters.packetsIn);
  EXPECT_EQ(2u, counters.keyStartsIn);
  EXPECT_EQ(4u * 33, counters.bytesIn);
  EXPECT_EQ(Packet(0, true, 1), sim.Video().LastPacket(kA)->body);
  EXPECT_EQ(0u, sim.CountMessages(e_msg_video_packet));
  EXPECT_TRUE(sim.ProtocolErrors().empty());
}

TEST_F(VideoRelayTest, ViewerWhoLeavesEndsTheUploadAndBadPacketsAreReported) {
  Terminal a(sim, kA), b(sim, kB);
  a.Join();
  b.Join();
  b.Request(e_msg_open_video, kA, 0);
  ASSERT_TRUE(a.signal.ReadUntil(e_msg_request_video_upload));
  b.signal.Close();  // b's terminal is gone
  auto stop = a.signal.ReadUntil(e_msg_stop_video_upload);
  ASSERT_TRUE(stop);
  EXPECT_TRUE(sim.Video().Viewers(kA, 0).empty());

  a.SendVideo(Packet(0, true, 2));
  a.SendVideo(std::string(13, '\0'));
  a.SendVideo(Packet(1, true, 0));  // a marker behind the two bad ones
  ASSERT_TRUE(sim.Video().WaitForPacketsIn(kA, 1, 5000ms));
  EXPECT_EQ(2u, sim.ProtocolErrors().size());
}

// A viewer that reads nothing falls behind: its backlog is thrown away and
// it starts again at a key frame, while the owner's packets keep flowing.
TEST_F(VideoRelayTest, LaggingViewerDropsToTheNextKeyFrame) {
  Terminal a(sim, kA), b(sim, kB);
  a.Join();
  b.Join();
  b.Request(e_msg_open_video, kA, 0);
  constexpr std::uint32_t kPackets = 20000;  // 17 MB: more than any socket buffers
  // Written fifty packets to a send: under Wine every socket call goes through
  // the one server process that all the parallel tests share.
  constexpr std::uint32_t kPerSend = 50;
  std::thread sender([&] {
    for (std::uint32_t i = 0; i < kPackets; i += kPerSend) {
      std::string bytes;
      for (std::uint32_t k = i; k < i + kPerSend; ++k)
        bytes += EncodeMessage(e_msg_video_packet, kA, 0, Packet(k, k % 50 == 0, 0, 871));
      if (!a.video.SendBytes(bytes)) return;
    }
  });
  const bool allIn = sim.Video().WaitForPacketsIn(kA, kPackets, 100000ms);
  sender.join();
  ASSERT_TRUE(allIn) << sim.Video().Counters(kA).packetsIn << " of " << kPackets << " packets arrived";
  // With every packet in, the drops are counted: b is sent all the others.
  const std::uint64_t dropped = sim.Video().Counters(kB).dropped;
  EXPECT_GT(dropped, 0u);
  const std::uint64_t kept = kPackets - dropped;
  ASSERT_GT(kept, 0u);

  // What b reads: runs of consecutive packets, each after a gap beginning at a key start.
  std::uint32_t expected = 0;
  for (std::uint64_t read = 0; read < kept; ++read) {
    auto got = b.NextVideo();
    ASSERT_TRUE(got) << "only " << read << " of " << kept << " packets came";
    const std::uint32_t sequence = SequenceOf(got->body);
    if (sequence != expected) {
      ASSERT_EQ(1, got->body[9]) << "after a gap at " << expected << " came " << sequence;
    }
    expected = sequence + 1;
  }
  // A later key frame is the next packet b gets: nothing else was sent.
  a.SendVideo(Packet(kPackets, true, 0));
  auto marker = b.NextVideo();
  ASSERT_TRUE(marker);
  EXPECT_EQ(kPackets, SequenceOf(marker->body));
  EXPECT_TRUE(sim.Video().WaitForPacketsOut(kB, kept + 1, 5000ms));
  EXPECT_EQ(kept + 1, sim.Video().Counters(kB).packetsOut);
}

TEST_F(VideoRelayTest, StalledVideoChannelIsNotReadUntilReleased) {
  Terminal a(sim, kA), b(sim, kB);
  a.Join();
  b.Join();
  sim.Video().SetStalled(kA, true);
  // Let the channel's thread reach the stall: it reads one packet at most.
  a.SendVideo(Packet(0, true, 0));
  for (std::uint32_t i = 1; i <= 5; ++i) a.SendVideo(Packet(i, false, 0));
  b.SendVideo(Packet(0, true, 0));  // the marker: b is read meanwhile
  ASSERT_TRUE(sim.Video().WaitForPacketsIn(kB, 1, 5000ms));
  EXPECT_LE(sim.Video().Counters(kA).packetsIn, 1u);
  sim.Video().SetStalled(kA, false);
  EXPECT_TRUE(sim.Video().WaitForPacketsIn(kA, 6, 5000ms));
}

}  // namespace
}  // namespace kivsim
