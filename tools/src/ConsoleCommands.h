// The console program's commands, one per line of its standard input, so
// that a demo or a test in another process can drive the conference
// server's triggers ("chairman 6 393219", "ending 6 10", "end 6").
#pragma once

#include "KivSim.h"

#include <string>
#include <vector>

namespace kivsim {

// Runs one line against the simulator and returns the lines to print
// (an empty line does nothing; "help" lists the commands).
std::vector<std::string> RunConsoleCommand(Simulator& sim, const std::string& line);

}  // namespace kivsim
