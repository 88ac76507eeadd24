// Where a virtual operation stands in its class's table, read from the
// pointer to it: the window tests check the declared order of the
// library's interfaces with it.
#pragma once

#include <cstddef>
#include <cstring>

// The table slot of a virtual member function, as the compiler's
// pointer-to-member holds it (one more than the slot's byte offset). The
// virtual destructor takes the first two slots (the complete object's and
// the deleting one), so the n-th virtual operation after it sits in slot
// n + 1. -1 when the function is not virtual, or not in the class's own
// (first) table.
template <typename Member>
long SlotOf(Member member)
{
    struct {
        std::ptrdiff_t ptr;
        std::ptrdiff_t adjust;
    } raw;
    static_assert(sizeof(raw) == sizeof(member), "a pointer to a member function is two words");
    std::memcpy(&raw, &member, sizeof(raw));
    if (!(raw.ptr & 1) || raw.adjust != 0)
        return -1;
    return static_cast<long>((raw.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*))) - 1;
}
