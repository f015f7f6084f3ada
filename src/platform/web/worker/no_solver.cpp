// The solver's own web worker runs on the headless backend, whose clear
// check would start a child process; a worker has none to start, and the
// solver never asks for one, so the seam's solver here only says so.
#include <cstdio>

#include "platform/platform.h"

namespace platform {

bool startSolver(const std::vector<std::string>& /*arguments*/) {
    std::fprintf(stderr, "pyoko-solve: no solver can run inside the solver's worker\n");
    return false;
}
void readSolverOutput(SolverOutput& output) {
    output.ended = true;
    output.status = -1;
}
void stopSolver() {}

}  // namespace platform
