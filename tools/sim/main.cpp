// pyoko-sim: runs the game's own frame loop on the headless platform from a
// script of held keys, optionally tracing every pass, and prints the
// best-times table at the end.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "main/game.h"
#include "platform/headless/headless.h"
#include "script/script.h"
#include "sim/draw_records.h"
#include "sim/run_script.h"
#include "sim/trace.h"
#include "title/best_times_csv.h"

namespace {

constexpr int kUsageError = 2;

struct Options {
    std::int64_t clockStart = headless::kDefaultClockStart;
    const char* tracePath = nullptr;
    const char* scriptPath = nullptr;
    bool draws = false;
    long drawsDumpPass = 0;  // 0: none
};

int usage(const char* problem) {
    std::fprintf(stderr,
                 "pyoko-sim: %s\nusage: pyoko-sim [--clock-start MS] [--trace FILE] [--draws] "
                 "[--draws-dump PASS] SCRIPT\n",
                 problem);
    return kUsageError;
}

bool parseClockStart(const char* text, std::int64_t& clockStart) {
    if (*text == '\0' || std::strspn(text, "0123456789") != std::strlen(text)) return false;
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (errno != 0 || value > 2147483647LL) return false;
    clockStart = value;
    return true;
}

bool parsePass(const char* text, long& pass) {
    if (*text == '\0' || std::strspn(text, "0123456789") != std::strlen(text)) return false;
    errno = 0;
    pass = std::strtol(text, nullptr, 10);
    return errno == 0 && pass >= 1;
}

// Empty string on success, else what is wrong.
std::string parseOptions(int argc, char** argv, Options& options) {
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--clock-start" || argument == "--trace") {
            if (index + 1 >= argc) return argument + " needs a value";
            const char* value = argv[++index];
            if (argument == "--trace") {
                options.tracePath = value;
            } else if (!parseClockStart(value, options.clockStart)) {
                return "--clock-start must be a whole number from 0 to 2147483647";
            }
        } else if (argument == "--draws") {
            options.draws = true;
        } else if (argument == "--draws-dump") {
            if (index + 1 >= argc) return argument + " needs a value";
            if (!parsePass(argv[++index], options.drawsDumpPass)) {
                return "--draws-dump must be a pass number from 1";
            }
        } else if (options.scriptPath == nullptr && argument[0] != '-') {
            options.scriptPath = argv[index];
        } else {
            return "unexpected argument '" + argument + "'";
        }
    }
    return options.scriptPath == nullptr ? "no script given" : "";
}

bool readFile(const char* path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    return !file.bad();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const std::string optionError = parseOptions(argc, argv, options);
    if (!optionError.empty()) return usage(optionError.c_str());

    std::string scriptText;
    if (!readFile(options.scriptPath, scriptText)) {
        std::fprintf(stderr, "pyoko-sim: cannot read script '%s'\n", options.scriptPath);
        return kUsageError;
    }
    const sim::ScriptParse script = sim::parseScript(scriptText);
    if (!script.error.empty()) {
        std::fprintf(stderr, "pyoko-sim: %s: %s\n", options.scriptPath, script.error.c_str());
        return kUsageError;
    }

    std::FILE* trace = nullptr;
    if (options.tracePath != nullptr) {
        trace = std::fopen(options.tracePath, "w");
        if (trace == nullptr) {
            std::fprintf(stderr, "pyoko-sim: cannot write trace '%s': %s\n", options.tracePath,
                         std::strerror(errno));
            return kUsageError;
        }
        std::fprintf(trace, "%s\n", sim::traceHeader(options.draws).c_str());
    }

    headless::reset(options.clockStart);
    // Recording every draw call costs time, so only when the picture is asked for.
    headless::setRecordDrawing(options.draws || options.drawsDumpPass != 0);
    Game game{};
    startGame(game);
    sim::runScript(script.steps, game, [&](long pass) {
        if (trace != nullptr) {
            std::fprintf(trace, "%s\n", sim::traceLine(pass, game, options.draws).c_str());
        }
        if (pass == options.drawsDumpPass) std::fputs(sim::drawRecords().c_str(), stderr);
    });
    endGame();
    if (trace != nullptr && std::fclose(trace) != 0) {
        std::fprintf(stderr, "pyoko-sim: cannot write trace '%s'\n", options.tracePath);
        return kUsageError;
    }
    printBestTimes(stdout);
    return 0;
}
