// pyoko-solve: finds a short clear of a stage in play frames, checks the
// answer by replaying it through the real frame loop and writes it as a
// pyoko-sim script.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "solve/solver.h"

namespace {

constexpr int kNotCleared = 1;
constexpr int kUsageError = 2;
constexpr int kReplayMismatch = 3;

struct Options {
    solve::SolveOptions solve;
    const char* outPath = nullptr;
};

int usage(const char* problem) {
    std::fprintf(stderr,
                 "pyoko-solve: %s\nusage: pyoko-solve --stage N [--out SCRIPT] [--max-frames F] "
                 "[--beam K] [--clock-start MS] [--progress]\n",
                 problem);
    return kUsageError;
}

bool parseWhole(const char* text, long long low, long long high, long long& value) {
    if (*text == '\0' || std::strspn(text, "0123456789") != std::strlen(text)) return false;
    errno = 0;
    value = std::strtoll(text, nullptr, 10);
    return errno == 0 && value >= low && value <= high;
}

// Empty string on success, else what is wrong.
std::string parseOptions(int argc, char** argv, Options& options) {
    bool stageGiven = false;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--progress") {
            options.solve.progress = stderr;
            continue;
        }
        if (argument != "--stage" && argument != "--out" && argument != "--max-frames" &&
            argument != "--clock-start" && argument != "--beam") {
            return "unexpected argument '" + argument + "'";
        }
        if (index + 1 >= argc) return argument + " needs a value";
        const char* value = argv[++index];
        long long number = 0;
        if (argument == "--out") {
            options.outPath = value;
        } else if (argument == "--stage") {
            if (!parseWhole(value, 1, 3, number)) return "--stage must be 1, 2 or 3";
            options.solve.stage = static_cast<int>(number);
            stageGiven = true;
        } else if (argument == "--beam") {
            if (!parseWhole(value, 0, 100000000, number)) return "--beam must be 0 to 100000000";
            options.solve.beam = static_cast<long>(number);
        } else if (argument == "--max-frames") {
            if (!parseWhole(value, 1, 100000, number)) return "--max-frames must be 1 to 100000";
            options.solve.maxFrames = static_cast<int>(number);
        } else {
            if (!parseWhole(value, 0, 2147483647LL, number)) {
                return "--clock-start must be a whole number from 0 to 2147483647";
            }
            options.solve.clockStart = number;
        }
    }
    return stageGiven ? "" : "no --stage given";
}

void printStats(const solve::SearchStats& stats, double seconds) {
    std::printf(
        "search: %lld states kept over all frames (widest frame %d with %lld), "
        "%lld map variants, %lld frames simulated, %.1f MiB of tables, %.2f s\n",
        static_cast<long long>(stats.states), stats.widestFrameNumber,
        static_cast<long long>(stats.widestFrame), static_cast<long long>(stats.mapVariants),
        static_cast<long long>(stats.trials),
        static_cast<double>(stats.tableBytes) / (1024.0 * 1024.0), seconds);
    if (stats.firstClearHoldingSpace != 0) {
        std::printf(
            "note: a clear holding Space (which the title does not record) came at frame "
            "%d\n",
            stats.firstClearHoldingSpace);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const std::string optionError = parseOptions(argc, argv, options);
    if (!optionError.empty()) return usage(optionError.c_str());
    const int stage = options.solve.stage;

    const auto started = std::chrono::steady_clock::now();
    const solve::SolveResult result = solve::solveStage(options.solve);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    printStats(result.stats, took.count());

    if (!result.cleared) {
        if (result.exhausted && options.solve.beam != 0) {
            std::printf(
                "pyoko-solve: stage %d is not cleared: no state was left within the beam "
                "of %ld; try a wider --beam, or --beam 0 for the exact search\n",
                stage, options.solve.beam);
        } else if (result.exhausted) {
            std::printf(
                "pyoko-solve: stage %d cannot be cleared: every reachable state was "
                "tried and none reaches the goal\n",
                stage);
        } else {
            std::printf("pyoko-solve: stage %d is not cleared within %d play frames\n", stage,
                        options.solve.maxFrames);
        }
        return kNotCleared;
    }

    char comment[160];
    std::snprintf(comment, sizeof comment, "pyoko-solve: stage %d in %d play frames, %d deaths",
                  stage, result.frames, result.deaths);
    const std::string script = solve::clearScript(stage, result.inputs, comment);
    const solve::ReplayResult replay = solve::replayScript(script, stage, options.solve.clockStart);
    // Pass 1 is the title frame, so play frame F is pass F + 1.
    if (replay.clearPass != result.frames + 1 || replay.deaths != result.deaths) {
        std::fprintf(stderr,
                     "pyoko-solve: the replay disagrees with the search: cleared in pass %ld with "
                     "%d deaths, expected pass %d with %d\n",
                     replay.clearPass, replay.deaths, result.frames + 1, result.deaths);
        return kReplayMismatch;
    }
    std::printf(
        "pyoko-solve: stage %d cleared in %d play frames with %d deaths; the stage clock "
        "shows %.3f s\n",
        stage, result.frames, result.deaths, static_cast<double>(replay.seconds));

    if (options.outPath != nullptr) {
        std::ofstream out(options.outPath, std::ios::binary);
        out << script;
        if (!out.flush()) {
            std::fprintf(stderr, "pyoko-solve: cannot write '%s'\n", options.outPath);
            return kUsageError;
        }
    }
    return 0;
}
