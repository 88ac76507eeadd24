// What the benchmarks over the conference-server simulator share: a wait for
// a condition, and the conference "Weekly" (id 5) with the accounts alice
// (user 3) and bob (user 4) that their engines join.
#pragma once

#include "KIVProtocolImpl.h"
#include "KivSim.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace bench {

constexpr uint32_t kWeeklyConference = 5;

// False when the condition still does not hold after ten seconds.
inline bool WaitUntil(const std::function<bool()>& condition)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Starts the simulator with the weekly conference; says why not, under the
// benchmark's name, when it does not start.
inline bool StartWeekly(kivsim::Simulator& sim, const char* benchmark)
{
  kivsim::SimConfig config;
  config.AddAccount("alice", "secret", "Alice", 3);
  config.AddAccount("bob", "hidden", "Bob", 4);
  kivsim::Conference conference;
  conference.id = kWeeklyConference;
  conference.name = "Weekly";
  config.AddConference(conference);
  std::string error;
  if (sim.Start(config, &error))
    return true;
  std::printf("%s: the simulator did not start: %s\n", benchmark, error.c_str());
  return false;
}

// The engine's JoinConference result for the member of that user.
inline int JoinWeekly(CKIVProtocolImpl& engine, kivsim::Simulator& sim, uint32_t userId, const char* name)
{
  return engine.JoinConference(sim.ListenAddress().c_str(), sim.SignalPort(), sim.VideoPort(), 0,
                               sim.AudioPort(), int(kWeeklyConference << 16 | userId), name, false, "", 0);
}

} // namespace bench
