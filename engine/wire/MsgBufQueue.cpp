/*
 * Keeps waiting messages and spare buffers on two rings. A push takes the oldest spare buffer (or
 * creates one), copies the message into it and appends it to the waiting ring. PopFront passes the
 * oldest waiting buffer to the caller, and Recycle empties a buffer and puts it back on the spare
 * ring.
 */
#include "MsgBufQueue.h"

#include <new>

CMsgBufQueue::CMsgBufQueue(size_t capacity)
    : m_capacity(capacity)
{
}

CMsgBufQueue::~CMsgBufQueue()
{
    for (CMsgBuf* msg : m_waiting)
        delete msg;
    for (CMsgBuf* msg : m_free)
        delete msg;
}

bool CMsgBufQueue::PushBackCopy(const CMsgBuf& msg)
{
    if (IsFull())
        return false;
    CMsgBuf* slot = nullptr;
    if (!m_free.empty()) {
        // The oldest spare buffer is reused first.
        slot = m_free.front();
        m_free.pop_front();
    } else {
        slot = new (std::nothrow) CMsgBuf;
        if (slot == nullptr)
            return false;
        ++m_bufferCount;
        // Room on both rings for every buffer, so that no later push allocates.
        try {
            m_free.reserve(m_bufferCount);
            m_waiting.reserve(m_bufferCount);
        } catch (const std::bad_alloc&) {
            // Undoing the new buffer keeps m_bufferCount equal to the number of buffers the queue
            // owns.
            delete slot;
            --m_bufferCount;
            return false;
        }
    }
    *slot = msg;
    if (slot->IsEmpty()) {  // the pool could not hold the body
        // The buffer stays owned and becomes a spare, so a refused push loses nothing.
        m_free.push_back(slot);
        return false;
    }
    m_waiting.push_back(slot);
    return true;
}

CMsgBuf* CMsgBufQueue::PopFront()
{
    if (m_waiting.empty())
        return nullptr;
    CMsgBuf* msg = m_waiting.front();
    m_waiting.pop_front();
    return msg;
}

void CMsgBufQueue::Recycle(CMsgBuf* msg)
{
    if (msg == nullptr)
        return;
    // Reset gives any pool block back before the buffer waits as a spare, so spares hold no pool
    // memory.
    msg->Reset();
    m_free.push_back(msg);
}
