#include "JitterBuffer.h"

namespace sonarel {

void CJitterBuffer::Reset()
{
  for (Slot& slot : m_slots)
    slot.used = false;
  m_count = 0;
  m_started = false;
  m_playing = false;
}

bool CJitterBuffer::Push(uint16_t sequence, const Frame& frame)
{
  if (frame.size() != kFrameSamples) {
    ++m_dropped;
    return false;
  }
  if (!m_started) {
    m_started = true;
    m_next = sequence;
    m_highest = sequence;
  }
  // Distance ahead of the next frame to play, in 16-bit sequence space.
  int ahead = static_cast<int16_t>(static_cast<uint16_t>(sequence - m_next));
  if (ahead < 0 && !m_playing &&
      static_cast<uint16_t>(m_highest - sequence) < kCapacity) {
    // Still filling: an earlier frame moves the start back.
    m_next = sequence;
    ahead = 0;
  }
  else if (ahead < 0 && ahead > -kLateWindow) {
    ++m_dropped;  // its time has passed
    return false;
  }
  if (ahead < 0 || static_cast<std::size_t>(ahead) >= kCapacity) {
    // The sender jumped (a restart, or we fell far behind): start again
    // from this frame.
    m_dropped += static_cast<uint32_t>(m_count);
    Reset();
    m_started = true;
    m_next = sequence;
    m_highest = sequence;
  }
  Slot& slot = m_slots[sequence % kCapacity];
  if (slot.used) {
    ++m_dropped;
    return false;
  }
  slot.used = true;
  slot.sequence = sequence;
  slot.frame = frame;
  ++m_count;
  if (static_cast<int16_t>(static_cast<uint16_t>(sequence - m_highest)) > 0)
    m_highest = sequence;
  return true;
}

bool CJitterBuffer::Pop(Frame& frame)
{
  if (!m_playing) {
    if (m_count < kPrefill)
      return false;
    m_playing = true;
    // Begin at the oldest frame held.
    while (!m_slots[m_next % kCapacity].used)
      ++m_next;
  }
  if (m_count == 0) {
    m_playing = false;  // ran dry: fill again before playing on
    return false;
  }
  Slot& slot = m_slots[m_next % kCapacity];
  if (slot.used && slot.sequence == m_next) {
    frame.swap(slot.frame);
    slot.used = false;
    --m_count;
  }
  else {
    frame.assign(kFrameSamples, 0);
    ++m_concealed;
  }
  ++m_next;
  return true;
}

}  // namespace sonarel
