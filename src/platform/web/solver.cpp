// The solver in the page: pyoko-solve in a web worker, which the page's
// script starts, follows and ends (Module.solver in web/index.html). The
// worker's heap may grow to 256 MiB (web/web.cmake); the search is bound
// to less, so that it narrows itself and says so rather than run out.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/solver_arguments.h"

namespace platform {
namespace {

// The worker's heap less what the program itself takes: its code's data,
// its stack, and what the allocator cannot hand back.
constexpr long kPageSolverMiB = 224;

// NOLINTBEGIN: the page's script, as emscripten takes it.
EM_JS(int, startWorker, (const char* const* arguments, int count), {
    if (!Module.solver) return 0;
    const words = [];
    for (let index = 0; index < count; ++index) {
        words.push(UTF8ToString(HEAPU32[(arguments >> 2) + index]));
    }
    return Module.solver.start(words) ? 1 : 0;
});
// The lines that came since the last call, kept joined until copied.
EM_JS(int, pendingBytes, (), {
    const solver = Module.solver;
    const lines = solver ? solver.take() : [];
    if (lines.length == 0) return -1;
    solver.pending = lines.join('\n');
    return lengthBytesUTF8(solver.pending);
});
EM_JS(void, copyPending, (char* buffer, int size), {
    stringToUTF8(Module.solver.pending, buffer, size);
    Module.solver.pending = "";
});
EM_JS(int, workerEnded, (), { return Module.solver && Module.solver.ended ? 1 : 0; });
EM_JS(int, workerStatus, (), { return Module.solver ? Module.solver.status | 0 : -1; });
EM_JS(void, stopWorker, (), {
    if (Module.solver) Module.solver.stop();
});
// NOLINTEND

}  // namespace

bool startSolver(const std::vector<std::string>& arguments) {
    const std::vector<std::string> words = withMemoryBound(arguments, kPageSolverMiB);
    std::vector<const char*> pointers;
    pointers.reserve(words.size());
    for (const std::string& word : words) pointers.push_back(word.c_str());
    if (startWorker(pointers.data(), static_cast<int>(pointers.size())) == 0) {
        std::fprintf(stderr,
                     "pyoko: the solver cannot start: the page has none or one is running\n");
        return false;
    }
    return true;
}

void readSolverOutput(SolverOutput& output) {
    const int bytes = pendingBytes();
    if (bytes >= 0) {
        std::string text(static_cast<std::size_t>(bytes) + 1, '\0');
        copyPending(text.data(), bytes + 1);
        text.resize(static_cast<std::size_t>(bytes));
        std::string_view rest = text;
        while (true) {
            const std::size_t end = rest.find('\n');
            output.lines.emplace_back(rest.substr(0, end));
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
    }
    output.ended = workerEnded() != 0;
    if (output.ended) output.status = workerStatus();
}

void stopSolver() { stopWorker(); }

}  // namespace platform
