// The engine's memory pool: first-fit reuse, heap allocation with its
// warning, refusal of foreign and already-free blocks, leases, failure of
// the heap and use from many threads.
#include "MemoryPool.h"

#include "EnvelopeTestSupport.h"
#include "FailingHeap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Builds the exact text the pool traces when it takes a block from the heap, so tests compare
// whole lines; for 20000 it yields the warning ending in "size = 20000".
std::string HeapWarning(uint32_t size)
{
    return "Warning! allocating heap memory in CMemoryPool, size = " + std::to_string(size);
}

// Zero and every tested size above 0x40000000 are refused before the pool does anything: both
// Alloc forms give null, the lease form clears the lease from 77 to 0, no block is recorded and
// nothing is traced.
TEST(MemoryPool, RefusesZeroAndSizesAboveOneGiB)
{
    CMemoryPool pool;
    TraceCapture trace;
    // 0x40000001 is one byte past the limit; 0x80000000 and 0xFFFFFFFF check sizes near the top of
    // the 32-bit range as well.
    for (uint32_t size : { 0u, 0x40000001u, 0x80000000u, 0xFFFFFFFFu }) {
        SCOPED_TRACE(size);
        uint32_t lease = 77;
        EXPECT_EQ(nullptr, pool.Alloc(size));
        EXPECT_EQ(nullptr, pool.Alloc(size, lease));
        EXPECT_EQ(0u, lease);
    }
    EXPECT_EQ(0u, pool.GetBlockCount());
    EXPECT_TRUE(trace.Lines().empty());
}

// A fresh pool has no free block, so the first request goes to the heap: the block is recorded
// with its exact size and counts as in use, and exactly one level-2 line, from a file whose name
// contains MemoryPool, carries the warning.
TEST(MemoryPool, HeapAllocationIsRecordedAndTracedAtLevelTwo)
{
    CMemoryPool pool;
    TraceCapture trace;
    void* block = pool.Alloc(20000);
    ASSERT_NE(nullptr, block);
    std::memset(block, 0xAB, 20000); // the whole block is usable
    EXPECT_EQ(20000u, pool.GetBlockSize(block));
    EXPECT_EQ(1u, pool.GetBlockCount());
    EXPECT_EQ(0u, pool.GetFreeCount());
    EXPECT_FALSE(pool.IsFree(block));

    const std::vector<TraceCapture::Line> lines = trace.Lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(2u, lines[0].level);
    EXPECT_NE(std::string::npos, lines[0].file.find("MemoryPool"));
    EXPECT_EQ(HeapWarning(20000), lines[0].text);
}

// A freed block serves any later request no larger than its recorded size: 16369 fits in 20000, so
// the same pointer comes back, its size stays 20000 and no heap warning appears.
TEST(MemoryPool, FreedBlockIsReusedForASmallerSizeWithoutHeapAllocation)
{
    CMemoryPool pool;
    void* block = pool.Alloc(20000);
    ASSERT_NE(nullptr, block);
    EXPECT_TRUE(pool.Free(block));
    EXPECT_TRUE(pool.IsFree(block));
    EXPECT_EQ(1u, pool.GetFreeCount());

    // The capture starts only after the first Alloc so that the heap warning of that Alloc is not
    // counted.
    TraceCapture trace;
    EXPECT_EQ(block, pool.Alloc(16369));
    EXPECT_EQ(20000u, pool.GetBlockSize(block)); // keeps its recorded size
    EXPECT_EQ(0u, pool.GetFreeCount());
    EXPECT_EQ(1u, pool.GetBlockCount());
    EXPECT_TRUE(trace.Lines().empty()); // a reused block is never traced
}

// A request one byte larger than the only free block (20001 against 20000) cannot reuse it: a new
// heap block is made, the smaller one stays listed, and the pool then records two blocks and one
// warning.
TEST(MemoryPool, LargerSizeThanAnyFreeBlockComesFromTheHeap)
{
    CMemoryPool pool;
    void* small = pool.Alloc(20000);
    ASSERT_TRUE(pool.Free(small));

    TraceCapture trace;
    void* large = pool.Alloc(20001);
    ASSERT_NE(nullptr, large);
    EXPECT_NE(small, large);
    EXPECT_EQ(20001u, pool.GetBlockSize(large));
    EXPECT_TRUE(pool.IsFree(small)); // the smaller block still waits
    EXPECT_EQ(2u, pool.GetBlockCount());
    EXPECT_EQ(std::vector<std::string>{ HeapWarning(20001) }, trace.TextsFrom("MemoryPool"));
}

// Alloc walks the free list from its head and takes the first entry large enough. For 150: a(100)
// is too small, b(300) fits and is taken although c(200) would waste less; the next 150 skips a
// and takes c; only the 50 finally takes a.
TEST(MemoryPool, FirstFitTakesTheOldestLargeEnoughEntry)
{
    CMemoryPool pool;
    void* a = pool.Alloc(100);
    void* b = pool.Alloc(300);
    void* c = pool.Alloc(200);
    // Free list in order: a(100), b(300), c(200).
    ASSERT_TRUE(pool.Free(a));
    ASSERT_TRUE(pool.Free(b));
    ASSERT_TRUE(pool.Free(c));

    EXPECT_EQ(b, pool.Alloc(150)); // not the best fit c
    EXPECT_EQ(c, pool.Alloc(150));
    EXPECT_EQ(a, pool.Alloc(50));
    EXPECT_EQ(0u, pool.GetFreeCount());
    EXPECT_EQ(3u, pool.GetBlockCount());
}

// Freeing b before a lists b first, so two equal requests get b and then a: a returned block is
// appended behind the others.
TEST(MemoryPool, ReturnedBlocksJoinTheTailOfTheFreeList)
{
    CMemoryPool pool;
    void* a = pool.Alloc(500);
    void* b = pool.Alloc(500);
    ASSERT_TRUE(pool.Free(b));
    ASSERT_TRUE(pool.Free(a));
    EXPECT_EQ(b, pool.Alloc(500));
    EXPECT_EQ(a, pool.Alloc(500));
}

// Free accepts only the start of a block that this pool handed out: null, a stack address, an
// unrelated heap buffer, an address one byte into a pool block and a block of another pool are all
// refused. Both Free forms fail, GetBlockSize gives 0, and neither pool's counts or states change.
TEST(MemoryPool, FreeRefusesNullForeignAndInteriorPointers)
{
    CMemoryPool pool;
    char* block = static_cast<char*>(pool.Alloc(1000));
    ASSERT_NE(nullptr, block);
    int onStack = 0;
    std::vector<char> onHeap(1000);
    // A second instance shows each pool keeps its own records, apart from the engine's singleton.
    CMemoryPool other;
    void* othersBlock = other.Alloc(1000);

    const void* foreign[] = { nullptr, &onStack, onHeap.data(), block + 1, othersBlock };
    for (const void* p : foreign) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(pool.Free(const_cast<void*>(p)));
        EXPECT_FALSE(pool.Free(const_cast<void*>(p), 1));
        EXPECT_EQ(0u, pool.GetBlockSize(p));
    }
    EXPECT_EQ(0u, pool.GetFreeCount());
    EXPECT_EQ(1u, pool.GetBlockCount());
    EXPECT_FALSE(pool.IsFree(block));
    EXPECT_FALSE(other.IsFree(othersBlock));
}

// A second Free of the same block fails and the free count stays 1, so the next two equal requests
// receive different blocks.
TEST(MemoryPool, ABlockGoesBackOnlyOnce)
{
    CMemoryPool pool;
    void* block = pool.Alloc(1000);
    ASSERT_TRUE(pool.Free(block));
    EXPECT_FALSE(pool.Free(block));
    EXPECT_EQ(1u, pool.GetFreeCount());

    // Had the second return been taken, two later users would share it.
    void* first = pool.Alloc(1000);
    void* second = pool.Alloc(1000);
    EXPECT_EQ(block, first);
    EXPECT_NE(first, second);
}

// Alloc with a lease hands out a nonzero number, and Free with a lease succeeds only when the
// number matches the block's current holder. A Free without a lease still returns the block, and
// the next Alloc issues a different number, so the first number can no longer release it.
TEST(MemoryPool, LeaseGuardsAgainstAStaleHolder)
{
    CMemoryPool pool;
    uint32_t firstLease = 0;
    void* block = pool.Alloc(1000, firstLease);
    ASSERT_NE(nullptr, block);
    EXPECT_NE(0u, firstLease);

    EXPECT_FALSE(pool.Free(block, firstLease + 1)); // not the holder's number
    EXPECT_FALSE(pool.IsFree(block));

    // Somebody returns the block without the lease, a new holder takes it...
    ASSERT_TRUE(pool.Free(block));
    uint32_t secondLease = 0;
    ASSERT_EQ(block, pool.Alloc(10, secondLease));
    EXPECT_NE(firstLease, secondLease);

    // ...and the first holder's late return must not take it from the second.
    EXPECT_FALSE(pool.Free(block, firstLease));
    EXPECT_FALSE(pool.IsFree(block));
    EXPECT_EQ(0u, pool.GetFreeCount());

    EXPECT_TRUE(pool.Free(block, secondLease));
    // Once the block is back, even the holder's correct number cannot return it a second time.
    EXPECT_FALSE(pool.Free(block, secondLease));
    EXPECT_EQ(1u, pool.GetFreeCount());
}

// While the heap refuses 123457 bytes, Alloc gives null, clears the lease from 5 to 0, records no
// block and traces no warning. Once the Refuse object is gone the same size succeeds, and making
// that call on another thread shows the failed call did not leave the pool's lock held.
TEST(MemoryPool, ExhaustedHeapGivesNullAndLeavesThePoolUsable)
{
    CMemoryPool pool;
    TraceCapture trace;
    {
        FailingHeap::Refuse refuse(123457);
        uint32_t lease = 5;
        EXPECT_EQ(nullptr, pool.Alloc(123457, lease));
        EXPECT_EQ(0u, lease);
    }
    EXPECT_EQ(0u, pool.GetBlockCount());
    EXPECT_TRUE(trace.TextsFrom("MemoryPool").empty());

    // The mutex was released: another thread gets through.
    void* fromOtherThread = nullptr;
    std::thread worker([&] { fromOtherThread = pool.Alloc(123457); });
    worker.join();
    EXPECT_NE(nullptr, fromOtherThread);
    EXPECT_EQ(1u, pool.GetBlockCount());
}

// Eight threads each run 500 rounds of Alloc, fill with the thread's own mark, yield, check, Free.
// A null block, a byte overwritten by another thread's mark, or a refused Free each count as a
// clash.
TEST(MemoryPool, ThreadsNeverShareABlock)
{
    CMemoryPool pool;
    const int threads = 8;
    const int rounds = 500;
    std::atomic<int> clashes(0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&pool, &clashes, t] {
            const unsigned char mark = static_cast<unsigned char>(t + 1);
            for (int r = 0; r < rounds; ++r) {
                // (r*7+t)%5 picks one of five sizes, 16369 to 20369 in steps of 1000; for t=2 and
                // r=3 it gives 23%5=3, so 19369 bytes.
                const uint32_t size = 16369u + uint32_t((r * 7 + t) % 5) * 1000u;
                uint32_t lease = 0;
                unsigned char* block = static_cast<unsigned char*>(pool.Alloc(size, lease));
                if (block == nullptr) {
                    ++clashes;
                    continue;
                }
                std::memset(block, mark, size);
                std::this_thread::yield();
                // Sampling every 997th byte keeps the check cheap while still spreading it over
                // the whole block.
                for (uint32_t i = 0; i < size; i += 997) {
                    if (block[i] != mark) {
                        ++clashes;
                        break;
                    }
                }
                if (!pool.Free(block, lease))
                    ++clashes;
            }
        });
    }
    for (std::thread& w : workers)
        w.join();

    EXPECT_EQ(0, clashes.load());
    // Every block is back, once, and the pool stopped growing at what the
    // threads held at the same time.
    EXPECT_EQ(pool.GetBlockCount(), pool.GetFreeCount());
    // The bound of 40 is 8 threads times the 5 sizes.
    EXPECT_LE(pool.GetBlockCount(), size_t(threads) * 5);
}

// GetInstance returns the same object on repeated calls and when called from another thread.
TEST(MemoryPool, TheEngineHasOnePool)
{
    EXPECT_EQ(&CMemoryPool::GetInstance(), &CMemoryPool::GetInstance());
    CMemoryPool* fromOtherThread = nullptr;
    std::thread worker([&] { fromOtherThread = &CMemoryPool::GetInstance(); });
    worker.join();
    EXPECT_EQ(&CMemoryPool::GetInstance(), fromOtherThread);
}

} // namespace
