// The clear check's solver in tests: the same child process as on the
// desktop, from the program a test names (its build's pyoko-solve).
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/posix_solver.h"

namespace {

std::string solverProgram;

}  // namespace

namespace headless {

void setSolverProgram(std::string path) { solverProgram = std::move(path); }

}  // namespace headless

namespace platform {

bool startSolver(const std::vector<std::string>& arguments) {
    return posix::startSolver(
        solverProgram.empty() ? posix::besideThisProgram("pyoko-solve") : solverProgram, arguments);
}
void readSolverOutput(SolverOutput& output) { posix::readSolverOutput(output); }
void stopSolver() { posix::stopSolver(); }

}  // namespace platform
