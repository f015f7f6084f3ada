// The solver's lower bound checked against the truth: on small stages, where
// keeping every state is cheap, the exhaustive search gives the fewest
// frames of any clear; the bound may never exceed it, and a clear may be
// called the fewest possible only when it is.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "solve/solver.h"
#include "stage/layouts.h"
#include "stage/stage_file.h"

namespace {

namespace fs = std::filesystem;

// A short stage: warp blocks under the start send the player to column 101,
// from where a low corridor (ceiling spikes in row 12, so that a jump is a
// death) runs to the goal; each case opens or changes part of it.
struct Change {
    int row;
    int fromColumn;
    int toColumn;  // inclusive
    char tile;
};

std::string stageText(const std::vector<Change>& changes) {
    std::vector<std::string> rows(15, std::string(140, '.'));
    rows[0] = std::string(140, '#');
    rows[12] = std::string(5, '.') + std::string(135, 'v');
    rows[14] = std::string(140, '#');
    rows[14].replace(0, 5, "WWWWW");
    for (const Change& change : changes) {
        for (int column = change.fromColumn; column <= change.toColumn; ++column) {
            rows[static_cast<std::size_t>(change.row)][static_cast<std::size_t>(column)] =
                change.tile;
        }
    }
    std::string text = ";Pyoko stage: bound test\n";
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

struct SmallStage {
    const char* name;
    std::vector<Change> changes;
};

const SmallStage kStages[] = {
    {"corridor", {}},
    {"right conveyors", {{14, 106, 125, 'R'}}},
    // Open above: jumps and double jumps. (Springs and breakable blocks
    // multiply the states past what an exhaustive search does in seconds.)
    {"spike pit after a left conveyor",
     {{12, 113, 119, '.'}, {14, 114, 114, 'L'}, {14, 117, 118, '^'}}},
    {"block to jump over", {{12, 112, 118, '.'}, {13, 115, 115, '#'}}},
    // Fake blocks look like a floor but hold no one: the clear jumps the pit,
    // and the bound, which follows landing by row, must not stand on them.
    {"fake blocks over a pit", {{12, 107, 112, '.'}, {14, 109, 110, 'x'}}},
};

// Test names and failures show the stage's name, not its bytes.
void PrintTo(const SmallStage& stage, std::ostream* out) { *out << stage.name; }

class SolveBoundTest : public ::testing::TestWithParam<SmallStage> {
protected:
    void SetUp() override {
        folder =
            fs::temp_directory_path() / ("pyoko-solve-bound-test-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        stageFile = folder / "stage.txt";
        std::ofstream(stageFile) << stageText(GetParam().changes);
        std::string error;
        ASSERT_TRUE(readStageFile(stageFile.string(), runStages[0], error)) << error;
    }
    void TearDown() override {
        useBuiltinStages();
        fs::remove_all(folder);
    }

    static solve::SolveResult solve(long beam, int knownClear = 0, bool prove = false) {
        solve::SolveOptions options;
        options.stage = 1;
        options.maxFrames = 600;
        options.beam = beam;
        options.maxSeconds = 3600;  // never what stops these searches
        options.knownClear = knownClear;
        options.prove = prove;
        options.started = std::chrono::steady_clock::now();
        return solve::solveStage(options);
    }

    fs::path folder;
    fs::path stageFile;
};

TEST_P(SolveBoundTest, TheBoundNeverExceedsTheFewestFramesAndProofsAgreeWithThem) {
    // Every state kept: the clear found is the fewest frames possible.
    const solve::SolveResult exhaustive = solve(0);
    ASSERT_TRUE(exhaustive.cleared);
    ASSERT_EQ(exhaustive.stats.dropped, 0);
    const int fewest = exhaustive.frames;
    EXPECT_LE(exhaustive.stats.startBound, fewest);
    EXPECT_TRUE(exhaustive.provenMinimum);
    EXPECT_EQ(exhaustive.lowerBound, fewest);

    // A narrow beam leaves states out: what it claims must still hold.
    const solve::SolveResult narrow = solve(40);
    if (narrow.cleared) {
        EXPECT_GE(narrow.frames, fewest);
        EXPECT_LE(narrow.lowerBound, fewest);
        EXPECT_EQ(narrow.provenMinimum, narrow.frames == narrow.lowerBound);
        if (narrow.provenMinimum) {
            EXPECT_EQ(narrow.frames, fewest);
        }
    }

    // Knowing the fewest, the search pruned by the bound finds nothing
    // faster, and so proves it.
    const solve::SolveResult beaten = solve(0, fewest);
    EXPECT_FALSE(beaten.cleared);
    EXPECT_EQ(beaten.lowerBound, fewest);

    // --prove: from the narrow beam's clear to the fewest, proven.
    const solve::SolveResult proved = solve(40, 0, true);
    ASSERT_TRUE(proved.cleared);
    EXPECT_EQ(proved.frames, fewest);
    EXPECT_TRUE(proved.provenMinimum);
    EXPECT_EQ(proved.lowerBound, fewest);
}

INSTANTIATE_TEST_SUITE_P(SmallStages, SolveBoundTest, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<SmallStage>& stage) {
                             std::string name;
                             for (const char* at = stage.param.name; *at != '\0'; ++at) {
                                 if (*at != ' ') name += *at;
                             }
                             return name;
                         });

// The text of a file under tests/data.
std::string dataFile(const std::string& name) {
    std::ifstream file(std::string(PYOKO_TEST_DATA) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Play frames to the clear of `script` replayed from program start, 0 when
// it does not clear; pass 1 is the title frame.
int replayedClearFrames(const solve::ReplayResult& replay) {
    return replay.clearPass == 0 ? 0 : static_cast<int>(replay.clearPass) - 1;
}
int replayedClearFrames(const std::string& script, std::int64_t clockStart) {
    return replayedClearFrames(solve::replayScript(script, 1, clockStart));
}

// Stages where the chick dies before it has ever jumped: it falls from the
// start onto spikes and may jump once after the respawn, which the game
// allows at once, however early in the clock's life that comes; a warp
// block above sends the jump to the goal's row. The first is the stage this
// was seen on; the second moves the warp block right, so that the jump
// comes later, after a walk.
struct EarlyDeathStage {
    const char* name;
    int warpColumn;  // the warp block's first column, 0 in the original
};

const EarlyDeathStage kEarlyDeathStages[] = {
    {"warp block at column 0", 0},
    {"warp block at column 4", 4},
};

std::string earlyDeathStageText(int warpColumn) {
    std::stringstream original(dataFile("respawn-then-jump.stage"));
    std::string text;
    std::string line;
    int row = -1;  // the first line names the stage
    while (std::getline(original, line)) {
        if (row == 1) {
            line.replace(0, 4, "....");
            line.replace(static_cast<std::size_t>(warpColumn), 4, "WWWW");
        }
        text += line + "\n";
        ++row;
    }
    return text;
}

// Each proof against the exhaustive search, at clock starts where the first
// death comes before the clock reads the jump's repeat time and one where it
// comes long after; every clear found must replay through the real loop as
// found, and none that a replay shows may beat a proof.
TEST(SolveEarlyDeath, ProofsHoldAtEveryClockStart) {
    const fs::path folder =
        fs::temp_directory_path() / ("pyoko-solve-early-death-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::int64_t clockStarts[] = {0, 16, 50, headless::kDefaultClockStart};
    for (const EarlyDeathStage& stage : kEarlyDeathStages) {
        const fs::path stageFile = folder / "stage.txt";
        std::ofstream(stageFile) << earlyDeathStageText(stage.warpColumn);
        std::string error;
        ASSERT_TRUE(readStageFile(stageFile.string(), runStages[0], error)) << error;
        // Clears known to exist: the one kept with the original stage, and
        // each clock start's own exhaustive clear, tried at every start.
        std::vector<std::string> knownClears;
        if (stage.warpColumn == 0) knownClears.push_back(dataFile("respawn-then-jump.clear.txt"));
        std::vector<solve::SolveResult> proofs;
        for (const std::int64_t clockStart : clockStarts) {
            SCOPED_TRACE(std::string(stage.name) + ", clock start " + std::to_string(clockStart));
            solve::SolveOptions options;
            options.maxFrames = 600;
            options.maxSeconds = 3600;  // never what stops these searches
            options.clockStart = clockStart;
            options.beam = 0;
            const solve::SolveResult exhaustive = solve::solveStage(options);
            ASSERT_TRUE(exhaustive.cleared);
            ASSERT_EQ(exhaustive.stats.dropped, 0);
            options.beam = 40;
            options.prove = true;
            const solve::SolveResult proved = solve::solveStage(options);
            ASSERT_TRUE(proved.cleared);
            EXPECT_TRUE(proved.provenMinimum);
            EXPECT_EQ(proved.frames, exhaustive.frames);
            for (const solve::SolveResult* found : {&exhaustive, &proved}) {
                const std::string script = solve::clearScript(1, found->inputs, "found");
                const solve::ReplayResult replay = solve::replayScript(script, 1, clockStart);
                EXPECT_EQ(replayedClearFrames(replay), found->frames);
                EXPECT_EQ(replay.deaths, found->deaths);
                knownClears.push_back(script);
            }
            proofs.push_back(proved);
        }
        for (std::size_t at = 0; at < proofs.size(); ++at) {
            SCOPED_TRACE(std::string(stage.name) + ", clock start " +
                         std::to_string(clockStarts[at]));
            for (const std::string& clear : knownClears) {
                const int frames = replayedClearFrames(clear, clockStarts[at]);
                if (frames != 0) {
                    EXPECT_LE(proofs[at].frames, frames) << clear;
                }
            }
        }
    }
    useBuiltinStages();
    fs::remove_all(folder);
}

// What a shell command printed, once it exited with status 0.
std::string run(const std::string& command, const fs::path& outPath) {
    const int status = std::system((command + " >'" + outPath.string() + "' 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream file(outPath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The line a user reads, in its two forms.
TEST(SolveBoundLine, SaysTheClearIsTheFewestOnlyWhenProven) {
    const fs::path folder =
        fs::temp_directory_path() / ("pyoko-solve-bound-line-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path stage = folder / "stage.txt";
    std::ofstream(stage) << stageText({{12, 112, 122, '.'}, {14, 118, 119, '^'}});
    const std::string solveStage = std::string(PYOKO_SOLVE_PATH) + " --stage-file '" +
                                   stage.string() + "' --max-frames 600 --beam ";
    const std::string all = run(solveStage + "0", folder / "all.out");
    int fewest = 0;
    char seconds[32] = {};
    const std::size_t at = all.find("\nstage 1: ");
    ASSERT_NE(at, std::string::npos) << all;
    ASSERT_EQ(std::sscanf(all.c_str() + at, "\nstage 1: %d frames (%31[0-9.] s)", &fewest, seconds),
              2)
        << all;
    EXPECT_NE(all.find("stage 1: " + std::to_string(fewest) + " frames (" + seconds +
                       " s), proven minimum\n"),
              std::string::npos)
        << all;

    const std::string narrow = run(solveStage + "40", folder / "narrow.out");
    int frames = 0;
    int bound = 0;
    const std::size_t narrowAt = narrow.find("\nstage 1: ");
    ASSERT_NE(narrowAt, std::string::npos) << narrow;
    if (std::sscanf(narrow.c_str() + narrowAt,
                    "\nstage 1: %d frames (%31[0-9.] s); no clear can take fewer than %d frames",
                    &frames, seconds, &bound) == 3) {
        EXPECT_LE(bound, fewest) << narrow;
        EXPECT_LT(bound, frames) << narrow;
    } else {
        EXPECT_NE(narrow.find(", proven minimum\n"), std::string::npos) << narrow;
        EXPECT_NE(narrow.find("stage 1: " + std::to_string(fewest) + " frames"), std::string::npos)
            << narrow;
    }

    const std::string proved = run(solveStage + "40 --prove", folder / "prove.out");
    EXPECT_NE(proved.find("stage 1: " + std::to_string(fewest) + " frames (" + seconds +
                          " s), proven minimum\n"),
              std::string::npos)
        << proved;
    EXPECT_NE(proved.find("prove: a search keeping 40 states a frame found a clear of "),
              std::string::npos)
        << proved;
    fs::remove_all(folder);
}

// The output of a shell command and its exit status.
std::string runWithStatus(const std::string& command, const fs::path& outPath, int& status) {
    const int raw = std::system((command + " >'" + outPath.string() + "' 2>&1").c_str());
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream file(outPath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A --prove line tells what its search did: one the limits narrowed says
// so, and one that had no clear to beat does not claim it kept the states
// that could beat one.
TEST(SolveProveLines, SayOnlyWhatEachSearchDid) {
    const fs::path folder =
        fs::temp_directory_path() / ("pyoko-solve-prove-lines-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string solve = std::string(PYOKO_SOLVE_PATH) + " --prove ";
    int status = 0;

    // Four seconds are far too few to keep every state of a built-in stage:
    // both searches are narrowed by the budget, which counts frames, not
    // time, so the same happens on any machine.
    const std::string narrowed =
        runWithStatus(solve + "--stage 1 --max-seconds 4", folder / "narrowed.out", status);
    EXPECT_EQ(status, 0) << narrowed;
    EXPECT_NE(narrowed.find("prove: a search keeping 24000 states a frame, narrowed by the limits "
                            "from frame "),
              std::string::npos)
        << narrowed;
    EXPECT_NE(narrowed.find("prove: a search keeping every state that could beat "),
              std::string::npos)
        << narrowed;
    std::size_t lines = 0;
    for (std::size_t at = narrowed.find("prove: "); at != std::string::npos;
         at = narrowed.find("prove: ", at + 1)) {
        const std::string line = narrowed.substr(at, narrowed.find('\n', at) - at);
        EXPECT_NE(line.find(", narrowed by the limits from frame "), std::string::npos) << line;
        ++lines;
    }
    EXPECT_EQ(lines, 2u) << narrowed;

    // A pit too wide to jump: no search finds a clear, so the second keeps
    // every state with none to beat.
    const fs::path stage = folder / "no-clear.txt";
    std::ofstream(stage) << stageText({{12, 110, 139, '.'}, {14, 110, 139, '^'}});
    const std::string none =
        runWithStatus(solve + "--stage-file '" + stage.string() + "' --max-frames 300 --beam 40",
                      folder / "none.out", status);
    EXPECT_NE(status, 0) << none;
    EXPECT_NE(none.find("prove: a search keeping 40 states a frame found no clear"),
              std::string::npos)
        << none;
    EXPECT_NE(none.find("prove: a search keeping every state found no clear"), std::string::npos)
        << none;
    EXPECT_EQ(none.find("could beat"), std::string::npos) << none;
    fs::remove_all(folder);
}

// The memory bound holds for the whole process, not only the tables it
// plans: a search of every state on a built-in stage, in a child process,
// under a bound it soon reaches (lower than the command line allows, so
// that it is reached within seconds), and the child's peak resident memory
// as the system measured it.
TEST(SolveMemoryBound, ThePeakStaysWithinTheBound) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory and its quarantine of freed blocks count
    // in the peak too, and they are not the search's.
    GTEST_SKIP() << "the peak under AddressSanitizer is the sanitizer's";
#endif
    constexpr long kBoundMiB = 64;
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        solve::SolveOptions options;
        options.stage = 1;
        options.beam = 0;
        options.maxMemoryMiB = kBoundMiB;
        options.maxSeconds = 8;
        options.started = std::chrono::steady_clock::now();
        const solve::SolveResult result = solve::solveStage(options);
        // The bound must have been what narrowed the search.
        std::_Exit(result.stats.forgettings > 0 ? 0 : 1);
    }
    int status = 0;
    struct rusage usage {};
    ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the search never reached its memory bound";
    EXPECT_LE(usage.ru_maxrss, kBoundMiB * 1024) << "peak KiB";
}

}  // namespace
