// Records other members sent, on their way from the engine's threads to the
// whiteboard's window thread. The frame owns the queue; the module interface
// the engine holds shares it, so either may go first. Only a wake-up travels
// in the frame's posted message, never a pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace plax {

class CActionQueue
{
public:
  // Any thread: queues a copy; false when there is nothing to copy or no
  // memory. *serial names the copy for Withdraw.
  bool Push(const void* record, size_t length, uint64_t* serial);
  // Any thread: the copy's frame is gone; it goes, unless a wake-up already
  // took it.
  void Withdraw(uint64_t serial);
  // The window thread: the oldest record; false when none waits.
  bool Pop(std::vector<uint8_t>* record);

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

} // namespace plax
