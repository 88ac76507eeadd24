// Records other members sent, on their way from the engine's threads to a
// module's window thread. The module's frame owns the queue; the module
// object the engine holds shares it, so either may go first. Only a wake-up
// travels in the frame's posted message, never a pointer that anybody on the
// desktop could post. The whiteboard and the shared browser keep one each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

class CRecordQueue
{
public:
  // Any thread: queues a copy; false when there is nothing to copy or no
  // memory. *serial names the copy for Withdraw.
  bool Push(const void* record, size_t length, uint64_t* serial)
  {
    if (record == nullptr || length == 0)
      return false;
    try {
      const uint8_t* p = static_cast<const uint8_t*>(record);
      std::vector<uint8_t> copy(p, p + length);
      std::lock_guard<std::mutex> lock(m_lock);
      *serial = m_nextSerial++;
      m_queue.push_back(Queued{*serial, std::move(copy)});
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  // Any thread: the copy's frame is gone; it goes, unless a wake-up already
  // took it.
  void Withdraw(uint64_t serial)
  {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it)
      if (it->serial == serial) {
        m_queue.erase(it);
        return;
      }
  }

  // The window thread: the oldest record; false when none waits.
  bool Pop(std::vector<uint8_t>* record)
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_queue.empty())
      return false;
    record->swap(m_queue.front().record);
    m_queue.pop_front();
    return true;
  }

private:
  struct Queued
  {
    uint64_t serial;
    std::vector<uint8_t> record;
  };
  std::mutex m_lock;  // guards the queue and the serial number
  std::deque<Queued> m_queue;
  uint64_t m_nextSerial = 0;
};
