// The clear check's solver on the desktop: pyoko-solve installed beside the
// game, run as a child process.
#include "platform/platform.h"
#include "platform/posix_solver.h"

namespace platform {

bool startSolver(const std::vector<std::string>& arguments) {
    return posix::startSolver(posix::besideThisProgram("pyoko-solve"), arguments);
}
void readSolverOutput(SolverOutput& output) { posix::readSolverOutput(output); }
void stopSolver() { posix::stopSolver(); }

}  // namespace platform
