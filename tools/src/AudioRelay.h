// The conference server's audio relay: each RTP or RTCP datagram from a
// joined member (its source id is the member id) goes to every other joined
// member of the same conference at the address its own audio came from.
// Media is counted, not kept in the message log. A loss fault throws away a
// share of the relayed datagrams, evenly spread and the same on every run.
#pragma once

#include "KivSim.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kivsim {

class AudioRelay {
 public:
  struct Target {
    std::uint32_t memberId = 0;
    std::string address;
    std::uint16_t port = 0;
  };
  // The other joined members of the sender's conference whose audio address
  // is known; false when the sender is not a joined member.
  using FindTargets = std::function<bool(std::uint32_t from, std::vector<Target>* targets)>;
  using SendTo = std::function<bool(const std::string& bytes, const Target& target)>;

  AudioRelay(FindTargets findTargets, SendTo sendTo);

  // The sending member of an RTP or RTCP datagram (RTP: source id at byte
  // 8; RTCP: packet types 192, 195, 200-207, source id at byte 4), or 0 when
  // the datagram is neither.
  static std::uint32_t MediaSender(const std::string& bytes);

  // True when the datagram was media (counted and relayed, or dropped for
  // a sender that is not in a conference); false leaves it to the caller.
  bool Take(const std::string& bytes);

  void SetLoss(int percent);
  AudioTraffic Traffic(std::uint32_t memberId) const;
  bool WaitFor(std::uint32_t memberId, const std::function<bool(const AudioTraffic&)>& condition,
               milliseconds timeout) const;

 private:
  bool Lose();  // caller holds mutex_

  FindTargets findTargets_;
  SendTo sendTo_;
  mutable std::mutex mutex_;  // guards everything below
  mutable std::condition_variable changed_;
  std::map<std::uint32_t, AudioTraffic> traffic_;
  int lossPercent_ = 0;
  int lossCredit_ = 0;
};

}  // namespace kivsim
