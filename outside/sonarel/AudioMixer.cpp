/*
 * Keeps one jitter buffer per SSRC, made on that sender's first Push. Each MixNext pops one frame
 * from every buffer and sums them with saturation. A sender whose last Push is more than
 * kIdleTicks mix ticks old is erased while mixing.
 */
#include "AudioMixer.h"

#include <algorithm>
#include <vector>

namespace sonarel {

bool CAudioMixer::Push(uint32_t ssrc, uint16_t sequence, const Frame& frame)
{
  auto it = m_senders.find(ssrc);
  if (it == m_senders.end()) {
    if (m_senders.size() >= kMaxSenders)
      return false;
    it = m_senders.emplace(ssrc, Sender()).first;
  }
  it->second.idleTicks = 0;
  return it->second.buffer.Push(sequence, frame);
}

std::size_t CAudioMixer::MixNext(Frame& mixed)
{
  std::vector<int> sum(kFrameSamples, 0);
  std::size_t contributors = 0;
  Frame frame;
  for (auto it = m_senders.begin(); it != m_senders.end();) {
    Sender& sender = it->second;
    if (sender.buffer.Pop(frame)) {
      for (std::size_t i = 0; i < kFrameSamples; ++i)
        sum[i] += frame[i];
      ++contributors;
    }
    // Counted on every tick, whether the sender played or not, and reset only by Push.
    if (++sender.idleTicks > kIdleTicks)
      it = m_senders.erase(it);
    else
      ++it;
  }
  mixed.resize(kFrameSamples);
  for (std::size_t i = 0; i < kFrameSamples; ++i)
    mixed[i] = static_cast<int16_t>(std::max(-32768, std::min(32767, sum[i])));
  return contributors;
}

}  // namespace sonarel
