// CMemoryPool: the engine's process-wide store of large message bodies.
//
// Bodies longer than a CMsgBuf's inline area (16367 bytes) live in blocks
// of this pool. A block is obtained from the heap the first time no free
// block is large enough, and from then on it circulates between its users
// and the free list until the pool itself is destroyed (library unload);
// a steady stream of large messages therefore stops allocating once the
// free list holds enough blocks.
//
// Ownership is single: a block is either on the free list or held by
// exactly one user, and it goes back exactly once. Free refuses a pointer
// the pool never handed out and a block that is already free, so that no
// path can put one block on the free list twice (two later messages would
// then share one body). Users that keep a block across hand-overs (CMsgBuf)
// also hold the lease number of their allocation and give it back with
// Free(block, lease): a stale holder, whose block was returned by someone
// else and handed out again, is refused as well.
//
// Every operation runs under the pool's one PTLib mutex (m_mutex); any
// engine thread may call any operation.
#pragma once

#include <ptlib.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class CMemoryPool
{
public:
    // Largest block the pool hands out (1 GiB).
    static constexpr uint32_t MaxBlockSize = 0x40000000u;

    CMemoryPool();
    // Gives every block the pool ever obtained back to the heap, including
    // blocks still held by users: the pool must outlive every holder.
    ~CMemoryPool();

    CMemoryPool(const CMemoryPool&) = delete;
    CMemoryPool& operator=(const CMemoryPool&) = delete;

    // The engine's one pool, created on first use and destroyed when the
    // library is unloaded (or the process ends).
    static CMemoryPool& GetInstance();

    // A block of at least `size` bytes: the first free block whose recorded
    // size is large enough, else a new heap block of exactly `size` bytes
    // (traced at level 2). Null for size 0, a size above MaxBlockSize, or
    // when the heap is exhausted.
    void* Alloc(uint32_t size);

    // As Alloc, and stores in `lease` the number of this allocation, which
    // only the holder of the block knows; Free(block, lease) checks it.
    void* Alloc(uint32_t size, uint32_t& lease);

    // Puts a block back at the tail of the free list. False (and nothing
    // changes) for null, for a pointer the pool never handed out, and for a
    // block that is already free.
    bool Free(void* block);

    // As Free, and also refuses when `lease` is not the number of the
    // block's current allocation.
    bool Free(void* block, uint32_t lease);

    // Recorded size of a block of this pool (the size first requested for
    // it), or 0 when the pointer is not one of the pool's blocks.
    uint32_t GetBlockSize(const void* block) const;

    // True when `block` is one of the pool's blocks and waits on the free list.
    bool IsFree(const void* block) const;

    // Number of blocks waiting on the free list / obtained from the heap.
    size_t GetFreeCount() const;
    size_t GetBlockCount() const;

private:
    struct FreeEntry
    {
        void* block;
        uint32_t size;
    };

    struct BlockInfo
    {
        uint32_t size;   // size first requested for the block
        uint32_t lease;  // number of the current (or last) allocation
        bool isFree;     // on the free list
    };

    bool FreeLocked(void* block, const uint32_t* lease);

    mutable PMutex m_mutex;             // guards everything below
    // Returned blocks, oldest first. Its capacity grows with the block map
    // (in Alloc, which is allocating anyway), so Free never allocates.
    std::vector<FreeEntry> m_freeList;
    std::map<void*, BlockInfo> m_blocks; // every block from the heap
    uint32_t m_lastLease;
};
