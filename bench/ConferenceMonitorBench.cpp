// The dispatcher's step while nothing arrives, in a conference on the
// conference-server simulator: the video-blocking monitor, the status texts'
// once-a-second check and the look at the reopened signal channel run before
// every look at the received queue, every 5 ms. Beside it the clock work the
// routines cannot go below: two readings of the clock and three differences
// (the monitor's two, the status check's one). Heap allocations per step too:
// only the status line's run, once a second, may allocate.
#include "BenchHarness.h"

#include "KIVProtocolImpl.h"
#include "KivSim.h"
#include "QuietSink.h"
#include "SimBench.h"

#include <cstdio>

int main()
{
  kivsim::Simulator sim;
  if (!bench::StartWeekly(sim, "monitor step"))
    return 1;
  CKIVProtocolImpl alice(nullptr);
  QuietSink sink;
  if (bench::JoinWeekly(alice, sim, 3, "Alice") != 0) {
    std::printf("monitor step: Alice could not join\n");
    return 1;
  }
  alice.SetMCUCallback(&sink);
  if (!bench::WaitUntil([&] { return alice.GetMemberCount() == 1; })) {
    std::printf("monitor step: Alice never saw herself listed\n");
    return 1;
  }

  // The processor thread steps too, every 5 ms; both take the same lock.
  const double project = bench::SecondsPerCall(200000, [&] {
    const bool handled = alice.DispatchReceivedMessage();
    bench::KeepAlive(handled);
  });
  const PTime joined;
  const double raw = bench::SecondsPerCall(200000, [&] {
    const PTime now;
    const PTime again;
    const long long sum = (now - joined).GetMilliSeconds() + (again - joined).GetMilliSeconds() +
                          (again - now).GetMilliSeconds();
    bench::KeepAlive(sum);
  });
  bench::PrintLine("idle dispatcher step in a conference (vs 2 clock reads, 3 differences)",
                   project * 1e9, raw * 1e9, "ns");
  bench::PrintValue("idle dispatcher step, heap allocations per step",
                    bench::AllocationsPerCall(1000, 200000, [&] { alice.DispatchReceivedMessage(); }),
                    "allocs");
  alice.LeaveConference();
  sim.Stop();
  return 0;
}
