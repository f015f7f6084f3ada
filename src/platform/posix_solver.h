// pyoko-solve as a child process, shared by the desktop and headless
// backends: started without a shell, its standard output read through a
// pipe that never blocks the game's frame.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::posix {

// The program called `name` in the folder of the running program, where
// the build tree and the package both put pyoko-solve beside the game.
std::string besideThisProgram(const std::string& name);

bool startSolver(const std::string& program, const std::vector<std::string>& arguments);
void readSolverOutput(SolverOutput& output);
void stopSolver();

}  // namespace platform::posix
