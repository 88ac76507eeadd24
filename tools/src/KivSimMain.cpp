// kivsim: the conference-server simulator as a console program, for the
// demo. Reads a configuration file, prints the ports it listens on and
// what the terminals send, runs the commands written to its standard input
// (one per line, "help" lists them), and runs until it is stopped
// (Ctrl+C), its standard input closes, or the --seconds limit passes.
#include "ConsoleCommands.h"
#include "KivSim.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::atomic<bool> g_stop{false};

// Lines read from standard input, run by the main loop: the reader is left
// behind at exit, so it never touches the simulator, and the queue is never
// destroyed under it.
struct CommandQueue {
  std::mutex mutex;  // guards lines
  std::deque<std::string> lines;

  std::deque<std::string> TakeAll() {
    std::lock_guard<std::mutex> lock(mutex);
    std::deque<std::string> taken;
    taken.swap(lines);
    return taken;
  }
};
CommandQueue* const g_commands = new CommandQueue;

void RunCommands(kivsim::Simulator& sim) {
  const std::deque<std::string> commands = g_commands->TakeAll();
  for (const std::string& command : commands)
    for (const std::string& out : kivsim::RunConsoleCommand(sim, command))
      std::printf("kivsim: %s\n", out.c_str());
  if (!commands.empty()) std::fflush(stdout);
}

extern "C" void OnSignal(int) { g_stop = true; }

void Usage() {
  std::fprintf(stderr,
               "usage: kivsim [--seconds N] [--detached] [--quiet] CONFIG\n"
               "  --seconds N  stop after N seconds\n"
               "  --detached   do not read standard input (no commands, no stop\n"
               "               when it closes)\n"
               "  --quiet      do not print received messages\n");
}

const char* EventText(kivsim::EventKind kind) {
  switch (kind) {
    case kivsim::EventKind::Accepted: return "connection accepted";
    case kivsim::EventKind::LoggedIn: return "logged in";
    case kivsim::EventKind::LoginRefused: return "login refused";
    case kivsim::EventKind::LoggedOut: return "logged out";
    case kivsim::EventKind::ChannelOpened: return "channel opened";
    case kivsim::EventKind::ChannelRefused: return "channel refused";
    case kivsim::EventKind::Left: return "left the conference";
    case kivsim::EventKind::Closed: return "connection closed";
  }
  return "?";
}

const char* SideText(kivsim::Side side) {
  return side == kivsim::Side::Manager ? "manager" : "conference";
}

}  // namespace

int main(int argc, char** argv) {
  long seconds = -1;
  bool detached = false;
  bool quiet = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      char* end = nullptr;
      seconds = std::strtol(argv[++i], &end, 10);
      if (!end || *end != '\0' || seconds < 0) {
        Usage();
        return 2;
      }
    } else if (arg == "--detached") {
      detached = true;
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (!arg.empty() && arg[0] != '-' && path.empty()) {
      path = arg;
    } else {
      Usage();
      return 2;
    }
  }
  if (path.empty()) {
    Usage();
    return 2;
  }

  kivsim::SimConfig config;
  std::string error;
  if (!kivsim::SimConfig::LoadFile(path, config, &error)) {
    std::fprintf(stderr, "kivsim: %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  kivsim::Simulator sim;
  if (!sim.Start(config, &error)) {
    std::fprintf(stderr, "kivsim: %s\n", error.c_str());
    return 1;
  }
  const std::string host = sim.ListenAddress();
  std::printf("kivsim: manager       %s:%u (tcp)\n", host.c_str(), unsigned(sim.ManagerPort()));
  std::printf("kivsim: signal/data   %s:%u (tcp)\n", host.c_str(), unsigned(sim.SignalPort()));
  std::printf("kivsim: video         %s:%u (tcp)\n", host.c_str(), unsigned(sim.VideoPort()));
  std::printf("kivsim: audio         %s:%u (udp)\n", host.c_str(), unsigned(sim.AudioPort()));
  const kivsim::SimConfig effective = sim.EffectiveConfig();
  for (const kivsim::MediaServer& m : effective.mediaServers)
    std::printf("kivsim: media server %u probe %s:%u (udp)\n", unsigned(m.id), m.address.c_str(),
                unsigned(m.probePort));
  for (const kivsim::Conference& c : effective.conferences)
    std::printf("kivsim: conference %u \"%s\"%s%s\n", unsigned(c.id), c.name.c_str(),
                c.password.empty() ? "" : " (password)", c.hidden ? " (hidden)" : "");
  std::printf("kivsim: running\n");
  std::fflush(stdout);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  if (!detached) {
    // Blocks in the read until standard input ends; left behind at exit.
    std::thread([] {
      std::string line;
      for (int c; (c = std::getchar()) != EOF;) {
        if (c != '\n') {
          line += static_cast<char>(c);
          continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::lock_guard<std::mutex> lock(g_commands->mutex);
        g_commands->lines.push_back(line);
        line.clear();
      }
      g_stop = true;
    }).detach();
  }

  const auto started = kivsim::Clock::now();
  std::uint64_t printed = 0;
  std::size_t errorsPrinted = 0;
  while (!g_stop) {
    if (seconds >= 0 && kivsim::Clock::now() - started >= std::chrono::seconds(seconds)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RunCommands(sim);
    if (quiet) {
      sim.ForgetUpTo(sim.LastSeq());
      continue;
    }
    // Events and messages in the order they happened; whatever has a seq
    // up to 'seen' is in the snapshots taken after it.
    const std::uint64_t seen = sim.LastSeq();
    std::map<std::uint64_t, std::string> lines;
    char line[256];
    for (const kivsim::ConnectionEvent& e : sim.Events()) {
      if (e.seq <= printed) continue;
      std::snprintf(line, sizeof(line), "kivsim: [%s] %s, channel %d, id %u, code %d",
                    SideText(e.side), EventText(e.kind), e.channel, unsigned(e.peerId), e.code);
      lines[e.seq] = line;
    }
    for (const kivsim::ReceivedMessage& m : sim.Messages()) {
      if (m.seq <= printed) continue;
      std::snprintf(line, sizeof(line),
                    "kivsim: [%s] message %u from %u on channel %d, %u body bytes",
                    SideText(m.side), unsigned(m.msgId()), unsigned(m.senderId()), m.channel,
                    unsigned(m.body.size()));
      lines[m.seq] = line;
    }
    for (const auto& entry : lines)
      if (entry.first <= seen) std::printf("%s\n", entry.second.c_str());
    printed = seen;
    sim.ForgetUpTo(seen);
    const std::vector<std::string> errors = sim.ProtocolErrors();
    for (std::size_t i = errorsPrinted; i < errors.size(); ++i)
      std::printf("kivsim: PROTOCOL ERROR %s\n", errors[i].c_str());
    errorsPrinted = errors.size();
    std::fflush(stdout);
  }
  RunCommands(sim);  // the last lines before standard input ended
  sim.Stop();
  std::printf("kivsim: stopped\n");
  std::fflush(stdout);
  return 0;
}
