// What the benchmarks over the conference-server simulator share: a wait for
// a condition, the simulator's start and an engine's join, and the
// conference "Weekly" (id 5) with the accounts alice (user 3) and bob
// (user 4) that most of them join.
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

// False when the condition still does not hold after the limit; the
// condition is checked once every `every`.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::seconds limit = std::chrono::seconds(10),
                      std::chrono::milliseconds every = std::chrono::milliseconds(5))
{
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(every);
  }
  return true;
}

// Starts the simulator with that configuration; says why not, under the
// benchmark's name, when it does not start.
inline bool StartSimulator(kivsim::Simulator& sim, const kivsim::SimConfig& config, const char* benchmark)
{
  std::string error;
  if (sim.Start(config, &error))
    return true;
  std::printf("%s: the simulator did not start: %s\n", benchmark, error.c_str());
  return false;
}

// Starts the simulator with the weekly conference.
inline bool StartWeekly(kivsim::Simulator& sim, const char* benchmark)
{
  kivsim::SimConfig config;
  config.AddAccount("alice", "secret", "Alice", 3);
  config.AddAccount("bob", "hidden", "Bob", 4);
  kivsim::Conference conference;
  conference.id = kWeeklyConference;
  conference.name = "Weekly";
  config.AddConference(conference);
  return StartSimulator(sim, config, benchmark);
}

// The engine's JoinConference result for that member (conference id in the
// high word, user id in the low) through the simulator.
inline int Join(CKIVProtocolImpl& engine, kivsim::Simulator& sim, int memberId, const char* name)
{
  return engine.JoinConference(sim.ListenAddress().c_str(), sim.SignalPort(), sim.VideoPort(), 0,
                               sim.AudioPort(), memberId, name, false, "", 0);
}

// The same for the member of that user in the weekly conference.
inline int JoinWeekly(CKIVProtocolImpl& engine, kivsim::Simulator& sim, uint32_t userId, const char* name)
{
  return Join(engine, sim, int(kWeeklyConference << 16 | userId), name);
}

} // namespace bench
