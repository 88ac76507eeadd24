// Replaces the program's operator new/delete so that a test can make the
// heap refuse one allocation size, as an exhausted heap would. Include in
// exactly one source file of a test program.
//
// Everything else is served by malloc/free, so the sanitizers still see
// every allocation.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace FailingHeap {

// Allocations of exactly this many bytes throw std::bad_alloc; 0 = none.
inline std::atomic<std::size_t>& FailSize()
{
    static std::atomic<std::size_t> size(0);
    return size;
}

inline void* Allocate(std::size_t size)
{
    if (size != 0 && size == FailSize().load())
        throw std::bad_alloc();
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

// Makes allocations of `size` bytes fail for the life of the object.
class Refuse
{
public:
    explicit Refuse(std::size_t size) { FailSize().store(size); }
    ~Refuse() { FailSize().store(0); }
    Refuse(const Refuse&) = delete;
    Refuse& operator=(const Refuse&) = delete;
};

} // namespace FailingHeap

void* operator new(std::size_t size) { return FailingHeap::Allocate(size); }
void* operator new[](std::size_t size) { return FailingHeap::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return FailingHeap::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return FailingHeap::Allocate(size);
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
