// What the simulated servers share: the effective configuration, the
// failure scripts, the silence flags, the log and the scheduler.
#pragma once

#include "KivSim.h"
#include "MessageLog.h"
#include "Scheduler.h"

#include <atomic>
#include <mutex>

namespace kivsim {

struct SimState {
  mutable std::mutex mutex;  // guards config, the scripts and the flags below
  SimConfig config;          // every port and address filled in
  OpeningScript loginScript;
  OpeningScript channelScripts[4];
  bool managerSilent = false;
  bool conferenceSilent = false;

  MessageLog log;
  Scheduler scheduler;
  std::atomic<std::uint64_t> nextConnectionId{1};

  // The fault for the next opening under 'script' (caller holds mutex);
  // uses up one of its count.
  static OpeningScript Take(OpeningScript& script) {
    if (script.fault == Fault::None || script.count == 0) return OpeningScript();
    OpeningScript taken = script;
    if (script.count > 0) --script.count;
    return taken;
  }

  void Error(const std::string& text) { log.AddError(text); }

  void Event(EventKind kind, Side side, int channel, std::uint64_t connectionId,
             std::uint32_t peerId, int code = 0) {
    ConnectionEvent e;
    e.kind = kind;
    e.side = side;
    e.channel = channel;
    e.connectionId = connectionId;
    e.peerId = peerId;
    e.code = code;
    e.time = Clock::now();
    log.AddEvent(e);
  }
};

}  // namespace kivsim
