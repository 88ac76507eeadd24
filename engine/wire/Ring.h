// CRing: a double-ended queue of small values (buffer pointers, queue
// entries) in one circular array. Unlike a linked list it takes no heap node
// per element, and unlike a chunked deque it never gives memory back and
// takes it again as elements come and go: once the array is as large as the
// most elements ever held, pushing and popping allocate nothing. The array
// doubles when a push finds it full, so no caller depends on a bound.
//
// No lock: the owner's mutex guards it.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

template <typename T>
class CRing
{
public:
    explicit CRing(size_t capacity = 0) { reserve(capacity); }

    bool empty() const { return m_count == 0; }
    size_t size() const { return m_count; }
    size_t capacity() const { return m_slots.size(); }

    // Makes room for `capacity` elements without further allocation.
    void reserve(size_t capacity)
    {
        if (capacity <= m_slots.size())
            return;
        std::vector<T> slots(capacity);
        for (size_t i = 0; i < m_count; ++i)
            slots[i] = std::move((*this)[i]);
        m_slots.swap(slots);
        m_head = 0;
    }

    T& front() { return m_slots[m_head]; }
    const T& front() const { return m_slots[m_head]; }
    T& back() { return (*this)[m_count - 1]; }

    // The element at position i from the front.
    T& operator[](size_t i) { return m_slots[Wrap(m_head + i)]; }
    const T& operator[](size_t i) const { return m_slots[Wrap(m_head + i)]; }

    void push_back(const T& value)
    {
        Grow();
        m_slots[Wrap(m_head + m_count)] = value;
        ++m_count;
    }

    void push_front(const T& value)
    {
        Grow();
        m_head = m_head == 0 ? m_slots.size() - 1 : m_head - 1;
        m_slots[m_head] = value;
        ++m_count;
    }

    void pop_front()
    {
        m_head = Wrap(m_head + 1);
        --m_count;
    }

    void clear()
    {
        m_head = 0;
        m_count = 0;
    }

    // Keeps, in order, the elements for which `drop` is false.
    template <typename Pred>
    void remove_if(Pred drop)
    {
        size_t kept = 0;
        for (size_t i = 0; i < m_count; ++i) {
            if (!drop((*this)[i])) {
                if (kept != i)
                    (*this)[kept] = std::move((*this)[i]);
                ++kept;
            }
        }
        m_count = kept;
    }

    // Front-to-back iteration, as range-for uses it.
    template <typename Ring, typename Value>
    class Iterator
    {
    public:
        Iterator(Ring* ring, size_t i) : m_ring(ring), m_i(i) {}
        Value& operator*() const { return (*m_ring)[m_i]; }
        Value* operator->() const { return &(*m_ring)[m_i]; }
        Iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_i != other.m_i; }
        bool operator==(const Iterator& other) const { return m_i == other.m_i; }

    private:
        Ring* m_ring;
        size_t m_i;
    };
    typedef Iterator<CRing, T> iterator;
    typedef Iterator<const CRing, const T> const_iterator;
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, m_count); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_count); }

private:
    size_t Wrap(size_t i) const { return i >= m_slots.size() ? i - m_slots.size() : i; }
    void Grow()
    {
        if (m_count == m_slots.size())
            reserve(m_slots.empty() ? 16 : m_slots.size() * 2);
    }

    std::vector<T> m_slots;
    size_t m_head = 0;   // slot of the front element
    size_t m_count = 0;  // elements held
};
