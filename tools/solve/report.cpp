/*
 * Runs the search for one stage and prints its progress and outcome as lines of text.
 * solveAndReport() hooks a progress printer into its own copy of the options and calls
 * solveStage(). A clear is turned into a script and replayed before it is announced, so a
 * disagreement prints only an error line and no script.
 */
#include "solve/report.h"

#include <chrono>
#include <cstdio>
#include <string_view>

namespace solve {
namespace {

using Clock = std::chrono::steady_clock;

// Often enough for a progress display, seldom enough that a long search
// does not fill its reader with lines.
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

const char* stopWord(SearchEnd end) {
    switch (end) {
        case SearchEnd::TimeRanOut:
            return "time";
        case SearchEnd::NoStateLeft:
            return "nostates";
        default:
            return "frames";
    }
}

void printScript(std::string_view script) {
    while (!script.empty()) {
        const std::size_t end = script.find('\n');
        const std::string_view line = script.substr(0, end);
        // A view has no terminating null, so the precision sets where printing stops.
        std::printf("script %.*s\n", static_cast<int>(line.size()), line.data());
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
    }
}

}  // namespace

int solveAndReport(SolveOptions options) {
    Clock::time_point lastProgress{};
    options.onFrame = [&lastProgress](int frame, const SearchStats& stats) {
        const Clock::time_point now = Clock::now();
        if (now - lastProgress < kProgressEvery) return;
        lastProgress = now;
        std::printf("progress %d %d\n", frame, stats.furthestColumn);
        // Output to a pipe is buffered, and without this the reader would get progress late.
        std::fflush(stdout);
    };
    const SolveResult result = solveStage(options);
    if (!result.cleared) {
        const bool time = result.end == SearchEnd::TimeRanOut;
        // Only a search out of time reports the frames it got through. With no state left at frame
        // 40 of 600 it prints 600, since no later frame could clear either.
        std::printf("noclear %d %d %s %s\n", time ? result.frames : options.maxFrames,
                    result.stats.furthestColumn, stopWord(result.end),
                    searchedEveryState(result) ? "all" : "beam");
        return 1;
    }
    const std::string comment = "pyoko-solve: stage " + std::to_string(options.stage) + " in " +
                                std::to_string(result.frames) + " play frames, " +
                                std::to_string(result.deaths) + " deaths";
    const std::string script = clearScript(options.stage, result.inputs, comment);
    const ReplayResult replay = replayScript(script, options.stage, options.clockStart);
    // The script spends one pass on the stage select before the first input, so a clear in play
    // frame 500 must show at pass 501.
    if (replay.clearPass != result.frames + 1 || replay.deaths != result.deaths) {
        std::printf("error the replay disagrees with the search\n");
        return 3;
    }
    std::printf("cleared %d %.3f %d\n", result.frames, static_cast<double>(replay.seconds),
                result.deaths);
    printScript(script);
    return 0;
}

}  // namespace solve
