// Steady traffic allocates nothing once warmed up: pool blocks of large
// bodies, the recycled queue of received messages, the ring under the
// outgoing queues and the envelope codec. Every allocation of this program
// is counted.
#include "CountingHeap.h"

#include "MemoryPool.h"
#include "MsgBufQueue.h"
#include "MsgWrapper.h"
#include "Ring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CountingHeap::AllocationsDuring;

// The pool expects each request to be met by a freed block that can hold it. 45000 fits the 50000
// block, 30000 the 40000 one, and 60000 only the 60000 one. So the block and free counts checked
// at the end hold only if no larger block is taken while a smaller free one fits.
TEST(SteadyTrafficTest, PoolAllocAndFreeOfAReusedBlockDoNotAllocate)
{
    CMemoryPool pool;
    // Warm-up: three blocks in use at once, then all free.
    std::vector<void*> blocks;
    // All three blocks are held at once so the pool ends warm-up owning three separate blocks, not
    // one reused block.
    for (uint32_t size : { 40000u, 50000u, 60000u })
        blocks.push_back(pool.Alloc(size));
    for (void* block : blocks)
        ASSERT_TRUE(pool.Free(block));

    // The lambda counts heap allocations while it runs. An ASSERT inside it returns from the
    // lambda only, so the allocation count is still compared afterwards.
    EXPECT_EQ(0u, AllocationsDuring([&] {
        for (int round = 0; round < 100; ++round) {
            void* a = pool.Alloc(45000);
            void* b = pool.Alloc(30000);
            void* c = pool.Alloc(60000);
            ASSERT_NE(nullptr, a);
            ASSERT_NE(nullptr, b);
            ASSERT_NE(nullptr, c);
            // Blocks are freed in an order different from the order they were taken, so the free
            // path must not depend on order.
            EXPECT_TRUE(pool.Free(b));
            EXPECT_TRUE(pool.Free(a));
            EXPECT_TRUE(pool.Free(c));
        }
    }));
    // Both counts still match the warm-up, so no block was added and every block came back.
    EXPECT_EQ(3u, pool.GetBlockCount());
    EXPECT_EQ(3u, pool.GetFreeCount());
}

// Each burst pushes copies of two messages and drains them, so all later bursts can be served from
// what the first one created.
TEST(SteadyTrafficTest, ReceivedQueueRecyclesItsBuffersAndPoolBlocks)
{
    const std::string small(900, 's');
    const std::string large(40000, 'L');
    CMsgBuf smallMsg(2000034, 327683, small.data(), uint16_t(small.size()));
    // The 40000-byte body still fits the uint16_t length. It is the body whose storage comes from
    // pool blocks, per the warm-up note below.
    CMsgBuf largeMsg(2000035, 327684, large.data(), uint16_t(large.size()));

    CMsgBufQueue queue;
    auto burst = [&] {
        for (int i = 0; i < 8; ++i) {
            // i % 4 == 0 holds for i = 0 and 4, so each burst holds two large and six small copies
            // at once.
            ASSERT_TRUE(queue.PushBackCopy(i % 4 == 0 ? largeMsg : smallMsg));
        }
        for (int i = 0; i < 8; ++i) {
            CMsgBuf* msg = queue.PopFront();
            ASSERT_NE(nullptr, msg);
            EXPECT_EQ(i % 4 == 0 ? 2000035u : 2000034u, msg->msgId);
            EXPECT_EQ(i % 4 == 0 ? large.size() : small.size(), msg->GetBodyLength());
            // Recycling hands the buffer back to the queue; without it every round would need
            // fresh buffers and the zero-allocation check would fail.
            queue.Recycle(msg);
        }
    };
    burst();  // warm-up: 8 buffers, 2 pool blocks
    EXPECT_EQ(0u, AllocationsDuring([&] {
        for (int round = 0; round < 50; ++round)
            burst();
    }));
    // Eight is the most ever queued at once, so the buffer count equals that peak and did not grow
    // over 50 rounds.
    EXPECT_EQ(8u, queue.GetBufferCount());
    EXPECT_EQ(nullptr, queue.PopFront());
}

// A queue built with 3 holds at most three messages and refuses further pushes rather than
// growing.
TEST(SteadyTrafficTest, BoundedReceivedQueueRefusesWhenFullAndKeepsOrder)
{
    CMsgBuf msg(2000034, 1, "a", 1);
    CMsgBufQueue queue(3);
    for (uint32_t sender = 1; sender <= 3; ++sender) {
        // The one message is copied on each push, so changing senderId between pushes gives three
        // distinct entries.
        msg.senderId = sender;
        EXPECT_TRUE(queue.PushBackCopy(msg));
    }
    EXPECT_TRUE(queue.IsFull());
    // The refused push returns false and leaves the size at 3.
    EXPECT_FALSE(queue.PushBackCopy(msg));
    EXPECT_EQ(3u, queue.Size());

    // Removing the middle one keeps the others in arrival order.
    queue.RemoveIf([](const CMsgBuf& m) { return m.senderId == 2; });
    ASSERT_EQ(2u, queue.Size());
    for (uint32_t expected : { 1u, 3u }) {
        CMsgBuf* taken = queue.PopFront();
        ASSERT_NE(nullptr, taken);
        EXPECT_EQ(expected, taken->senderId);
        EXPECT_EQ(std::string("a"), taken->GetBody());
        queue.Recycle(taken);
    }
    EXPECT_TRUE(queue.Empty());
    // Three buffers were made for the three pushes, and removing or recycling messages does not
    // lower this count.
    EXPECT_EQ(3u, queue.GetBufferCount());
}

// The ring starts with four slots. Pushing two and popping two ten times moves the front around
// the slots several times without growing.
TEST(SteadyTrafficTest, RingKeepsOrderAcrossTheWrapAndFrontPushes)
{
    CRing<int> ring(4);
    std::vector<int> seen;
    EXPECT_EQ(0u, AllocationsDuring([&] {
        for (int i = 0; i < 10; ++i) {
            ring.push_back(i);
            ring.push_back(i + 100);
            ring.pop_front();
            ring.pop_front();
        }
    }));
    ring.push_back(1);
    ring.push_back(2);
    ring.push_front(0);  // as a failed write goes back to the front
    ring.push_back(3);
    // A fifth element needs more than four slots, and after growing the order starting at the
    // pushed-front 0 is kept.
    ring.push_back(4);   // grows past the four slots
    for (int value : ring)
        seen.push_back(value);
    EXPECT_EQ(std::vector<int>({ 0, 1, 2, 3, 4 }), seen);
    // Odd values 1 and 3 go, leaving 0, 2, 4 in their order.
    ring.remove_if([](int v) { return v % 2 == 1; });
    seen.clear();
    for (int value : ring)
        seen.push_back(value);
    EXPECT_EQ(std::vector<int>({ 0, 2, 4 }), seen);
}

TEST(SteadyTrafficTest, EnvelopeEncodeAndParseDoNotAllocate)
{
    const std::string body(900, 'b');
    CMsgBuf out(2000034, 327683, body.data(), uint16_t(body.size()));
    // The buffer holds exactly one header plus the 900-byte body, the size Parse is given.
    std::vector<char> wire(CMsgBuf::HeaderSize + body.size());
    // The same receiving message is reused every round, so Parse must fill it in place without
    // allocating.
    CMsgBuf in;
    EXPECT_EQ(0u, AllocationsDuring([&] {
        for (int i = 0; i < 100; ++i) {
            // EncodeHeader returns how many bytes it wrote, which is 16 here; the body is copied
            // right after HeaderSize bytes.
            ASSERT_EQ(16, out.EncodeHeader(wire.data()));
            std::copy(body.begin(), body.end(), wire.begin() + CMsgBuf::HeaderSize);
            ASSERT_TRUE(in.Parse(wire.data(), wire.size()));
        }
    }));
    // The body read by the last Parse must match the one encoded, byte for byte.
    EXPECT_EQ(body, std::string(in.GetBody(), in.GetBodyLength()));
}

} // namespace
