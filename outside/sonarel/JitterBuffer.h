// The receive side of one sender (one SSRC): frames by RTP sequence number
// in a ring of fixed size, played out one per 20 ms once a few are there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "VoiceCodecs.h"

namespace sonarel {

class CJitterBuffer
{
public:
  static constexpr std::size_t kCapacity = 16;  // 320 ms
  static constexpr std::size_t kPrefill = 2;    // frames waited for before playing
  static constexpr int kLateWindow = 50;        // frames this far behind are late, beyond a restart

  // Takes a frame. Late frames (up to a second behind what was played) and
  // duplicates are dropped; a frame further off restarts the buffer from it. Returns
  // false when the frame was dropped.
  bool Push(uint16_t sequence, const Frame& frame);

  // The next frame to play, or silence for a frame lost in between; false
  // (nothing to play) while the buffer fills or after it ran dry.
  bool Pop(Frame& frame);

  std::size_t Count() const { return m_count; }
  uint32_t Dropped() const { return m_dropped; }
  uint32_t Concealed() const { return m_concealed; }

private:
  struct Slot
  {
    bool used = false;
    uint16_t sequence = 0;
    Frame frame;
  };

  void Reset();

  Slot m_slots[kCapacity];
  std::size_t m_count = 0;
  bool m_started = false;  // m_next is known
  bool m_playing = false;  // prefilled and not yet run dry
  uint16_t m_next = 0;     // sequence number of the next frame to play
  uint16_t m_highest = 0;  // newest sequence number held or played
  uint32_t m_dropped = 0;
  uint32_t m_concealed = 0;
};

}  // namespace sonarel
