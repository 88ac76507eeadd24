// Helpers of the envelope and memory-pool tests.
#pragma once

#include "MemoryPool.h"
#include "TraceCapture.h"

#include <ptlib.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using kivtest::TraceCapture;

// Takes every block off the free list of the engine's pool for the life of
// the object, so that the next large body must come from the heap whatever
// earlier cases left behind.
class FreeListHold
{
public:
    FreeListHold()
    {
        CMemoryPool& pool = CMemoryPool::GetInstance();
        while (pool.GetFreeCount() != 0) {
            uint32_t lease = 0;
            void* block = pool.Alloc(1, lease);
            if (block == nullptr)
                break;
            m_blocks.push_back(std::make_pair(block, lease));
        }
    }

    ~FreeListHold()
    {
        for (const auto& held : m_blocks)
            CMemoryPool::GetInstance().Free(held.first, held.second);
    }

    FreeListHold(const FreeListHold&) = delete;
    FreeListHold& operator=(const FreeListHold&) = delete;

private:
    std::vector<std::pair<void*, uint32_t>> m_blocks;
};
