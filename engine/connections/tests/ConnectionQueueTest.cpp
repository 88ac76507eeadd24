// The outgoing queues of the connection manager and the statistics of the
// local video streams, with no thread taking messages off the queues.
#include "ConnectionMgr.h"
#include "ConnectionTestSupport.h"
#include "MsgWrapper.h"
#include "QueueOnlyMgr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using conntest::TraceCapture;

// The tests treat these identifiers only by where they go: video packets and media actions on
// channel 1, chat on channel 0, heartbeats on each queue.
const uint32_t kVideoPacket = 2000011;
const uint32_t kMediaAction = 2000048;
const uint32_t kChat = 2000034;
const uint32_t kChannelHeartbeat = 2000012;
const uint32_t kManagerHeartbeat = 1000006;

// Packs the stream into the upper 16 bits and the frame type into the lower 16, e.g. stream 1,
// frame type 1 gives 0x00010001 = 65537; the tests treat frame type 1 as the frame that lets a
// stream start.
uint32_t VideoInfo(uint32_t stream, uint32_t frameType)
{
  return stream << 16 | frameType;
}

// Only `length` bytes are declared, so the shared 1000-byte payload covers any length up to 1000
// without a new buffer per call.
bool QueuePacket(CConnectionMgr& mgr, uint32_t stream, uint32_t frameType, uint16_t length = 100)
{
  static const std::string payload(1000, 'v');
  return mgr.QueueMCUMessage(1, kVideoPacket, 0, length, payload.data(),
                             VideoInfo(stream, frameType));
}

// Each action is a 4-byte body on channel 1; the tests see it occupy the video queue yet count as
// signalling bytes.
bool QueueAction(CConnectionMgr& mgr)
{
  return mgr.QueueMCUMessage(1, kMediaAction, 0, 4, "play");
}

// Across these tests the first QueueOnlyMgr flag lets manager messages be queued and the second
// lets channel messages be queued; with both false every call fails and every queue stays at 0.
TEST(ConnectionQueueTest, NothingIsQueuedWithoutTheLink)
{
  QueueOnlyMgr mgr(false, false);
  EXPECT_FALSE(mgr.QueueMGRMessage(1000008, 0, 3, "abc"));
  EXPECT_FALSE(mgr.QueueMCUMessage(0, kChat, 0, 3, "abc"));
  EXPECT_FALSE(mgr.QueueMCUMessage(1, kMediaAction, 0, 3, "abc"));
  EXPECT_EQ(0u, mgr.GetQueueLength(CConnectionMgr::ManagerQueue));
  EXPECT_EQ(0u, mgr.GetQueueLength(CConnectionMgr::SignalQueue));
}

// The limit is on the declared length: 65530 passes, 65531 fails. A null body fails unless its
// length is 0. Only the two manager messages that passed are held; both channel calls fail, so the
// signal queue stays empty.
TEST(ConnectionQueueTest, BodiesAreCheckedBeforeQueueing)
{
  QueueOnlyMgr mgr(true, true);
  static const std::string big(65535, 'x');
  EXPECT_FALSE(mgr.QueueMGRMessage(1000008, 0, 65531, big.data()));
  EXPECT_TRUE(mgr.QueueMGRMessage(1000008, 0, 65530, big.data()));
  EXPECT_FALSE(mgr.QueueMGRMessage(1000008, 0, 5, nullptr));
  EXPECT_TRUE(mgr.QueueMGRMessage(1000008, 0, 0, nullptr));
  EXPECT_FALSE(mgr.QueueMCUMessage(0, kChat, 0, 65531, big.data()));
  EXPECT_FALSE(mgr.QueueMCUMessage(0, kChat, 0, 5, nullptr));
  EXPECT_EQ(2u, mgr.GetQueueLength(CConnectionMgr::ManagerQueue));
  EXPECT_EQ(0u, mgr.GetQueueLength(CConnectionMgr::SignalQueue));
}

// Only channels 0 and 1 accept messages; 2, 3 and -1 are refused even with the channel flag set.
TEST(ConnectionQueueTest, OnlySignalAndVideoChannelsHaveQueues)
{
  QueueOnlyMgr mgr(false, true);
  EXPECT_FALSE(mgr.QueueMCUMessage(2, kChat, 0, 3, "abc"));
  EXPECT_FALSE(mgr.QueueMCUMessage(3, kChat, 0, 3, "abc"));
  EXPECT_FALSE(mgr.QueueMCUMessage(-1, kChat, 0, 3, "abc"));
  EXPECT_TRUE(mgr.QueueMCUMessage(0, kChat, 0, 3, "abc"));
}

// The 1002nd message is refused and logs the overflow line once; the sent byte count sums the
// accepted bodies only, 1001 × 3 = 3003.
TEST(ConnectionQueueTest, SignalQueueHoldsAtMost1001)
{
  TraceCapture trace;
  QueueOnlyMgr mgr(false, true);
  for (int i = 0; i < 1001; ++i)
    ASSERT_TRUE(mgr.QueueMCUMessage(0, kChat, 0, 3, "abc")) << i;
  EXPECT_EQ(1001u, mgr.GetQueueLength(CConnectionMgr::SignalQueue));
  EXPECT_FALSE(mgr.QueueMCUMessage(0, kChat, 0, 3, "abc"));
  EXPECT_EQ(1u, trace.Count("Size of MCU singal message queue is too laong!"));
  EXPECT_EQ(1001u * 3, mgr.GetSentByteCount());
  // Each buffer was new: the free list was empty.
  EXPECT_EQ(1001u, trace.Count("Allocating memory for new CMsgBuf object ..."));
}

// The manager queue has the same limit: 1001 held, the 1002nd refused with its own overflow line.
TEST(ConnectionQueueTest, ManagerQueueHoldsAtMost1001)
{
  TraceCapture trace;
  QueueOnlyMgr mgr(true, false);
  for (int i = 0; i < 1001; ++i)
    ASSERT_TRUE(mgr.QueueMGRMessage(1000008, 0, 3, "abc")) << i;
  EXPECT_FALSE(mgr.QueueMGRMessage(1000008, 0, 3, "abc"));
  EXPECT_EQ(1u, trace.Count("Size of MGR signal message queue is too long!"));
  EXPECT_EQ(1001u, mgr.GetQueueLength(CConnectionMgr::ManagerQueue));
}

// Parameter: CConnectionMgr::ManagerQueue, SignalQueue or VideoQueue.
class HeartbeatQueueTest : public ::testing::TestWithParam<int> {};

// A heartbeat is refused when its queue already holds a message, and refused without adding a
// trace line; the queue keeps only the earlier message.
TEST_P(HeartbeatQueueTest, GoesOnlyIntoAnEmptyQueue)
{
  TraceCapture trace;
  QueueOnlyMgr mgr(true, true);
  const int queue = GetParam();
  auto heartbeat = [&] {
    return queue == CConnectionMgr::ManagerQueue
               ? mgr.QueueMGRMessage(kManagerHeartbeat, 0, 0, nullptr)
               : mgr.QueueMCUMessage(queue, kChannelHeartbeat, 0, 0, nullptr);
  };
  auto other = [&] {
    return queue == CConnectionMgr::ManagerQueue ? mgr.QueueMGRMessage(1000008, 0, 1, "x")
                                                 : mgr.QueueMCUMessage(queue, kChat, 0, 1, "x");
  };

  ASSERT_TRUE(other());
  const size_t linesBefore = trace.Lines().size();
  EXPECT_FALSE(heartbeat());
  EXPECT_EQ(linesBefore, trace.Lines().size());  // refused without a line
  EXPECT_EQ(1u, mgr.GetQueueLength(queue));

  // A second manager gives a queue that is empty from the start, where the heartbeat is accepted.
  QueueOnlyMgr empty(true, true);
  EXPECT_TRUE(queue == CConnectionMgr::ManagerQueue
                  ? empty.QueueMGRMessage(kManagerHeartbeat, 0, 0, nullptr)
                  : empty.QueueMCUMessage(queue, kChannelHeartbeat, 0, 0, nullptr));
  EXPECT_EQ(1u, empty.GetQueueLength(queue));
}

// Runs the heartbeat test once for each of the three queues.
INSTANTIATE_TEST_SUITE_P(Queues, HeartbeatQueueTest,
                         ::testing::Values(int(CConnectionMgr::ManagerQueue),
                                           int(CConnectionMgr::SignalQueue),
                                           int(CConnectionMgr::VideoQueue)));

// Each stream is refused until its own frame-type-1 packet is queued; after that types 0 and 2
// pass. Accepted: three on stream 0, two on stream 1, five in all.
TEST(VideoQueueTest, EachStreamStartsAtAKeyFrame)
{
  QueueOnlyMgr mgr(false, true);
  EXPECT_FALSE(QueuePacket(mgr, 0, 0));
  EXPECT_TRUE(QueuePacket(mgr, 0, 1));
  EXPECT_TRUE(QueuePacket(mgr, 0, 0));
  EXPECT_TRUE(QueuePacket(mgr, 0, 2));
  EXPECT_FALSE(QueuePacket(mgr, 1, 0));  // stream 1 still waits
  EXPECT_TRUE(QueuePacket(mgr, 1, 1));
  EXPECT_TRUE(QueuePacket(mgr, 1, 0));
  EXPECT_FALSE(QueuePacket(mgr, 2, 1));  // no third stream
  EXPECT_EQ(5u, mgr.GetQueueLength(CConnectionMgr::VideoQueue));
  // Video packets do not count as sent signalling bytes.
  EXPECT_EQ(0u, mgr.GetSentByteCount());
}

// 251 queued packets fill the video queue; the next entry throws away what is queued, and each
// stream is charged only for its own packets. Stream 1's totals: 251 queued, 1 refused while it
// waits, 1 new key frame = 253.
TEST(VideoQueueTest, OverflowChargesOnlyTheStreamWhosePacketsWereThrownAway)
{
  TraceCapture trace;
  QueueOnlyMgr mgr(false, true);
  ASSERT_TRUE(QueuePacket(mgr, 1, 1));
  for (int i = 0; i < 250; ++i)
    ASSERT_TRUE(QueuePacket(mgr, 1, 0));
  // One key frame plus 250 others makes 251, the size at which the next entry overflows.
  ASSERT_EQ(251u, mgr.GetQueueLength(CConnectionMgr::VideoQueue));

  // Stream 0's key frame meets the full queue: stream 1's 251 packets go.
  EXPECT_TRUE(QueuePacket(mgr, 0, 1));
  EXPECT_EQ(1u, trace.Count("Warnning! Size of video packet queue is too long, clean up!"));
  EXPECT_EQ(1u, mgr.GetQueueLength(CConnectionMgr::VideoQueue));
  EXPECT_FALSE(mgr.IsVideoBlocked());  // stream 0 lost nothing

  EXPECT_TRUE(QueuePacket(mgr, 0, 0));   // stream 0 goes on
  EXPECT_FALSE(QueuePacket(mgr, 1, 0));  // stream 1 waits for its key frame
  EXPECT_TRUE(QueuePacket(mgr, 1, 1));

  MediaStatistics s0, s1;
  ASSERT_TRUE(mgr.GetChannelStatistics(0, s0));
  ASSERT_TRUE(mgr.GetChannelStatistics(1, s1));
  EXPECT_EQ(0, s0.sending.lostPacketsTotal);
  EXPECT_EQ(2, s0.sending.packetsTotal);
  EXPECT_EQ(251, s1.sending.lostPacketsTotal);
  EXPECT_EQ(251, s1.sending.lostPacketsSinceLastReading);
  EXPECT_EQ(253, s1.sending.packetsTotal);  // the refused packet is counted too
}

// 101 stream-0 packets, 149 stream-1 packets and one action fill the queue to 251; the next action
// throws all away and stays alone, so length is 1.
TEST(VideoQueueTest, OverflowOfBothStreamsBlocksStreamZero)
{
  QueueOnlyMgr mgr(false, true);
  ASSERT_TRUE(QueuePacket(mgr, 0, 1));
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(QueuePacket(mgr, 0, 0));
  ASSERT_TRUE(QueuePacket(mgr, 1, 1));
  for (int i = 0; i < 148; ++i)
    ASSERT_TRUE(QueuePacket(mgr, 1, 0));
  ASSERT_TRUE(QueueAction(mgr));
  ASSERT_EQ(251u, mgr.GetQueueLength(CConnectionMgr::VideoQueue));

  // A media-playback action overflows it: each stream is charged its own.
  EXPECT_TRUE(QueueAction(mgr));
  EXPECT_EQ(1u, mgr.GetQueueLength(CConnectionMgr::VideoQueue));
  // Losing stream 0 packets sets the blocked flag; TakeVideoBlocked returns it and clears it.
  EXPECT_TRUE(mgr.IsVideoBlocked());
  EXPECT_TRUE(mgr.TakeVideoBlocked());
  EXPECT_FALSE(mgr.IsVideoBlocked());
  // After the overflow both streams must start again at a key frame.
  EXPECT_FALSE(QueuePacket(mgr, 0, 0));
  EXPECT_FALSE(QueuePacket(mgr, 1, 0));

  MediaStatistics s0, s1;
  mgr.GetChannelStatistics(0, s0);
  mgr.GetChannelStatistics(1, s1);
  EXPECT_EQ(101, s0.sending.lostPacketsTotal);
  EXPECT_EQ(149, s1.sending.lostPacketsTotal);
  // The actions are signalling bytes.
  EXPECT_EQ(8u, mgr.GetSentByteCount());
}

// The loss percent is the period's thrown-away packets over its queued packets, here 3 of 10 = 30;
// bytes count every queued packet, thrown away or not, 10 × 10 = 100. Reading the statistics ends
// the period.
TEST(VideoStatisticsTest, LossIsThePeriodsThrownAwayShareOfQueued)
{
  QueueOnlyMgr mgr(false, true);
  MediaStatistics s;
  ASSERT_TRUE(mgr.GetChannelStatistics(0, s));
  EXPECT_EQ(PString("H.264"), s.sending.name);

  // 3 packets, then 248 other messages fill the queue; the next packet
  // throws the 3 away; 6 more follow: 10 queued, 3 thrown away.
  ASSERT_TRUE(QueuePacket(mgr, 0, 1, 10));
  ASSERT_TRUE(QueuePacket(mgr, 0, 0, 10));
  ASSERT_TRUE(QueuePacket(mgr, 0, 0, 10));
  for (int i = 0; i < 248; ++i)
    ASSERT_TRUE(QueueAction(mgr));
  ASSERT_TRUE(QueuePacket(mgr, 0, 1, 10));
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(QueuePacket(mgr, 0, 0, 10));

  ASSERT_TRUE(mgr.GetChannelStatistics(0, s));
  EXPECT_EQ(30, s.sending.lossPercent);
  EXPECT_EQ(10, s.sending.packetsSinceLastReading);
  EXPECT_EQ(3, s.sending.lostPacketsSinceLastReading);
  EXPECT_EQ(100, s.sending.bytesSinceLastReading);
  EXPECT_EQ(100, s.sending.bytesTotal);

  // The period starts again; the totals go on.
  ASSERT_TRUE(mgr.GetChannelStatistics(0, s));
  EXPECT_EQ(0, s.sending.lossPercent);
  EXPECT_EQ(0, s.sending.packetsSinceLastReading);
  EXPECT_EQ(0, s.sending.lostPacketsSinceLastReading);
  EXPECT_EQ(0, s.sending.bytesSinceLastReading);
  EXPECT_EQ(10, s.sending.packetsTotal);
  EXPECT_EQ(3, s.sending.lostPacketsTotal);
  EXPECT_EQ(100, s.sending.bytesTotal);
}

// 2 packets plus 249 actions make 251, so the 250th action throws both packets away: 2 of 2 is 100
// percent.
TEST(VideoStatisticsTest, AllThrownAwayIsAHundredPercent)
{
  QueueOnlyMgr mgr(false, true);
  MediaStatistics s;
  ASSERT_TRUE(QueuePacket(mgr, 0, 1));
  ASSERT_TRUE(QueuePacket(mgr, 0, 0));
  for (int i = 0; i < 249; ++i)
    ASSERT_TRUE(QueueAction(mgr));
  ASSERT_TRUE(QueueAction(mgr));  // throws both packets away

  ASSERT_TRUE(mgr.GetChannelStatistics(0, s));
  EXPECT_EQ(2, s.sending.packetsSinceLastReading);
  EXPECT_EQ(2, s.sending.lostPacketsSinceLastReading);
  EXPECT_EQ(100, s.sending.lossPercent);

  ASSERT_TRUE(mgr.GetChannelStatistics(0, s));
  // With no packets queued in the period the reading gives 0.
  EXPECT_EQ(0, s.sending.lossPercent);  // nothing queued since
}

// Statistics exist only for streams 0 and 1; any other index returns false.
TEST(VideoStatisticsTest, OnlyStreamsZeroAndOneHaveStatistics)
{
  QueueOnlyMgr mgr(false, true);
  MediaStatistics s;
  EXPECT_FALSE(mgr.GetChannelStatistics(2, s));
  EXPECT_FALSE(mgr.GetChannelStatistics(-1, s));
}

// The password is stored even with both links off and shows up in the joined conference record.
TEST(ConnectionQueueTest, ChairmanPasswordIsKeptInTheJoinedConference)
{
  QueueOnlyMgr mgr(false, false);
  EXPECT_TRUE(mgr.SetChairmanPassword("boss"));
  EXPECT_EQ(PString("boss"), mgr.GetJoinedConference().chairmanPassword);
}

} // namespace
