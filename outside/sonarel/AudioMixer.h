// The playout mix: one jitter buffer per sender (SSRC), every 20 ms the next
// frame of each summed into one. The number of senders is bounded; a sender
// silent for two seconds is forgotten.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "JitterBuffer.h"

namespace sonarel {

class CAudioMixer
{
public:
  static constexpr std::size_t kMaxSenders = 32;
  static constexpr int kIdleTicks = 100;  // 2 s of 20 ms ticks

  // False when the frame was dropped (no room for a new sender, late or
  // duplicate frame).
  bool Push(uint32_t ssrc, uint16_t sequence, const Frame& frame);

  // One tick: the sum of every sender's next frame (saturated); returns how
  // many senders contributed.
  std::size_t MixNext(Frame& mixed);

  std::size_t SenderCount() const { return m_senders.size(); }
  void Clear() { m_senders.clear(); }

private:
  struct Sender
  {
    CJitterBuffer buffer;
    int idleTicks = 0;
  };
  std::map<uint32_t, Sender> m_senders;
};

}  // namespace sonarel
