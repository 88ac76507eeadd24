// The simulator console's command lines (standard input of the kivsim
// program), run by RunConsoleCommand against a running simulator with two
// conferences. Property: every line that is not blank is answered with at
// least one line of text, and nothing crashes or hangs. The simulator is
// started afresh every 256 inputs, so that members added by earlier
// inputs do not pile up.
#include "ConsoleCommands.h"
#include "KivSim.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace {

std::unique_ptr<kivsim::Simulator> Started()
{
  kivsim::SimConfig config;
  config.AddAccount("alice", "secret", "Alice", 3);
  for (std::uint32_t id : {5u, 6u}) {
    kivsim::Conference conference;
    conference.id = id;
    conference.name = "Room " + std::to_string(id);
    config.AddConference(conference);
  }
  config.AddSimulatedMember(5u << 16 | 7, "Carol");
  auto sim = std::make_unique<kivsim::Simulator>();
  std::string error;
  if (!sim->Start(config, &error))
    std::abort();
  return sim;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static std::unique_ptr<kivsim::Simulator> sim;
  static unsigned runs = 0;
  if (runs++ % 256 == 0) {
    sim.reset();
    sim = Started();
  }
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  for (int count = 0; count < 16 && std::getline(lines, line); ++count) {
    const std::vector<std::string> answer = kivsim::RunConsoleCommand(*sim, line);
    bool blank = true;
    for (char c : line)
      blank = blank && std::isspace(static_cast<unsigned char>(c)) != 0;
    if (!blank && answer.empty())
      std::abort();
  }
  return 0;
}
