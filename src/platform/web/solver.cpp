// The page has no solver yet: the clear check says it cannot start.
#include <cstdio>

#include "platform/platform.h"

namespace platform {

bool startSolver(const std::vector<std::string>& /*arguments*/) {
    std::fprintf(stderr, "pyoko: the solver is not available here\n");
    return false;
}
void readSolverOutput(SolverOutput& /*output*/) {}
void stopSolver() {}

}  // namespace platform
