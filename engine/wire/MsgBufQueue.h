// CMsgBufQueue: a first-in first-out queue of received messages whose
// buffers are recycled. The queue owns every CMsgBuf it ever created; a
// message handed in is copied into a buffer from the free list (only the
// header and bodyLength bytes of body, never the whole inline area), and a
// buffer taken out goes back to the free list once its message is handled.
// After warm-up (as many buffers as messages ever waited at once) neither
// direction allocates: bodies up to 16367 bytes stay inline, larger ones
// reuse pool blocks.
//
// A capacity bounds the number of waiting messages (0: no bound); a full
// queue refuses the copy and the caller decides what that means.
//
// No lock: the owner's mutex guards it. A buffer taken with PopFront belongs
// to the caller until it is handed back with Recycle.
#pragma once

#include "MsgWrapper.h"
#include "Ring.h"

#include <cstddef>

class CMsgBufQueue
{
public:
    explicit CMsgBufQueue(size_t capacity = 0);
    // Deletes every buffer it owns; buffers taken and not handed back are
    // the caller's to Recycle before the queue goes.
    ~CMsgBufQueue();

    CMsgBufQueue(const CMsgBufQueue&) = delete;
    CMsgBufQueue& operator=(const CMsgBufQueue&) = delete;

    // Bound on waiting messages; 0 for none. Lowering it keeps what waits.
    void SetCapacity(size_t capacity) { m_capacity = capacity; }
    size_t GetCapacity() const { return m_capacity; }
    bool IsFull() const { return m_capacity != 0 && m_waiting.size() >= m_capacity; }

    // Appends a copy of `msg`. False, nothing queued, when the queue is full
    // or the pool cannot hold the body.
    bool PushBackCopy(const CMsgBuf& msg);

    // The oldest message, now the caller's; null when none waits.
    CMsgBuf* PopFront();

    // Gives a buffer taken with PopFront back (its pool block is released).
    void Recycle(CMsgBuf* msg);

    // Recycles, in place, every waiting message for which `drop` is true.
    template <typename Pred>
    void RemoveIf(Pred drop)
    {
        for (CMsgBuf* msg : m_waiting)
            if (drop(*msg))
                Recycle(msg);
        m_waiting.remove_if([this](CMsgBuf* msg) { return IsRecycled(msg); });
    }

    size_t Size() const { return m_waiting.size(); }
    bool Empty() const { return m_waiting.empty(); }
    // Buffers created so far (waiting, free or in a caller's hands).
    size_t GetBufferCount() const { return m_bufferCount; }

private:
    bool IsRecycled(const CMsgBuf* msg) const { return msg->IsEmpty(); }

    size_t m_capacity;
    size_t m_bufferCount = 0;
    CRing<CMsgBuf*> m_waiting;
    CRing<CMsgBuf*> m_free;
};
