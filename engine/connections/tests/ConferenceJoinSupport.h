// What the conference channel tests share: the simulator with one account
// and one conference, and the wait for the channels a join opens.
#pragma once

#include "ConnectionMgr.h"
#include "ConnectionTestSupport.h"

#include <KivSim.h>

#include <chrono>
#include <cstdint>

namespace conntest {

const uint32_t kConferenceId = 5;
const uint32_t kUserId = 3;
const uint32_t kMemberId = kConferenceId << 16 | kUserId;  // 0x00050003 = 327683

// Alice's account and the conference "Weekly"; CONFERENCE brings the rest
// of the conference's settings (its password).
inline kivsim::SimConfig OneConferenceConfig(kivsim::Conference conference = {})
{
  kivsim::SimConfig config;
  config.AddAccount("alice", "secret", "Alice", kUserId);
  conference.id = kConferenceId;
  conference.name = "Weekly";
  config.AddConference(conference);
  return config;
}

inline long long MillisecondsSince(Clock::time_point start)
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// True once the simulator has logged channel CHANNEL opened after its
// event AFTERSEQ.
inline bool WaitForChannelOpened(const kivsim::Simulator& sim, int channel, uint64_t afterSeq,
                                 std::chrono::milliseconds timeout)
{
  return bool(sim.WaitForEvent(
      [channel](const kivsim::ConnectionEvent& e) {
        return e.kind == kivsim::EventKind::ChannelOpened && e.channel == channel;
      },
      timeout, afterSeq));
}

// Lets a joined manager's receive threads run and waits until the join's
// channels over TCP (signal, video, data) are open.
inline void ResumeAndWaitForChannels(CConnectionMgr& mgr, const kivsim::Simulator& sim,
                                     std::chrono::milliseconds timeout)
{
  mgr.ResumeReceiveThreads();
  for (int channel : { 0, 1, 3 })
    ASSERT_TRUE(WaitForChannelOpened(sim, channel, 0, timeout)) << "channel " << channel;
}

}  // namespace conntest
