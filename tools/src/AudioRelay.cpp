/*
 * Relays media datagrams among conference members. Take reads the sender id, asks findTargets_ for
 * the receivers, then under mutex_ counts the datagram and picks the losses. It sends outside the
 * lock and counts the deliveries under the lock again. Traffic and WaitFor read those counters,
 * and changed_ wakes waiters after each relayed datagram.
 */
#include "AudioRelay.h"

namespace kivsim {

namespace {

// Four bytes read as one big-endian word; the caller makes sure offset + 4 lies inside bytes.
std::uint32_t WordAt(const std::string& bytes, std::size_t offset) {
  return std::uint32_t(std::uint8_t(bytes[offset])) << 24 |
         std::uint32_t(std::uint8_t(bytes[offset + 1])) << 16 |
         std::uint32_t(std::uint8_t(bytes[offset + 2])) << 8 | std::uint8_t(bytes[offset + 3]);
}

bool IsRtcpType(std::uint8_t type) {
  return type == 192 || type == 195 || (type >= 200 && type <= 207);
}

}  // namespace

AudioRelay::AudioRelay(FindTargets findTargets, SendTo sendTo)
    : findTargets_(std::move(findTargets)), sendTo_(std::move(sendTo)) {}

std::uint32_t AudioRelay::MediaSender(const std::string& bytes) {
  // The top two bits of byte 0 must be 10 (version 2). Anything shorter than 8 bytes or of another
  // version is not media.
  if (bytes.size() < 8 || (std::uint8_t(bytes[0]) & 0xC0) != 0x80) return 0;
  if (IsRtcpType(std::uint8_t(bytes[1]))) return WordAt(bytes, 4);
  // RTCP needs only 8 bytes for its sender word at byte 4; RTP needs 12 for the word at byte 8.
  if (bytes.size() < 12) return 0;
  return WordAt(bytes, 8);
}

bool AudioRelay::Take(const std::string& bytes) {
  const std::uint32_t from = MediaSender(bytes);
  // A sender word of 0 also leaves the datagram to the caller, because MediaSender uses 0 for not
  // media.
  if (from == 0) return false;
  const bool rtcp = IsRtcpType(std::uint8_t(bytes[1]));
  std::vector<Target> targets;
  // findTargets_ runs before mutex_ is taken, so it is never called under this lock.
  const bool joined = findTargets_(from, &targets);
  std::vector<Target> sendTo;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!joined) return true;  // media of nobody in a conference: dropped
    AudioTraffic& sender = traffic_[from];
    (rtcp ? sender.rtcpReceived : sender.rtpReceived)++;
    for (const Target& t : targets) {
      // Lose is asked once per target. At 50% with two targets, the receivers alternate between
      // getting and missing a datagram.
      if (Lose()) {
        ++sender.lost;
        continue;
      }
      sendTo.push_back(t);
    }
  }
  std::vector<std::uint32_t> delivered;
  // Sends run without the lock; only targets for which sendTo_ returned true count as delivered.
  for (const Target& t : sendTo)
    if (sendTo_(bytes, t)) delivered.push_back(t.memberId);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // forwarded, on the sender's entry, counts successful sends; each receiver's own entry counts
    // what reached it.
    traffic_[from].forwarded += delivered.size();
    for (std::uint32_t id : delivered) traffic_[id].delivered++;
  }
  changed_.notify_all();
  return true;
}

bool AudioRelay::Lose() {
  if (lossPercent_ <= 0) return false;
  // Credit grows by the percentage on each call, and a loss is taken when it reaches 100. At 30%
  // the calls give 30, 60, 90, 120→20 lost, 50, 80, 110→10 lost, 40, 70, 100→0 lost, so 3 in every
  // 10 are lost, always at the same places.
  lossCredit_ += lossPercent_;
  if (lossCredit_ < 100) return false;
  lossCredit_ -= 100;
  return true;
}

void AudioRelay::SetLoss(int percent) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Clamped to 0..100, and the credit is reset so the new pattern starts from zero. At 100 every
  // call loses.
  lossPercent_ = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  lossCredit_ = 0;
}

AudioTraffic AudioRelay::Traffic(std::uint32_t memberId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = traffic_.find(memberId);
  // A member never seen reads as all-zero counters.
  return it == traffic_.end() ? AudioTraffic() : it->second;
}

bool AudioRelay::WaitFor(std::uint32_t memberId,
                         const std::function<bool(const AudioTraffic&)>& condition,
                         milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is tested once under the lock and again after every notify from Take. The result
  // is false only when the timeout passes with it still false.
  return changed_.wait_for(lock, timeout, [&] {
    auto it = traffic_.find(memberId);
    return condition(it == traffic_.end() ? AudioTraffic() : it->second);
  });
}

}  // namespace kivsim
