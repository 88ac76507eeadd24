// Replaces the program's operator new/delete with ones that count every
// allocation, so that a test can pin a path that must not allocate once it
// has warmed up. Include in exactly one source file of a test program.
//
// Everything is served by malloc/free, so the sanitizers still see every
// allocation.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace CountingHeap {

inline std::atomic<uint64_t>& Count()
{
    static std::atomic<uint64_t> count(0);
    return count;
}

inline void* Allocate(std::size_t size)
{
    Count().fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

// Heap allocations made by every thread while `body` runs.
template <typename Body>
uint64_t AllocationsDuring(Body body)
{
    const uint64_t before = Count().load();
    body();
    return Count().load() - before;
}

} // namespace CountingHeap

void* operator new(std::size_t size) { return CountingHeap::Allocate(size); }
void* operator new[](std::size_t size) { return CountingHeap::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return CountingHeap::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return CountingHeap::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
