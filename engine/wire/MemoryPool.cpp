#include "MemoryPool.h"

#include <new>

CMemoryPool::CMemoryPool()
    : m_lastLease(0)
{
}

CMemoryPool::~CMemoryPool()
{
    PWaitAndSignal lock(m_mutex);
    for (std::map<void*, BlockInfo>::iterator it = m_blocks.begin(); it != m_blocks.end(); ++it)
        ::operator delete(it->first);
    m_blocks.clear();
    m_freeList.clear();
}

CMemoryPool& CMemoryPool::GetInstance()
{
    static CMemoryPool pool;
    return pool;
}

void* CMemoryPool::Alloc(uint32_t size)
{
    uint32_t lease = 0;
    return Alloc(size, lease);
}

void* CMemoryPool::Alloc(uint32_t size, uint32_t& lease)
{
    lease = 0;
    if (size == 0 || size > MaxBlockSize)
        return nullptr;

    PWaitAndSignal lock(m_mutex);

    // First fit: a reused block keeps its recorded size, which may be
    // larger than asked.
    for (std::vector<FreeEntry>::iterator it = m_freeList.begin(); it != m_freeList.end(); ++it) {
        if (it->size < size)
            continue;
        void* block = it->block;
        m_freeList.erase(it);
        BlockInfo& info = m_blocks[block];
        info.isFree = false;
        info.lease = ++m_lastLease;
        lease = info.lease;
        return block;
    }

    void* block = nullptr;
    try {
        block = ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    try {
        // Room for every block on the free list at once, so that Free
        // never has to allocate.
        m_freeList.reserve(m_blocks.size() + 1);
        BlockInfo info = { size, ++m_lastLease, false };
        m_blocks.insert(std::make_pair(block, info));
        lease = info.lease;
    } catch (const std::bad_alloc&) {
        // A block the map does not know could never come back: give it up.
        ::operator delete(block);
        return nullptr;
    }

    PTRACE(2, "Warning! allocating heap memory in CMemoryPool, size = " << size);
    return block;
}

bool CMemoryPool::Free(void* block)
{
    if (block == nullptr)
        return false;
    PWaitAndSignal lock(m_mutex);
    return FreeLocked(block, nullptr);
}

bool CMemoryPool::Free(void* block, uint32_t lease)
{
    if (block == nullptr)
        return false;
    PWaitAndSignal lock(m_mutex);
    return FreeLocked(block, &lease);
}

bool CMemoryPool::FreeLocked(void* block, const uint32_t* lease)
{
    std::map<void*, BlockInfo>::iterator it = m_blocks.find(block);
    if (it == m_blocks.end() || it->second.isFree)
        return false;
    if (lease != nullptr && *lease != it->second.lease)
        return false;
    // The free list has room for every block (reserved when the block was
    // obtained), so this never allocates.
    FreeEntry entry = { block, it->second.size };
    m_freeList.push_back(entry);
    it->second.isFree = true;
    return true;
}

uint32_t CMemoryPool::GetBlockSize(const void* block) const
{
    PWaitAndSignal lock(m_mutex);
    std::map<void*, BlockInfo>::const_iterator it = m_blocks.find(const_cast<void*>(block));
    return it == m_blocks.end() ? 0 : it->second.size;
}

bool CMemoryPool::IsFree(const void* block) const
{
    PWaitAndSignal lock(m_mutex);
    std::map<void*, BlockInfo>::const_iterator it = m_blocks.find(const_cast<void*>(block));
    return it != m_blocks.end() && it->second.isFree;
}

size_t CMemoryPool::GetFreeCount() const
{
    PWaitAndSignal lock(m_mutex);
    return m_freeList.size();
}

size_t CMemoryPool::GetBlockCount() const
{
    PWaitAndSignal lock(m_mutex);
    return m_blocks.size();
}
