// Steady traffic through the connection manager's queues and the framed
// connection allocates nothing once warmed up. Every allocation of this
// program is counted.
#include "CountingHeap.h"

#include "ConnectionMgr.h"
#include "LoopbackPair.h"
#include "MsgWrapper.h"
#include "QueueOnlyMgr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using CountingHeap::AllocationsDuring;

TEST(SteadyQueueTest, QueueingOnEveryQueueAllocatesNothingAfterWarmUp)
{
  QueueOnlyMgr mgr;
  const std::string chat(300, 'c');
  const std::string packet(8192, 'v');
  const std::string large(30000, 'L');
  auto burst = [&] {
    for (int i = 0; i < 20; ++i) {
      ASSERT_TRUE(mgr.QueueMGRMessage(1000008, 0, uint16_t(chat.size()), chat.data()));
      ASSERT_TRUE(mgr.QueueMCUMessage(0, 2000034, 0, uint16_t(chat.size()), chat.data()));
      ASSERT_TRUE(mgr.QueueMCUMessage(0, 2000035, 0, uint16_t(large.size()), large.data()));
      ASSERT_TRUE(mgr.QueueMCUMessage(1, 2000011, 0, uint16_t(packet.size()), packet.data(),
                                      i == 0 ? 1u : 0u));
    }
    mgr.Drain();
  };
  // Warm-up: the buffers and rings in the first burst; the pool one block
  // more in the second, as a refilled buffer takes its new block before its
  // old one goes back.
  burst();
  burst();
  EXPECT_EQ(0u, AllocationsDuring([&] {
    for (int round = 0; round < 20; ++round)
      burst();
  }));
  EXPECT_EQ(0u, mgr.GetQueueLength(CConnectionMgr::SignalQueue));
}

TEST(SteadyQueueTest, FramedWriteAndReadOnLoopbackAllocateNothing)
{
  LoopbackPair pair;
  ASSERT_TRUE(pair.Open());
  const std::string body(8192, 'f');
  CMsgBuf out(2000034, 327683, body.data(), uint16_t(body.size()));
  CMsgBuf in;
  // Small enough for the system's socket buffers, so one thread can write
  // and then read.
  auto exchange = [&] {
    for (int i = 0; i < 4; ++i)
      ASSERT_TRUE(pair.writer->WriteMessage(out));
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(pair.reader->ReadMessage(in));
      ASSERT_EQ(body.size(), in.GetBodyLength());
    }
  };
  exchange();
  EXPECT_EQ(0u, AllocationsDuring([&] {
    for (int round = 0; round < 10; ++round)
      exchange();
  }));
  EXPECT_EQ(2000034u, in.msgId);
  EXPECT_EQ(body, std::string(in.GetBody(), in.GetBodyLength()));
}

} // namespace
