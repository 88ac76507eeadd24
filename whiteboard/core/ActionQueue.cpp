/*
 * Keeps a mutex-guarded FIFO of record copies, each tagged with a rising serial. Any thread may
 * push a copy, and a producer may withdraw its own copy by serial. The window thread pops records
 * in the order they arrived.
 */
#include "ActionQueue.h"

#include <new>

namespace plax {

bool CActionQueue::Push(const void* record, size_t length, uint64_t* serial)
{
  if (!record || length == 0)
    return false;
  try {
    const uint8_t* p = static_cast<const uint8_t*>(record);
    // The copy is made before the lock is taken; a bad_alloc leaves both the queue and the serial
    // counter untouched.
    std::vector<uint8_t> copy(p, p + length);
    std::lock_guard<std::mutex> lock(m_lock);
    *serial = m_nextSerial++;
    m_queue.push_back(Queued{*serial, std::move(copy)});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void CActionQueue::Withdraw(uint64_t serial)
{
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto it = m_queue.begin(); it != m_queue.end(); ++it)
    if (it->serial == serial) {
      m_queue.erase(it);
      return;
    }
}

bool CActionQueue::Pop(std::vector<uint8_t>* record)
{
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_queue.empty())
    return false;
  // The swap takes the buffer out without copying it; the caller's old contents are freed with the
  // popped entry.
  record->swap(m_queue.front().record);
  m_queue.pop_front();
  return true;
}

} // namespace plax
