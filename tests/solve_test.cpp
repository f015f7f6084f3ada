// pyoko-solve run as a user runs it: every stage solved, each script it
// writes replayed by pyoko-sim to the very frame and time it promised, and
// an honest answer whenever it finds no clear. The searches here are small
// (narrow beams, few frames, small stages), seconds each; the full default
// search of each stage is a benchmark (bench/solve_clears.sh).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "stage/layout_grids.h"

namespace {

namespace fs = std::filesystem;

// AddressSanitizer's shadow memory and quarantine are no part of the
// search's tables, so its memory bound is measured in plain builds only.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kPlainBuild = false;
#else
constexpr bool kPlainBuild = true;
#endif

std::string readText(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Exit status of a shell command with stdout captured in `out`.
int run(const std::string& command, const fs::path& outPath, std::string& out) {
    const int status = std::system((command + " >'" + outPath.string() + "' 2>&1").c_str());
    out = readText(outPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Claim {
    int frames = -1;
    int deaths = -1;
    std::string seconds;  // as printed, three decimals
};

bool parseClaim(const std::string& out, int stage, Claim& claim) {
    const std::string marker = "pyoko-solve: stage " + std::to_string(stage) + " cleared in ";
    const std::size_t at = out.find(marker);
    if (at == std::string::npos) return false;
    char seconds[32] = {};
    const int fields = std::sscanf(out.c_str() + at + marker.size(),
                                   "%d play frames with %d deaths; the stage clock shows %31s",
                                   &claim.frames, &claim.deaths, seconds);
    claim.seconds = seconds;
    return fields == 3;
}

// The first pass whose trace line has cleared == 1, or 0.
long firstClearedPass(const fs::path& trace) {
    std::ifstream file(trace);
    std::string line;
    std::getline(file, line);  // header
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
        if (fields.size() > 9 && fields[9] == "1") return std::stol(fields[0]);
    }
    return 0;
}

// pyoko-sim's replay of `script` from program start, its trace in
// `trace`: the first pass with the stage cleared, 0 if none, -1 if
// pyoko-sim failed; what it printed in `table`.
long replayedClearPass(const fs::path& folder, const fs::path& script, const fs::path& trace,
                       std::string& table) {
    const int status = run(
        std::string(PYOKO_SIM_PATH) + " --trace '" + trace.string() + "' '" + script.string() + "'",
        folder / "sim.out", table);
    return status == 0 ? firstClearedPass(trace) : -1;
}

class SolveTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("pyoko-solve-test-" + std::to_string(::getpid()) +
                                              "-" + std::to_string(GetParam()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_P(SolveTest, TheScriptClearsTheStageInThePrintedFramesAndTime) {
    const int stage = GetParam();
    const fs::path script = folder / "clear.txt";
    std::string out;
    // A narrow beam clears every stage, a few frames later than the default.
    const int status = run(std::string(PYOKO_SOLVE_PATH) + " --beam 2000 --stage " +
                               std::to_string(stage) + " --out '" + script.string() + "'",
                           folder / "solve.out", out);
    ASSERT_EQ(status, 0) << "stage " << stage << " not cleared:\n" << out;
    Claim claim;
    ASSERT_TRUE(parseClaim(out, stage, claim)) << out;

    const fs::path trace = folder / "trace.csv";
    std::string table;
    // Pass 1 is the title frame that starts the stage.
    EXPECT_EQ(replayedClearPass(folder, script, trace, table), claim.frames + 1) << out << table;
    const std::string best =
        std::to_string(stage) + ",1," + claim.seconds + "," + std::to_string(claim.deaths) + "\n";
    EXPECT_NE(table.find(best), std::string::npos) << "expected " << best << "in\n" << table;

    // The same stage written out as a stage file plays the clear pass for pass.
    const layout_grids::Grid* grids[] = {&layout_grids::kStage1, &layout_grids::kStage2,
                                         &layout_grids::kStage3};
    std::string gridText;
    for (std::string_view row : *grids[stage - 1]) gridText += std::string(row) + "\n";
    const fs::path stageFile = folder / "stage.txt";
    std::ofstream(stageFile) << gridText;
    const fs::path fileTrace = folder / "file-trace.csv";
    std::string fileTable;
    ASSERT_EQ(run(std::string(PYOKO_SIM_PATH) + " --stage-file " + std::to_string(stage) + "='" +
                      stageFile.string() + "' --trace '" + fileTrace.string() + "' '" +
                      script.string() + "'",
                  folder / "sim-file.out", fileTable),
              0)
        << fileTable;
    EXPECT_EQ(readText(fileTrace), readText(trace));
    EXPECT_EQ(fileTable, table);
}

INSTANTIATE_TEST_SUITE_P(EveryStage, SolveTest, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& stage) {
                             return "Stage" + std::to_string(stage.param);
                         });

class SolveStageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("pyoko-solve-file-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    int solve(const std::string& options, std::string& out) {
        return run(std::string(PYOKO_SOLVE_PATH) + " " + options, folder / "solve.out", out);
    }

    fs::path folder;
};

// A narrow beam is enough for the example stage and keeps the search short.
constexpr const char* kExampleSolve = "--stage-file '" PYOKO_EXAMPLE_STAGE "' --beam 1000";

TEST_F(SolveStageFileTest, TheExampleStageIsClearedAndReplayedFromItsFile) {
    const fs::path script = folder / "clear.txt";
    std::string out;
    ASSERT_EQ(solve(std::string(kExampleSolve) + " --out '" + script.string() + "'", out), 0)
        << out;
    Claim claim;
    ASSERT_TRUE(parseClaim(out, 1, claim)) << out;

    const fs::path trace = folder / "trace.csv";
    std::string table;
    ASSERT_EQ(
        run(std::string(PYOKO_SIM_PATH) + " --stage-file 1='" PYOKO_EXAMPLE_STAGE "' --trace '" +
                trace.string() + "' '" + script.string() + "'",
            folder / "sim.out", table),
        0)
        << table;
    EXPECT_EQ(firstClearedPass(trace), claim.frames + 1) << out;
    const std::string best = "1,1," + claim.seconds + "," + std::to_string(claim.deaths) + "\n";
    EXPECT_EQ(table.rfind(best, 0), 0u) << "expected " << best << "first in\n" << table;

    // The built-in stage 1 is another stage: the same keys do not clear it.
    ASSERT_EQ(run(std::string(PYOKO_SIM_PATH) + " --trace '" + trace.string() + "' '" +
                      script.string() + "'",
                  folder / "sim.out", table),
              0);
    EXPECT_EQ(firstClearedPass(trace), 0);
}

TEST_F(SolveStageFileTest, TheExampleStageSharedAsALinkIsSolvedAndReplayedTheSame) {
    std::string text;
    ASSERT_EQ(run(std::string(PYOKO_SIM_PATH) + " --link '" PYOKO_EXAMPLE_STAGE "'",
                  folder / "link.out", text),
              0)
        << text;
    ASSERT_FALSE(text.empty());
    text.pop_back();  // the line end
    const std::string link = "'http://localhost:8000/index.html#stage=" + text + "'";

    const fs::path fileScript = folder / "file-clear.txt";
    const fs::path linkScript = folder / "link-clear.txt";
    std::string fileOut;
    std::string linkOut;
    ASSERT_EQ(solve(std::string(kExampleSolve) + " --out '" + fileScript.string() + "'", fileOut),
              0)
        << fileOut;
    ASSERT_EQ(
        solve("--stage-link " + link + " --beam 1000 --out '" + linkScript.string() + "'", linkOut),
        0)
        << linkOut;
    Claim fromFile;
    Claim fromLink;
    ASSERT_TRUE(parseClaim(fileOut, 1, fromFile)) << fileOut;
    ASSERT_TRUE(parseClaim(linkOut, 1, fromLink)) << linkOut;
    EXPECT_EQ(fromLink.frames, fromFile.frames);
    EXPECT_EQ(readText(linkScript), readText(fileScript));

    const fs::path fileTrace = folder / "file-trace.csv";
    const fs::path linkTrace = folder / "link-trace.csv";
    std::string fileTable;
    std::string linkTable;
    ASSERT_EQ(
        run(std::string(PYOKO_SIM_PATH) + " --stage-file 1='" PYOKO_EXAMPLE_STAGE "' --trace '" +
                fileTrace.string() + "' '" + fileScript.string() + "'",
            folder / "sim-file.out", fileTable),
        0)
        << fileTable;
    ASSERT_EQ(run(std::string(PYOKO_SIM_PATH) + " --stage-link 1=" + text + " --trace '" +
                      linkTrace.string() + "' '" + linkScript.string() + "'",
                  folder / "sim-link.out", linkTable),
              0)
        << linkTable;
    EXPECT_EQ(firstClearedPass(linkTrace), fromFile.frames + 1);
    EXPECT_EQ(readText(linkTrace), readText(fileTrace));
    EXPECT_EQ(linkTable, fileTable);
}

TEST_F(SolveStageFileTest, AWallOfSpikesIsRefusedHonestly) {
    // Floor and ceiling of blocks, and spikes from top to bottom in column 12.
    std::string stage = std::string(140, '#') + "\n";
    for (int row = 1; row < 14; ++row)
        stage += std::string(12, '.') + "^" + std::string(127, '.') + "\n";
    stage += std::string(140, '#') + "\n";
    const fs::path wall = folder / "wall.txt";
    std::ofstream(wall) << stage;
    const fs::path script = folder / "clear.txt";
    std::string out;
    EXPECT_EQ(
        solve("--stage-file '" + wall.string() + "' --beam 1000 --out '" + script.string() + "'",
              out),
        1)
        << out;
    const std::string marker =
        "pyoko-solve: no clear found within 3000 frames (beam 1000); furthest column reached ";
    const std::size_t at = out.find(marker);
    ASSERT_NE(at, std::string::npos) << out;
    int column = -1;
    int frame = -1;
    ASSERT_EQ(std::sscanf(out.c_str() + at + marker.size(), "%d at frame %d", &column, &frame), 2)
        << out;
    // The chick is a tile wide: it gets into column 11, right against the
    // spikes, though its left edge stays in column 10.
    EXPECT_EQ(column, 11) << out;
    EXPECT_GT(frame, 0) << out;
    EXPECT_FALSE(fs::exists(script)) << "no clear, no script";
}

// Whatever stops a search, the answer says what it knows: a proof when no
// state was ever left out, a hint when the beam, the memory or the time cut
// the search short.
TEST_F(SolveStageFileTest, EveryWayOfFindingNoClearIsToldAsItIs) {
    const fs::path spikes = folder / "spikes.txt";
    std::ofstream(spikes) << [] {
        std::string text;
        for (int row = 0; row < 15; ++row) text += std::string(140, '^') + "\n";
        return text;
    }();
    // Hidden blocks everywhere: every jump reveals some, so the maps to
    // keep multiply and the search outgrows a small memory bound.
    const fs::path hidden = folder / "hidden.txt";
    std::ofstream(hidden) << [] {
        std::string text;
        for (int row = 0; row < 15; ++row) text += std::string(140, 'h') + "\n";
        return text;
    }();
    // The bounds are checked on what the kernel saw, the peak resident size
    // of every search so far: the case with the tighter bound comes first.
    const struct {
        std::string options;
        std::vector<std::string> said;
        long mostMiB = 1024;
    } cases[] = {
        {"--stage-file '" + hidden.string() + "' --max-memory 128 --beam 1000000 --max-frames 100",
         {"memory: to stay within 128 MiB the search", "and narrowed the beam to ",
          "a wider --beam may find a clear (the search narrowed it to keep within "
          "--max-memory"},
         128},
        {"--stage-file '" + spikes.string() + "' --beam 1000",
         {"pyoko-solve: no clear found within 3000 frames (beam 1000)",
          "pyoko-solve: the stage cannot be cleared: by frame "}},
        {"--stage 1 --beam 0 --max-frames 40",
         {"pyoko-solve: no clear found within 40 frames (beam 0)",
          "pyoko-solve: the stage cannot be cleared within 40 frames: no frame filled the beam"}},
        {"--stage 1 --beam 4 --max-frames 40",
         {"pyoko-solve: no clear found within 40 frames (beam 4)",
          "states; a wider --beam may find a clear\n"}},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(solve(c.options, out), 1) << c.options << "\n" << out;
        for (const std::string& line : c.said) {
            EXPECT_NE(out.find(line), std::string::npos)
                << c.options << ": no \"" << line << "\" in\n"
                << out;
        }
        const std::string planned = "tables planned within ";
        const std::size_t at = out.find(planned);
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_LE(std::stod(out.substr(at + planned.size())), static_cast<double>(c.mostMiB))
            << c.options << "\n"
            << out;
        rusage searches{};
        ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &searches), 0);
        if (kPlainBuild) {
            EXPECT_LE(searches.ru_maxrss, c.mostMiB * 1024) << c.options << "\n" << out;
        }
    }
}

// The full default search of a stage simulates far more frames than five
// seconds allow, so it must narrow to answer in time, or stop and say so.
// The time is counted in frames simulated, not read from a clock, so two
// searches narrow alike however busy the machine; only the wall clock's
// last resort could tell them apart.
TEST_F(SolveStageFileTest, AShortTimeLimitNarrowsTheSearchAlikeOrStopsIt) {
    const std::string wallStop = "pyoko-solve: no clear found: the machine is too busy: 150 s";
    // What a search answered, without what the machine made of it (the
    // seconds taken, the memory held).
    const auto answer = [](const std::string& out) {
        std::istringstream lines(out);
        std::string kept;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("search: ", 0) != 0) kept += line + "\n";
        }
        return kept;
    };
    std::string firstAnswer;
    for (int run = 0; run < 2; ++run) {
        const fs::path script = folder / ("clear" + std::to_string(run) + ".txt");
        std::string out;
        const int status = solve("--stage 1 --max-seconds 5 --out '" + script.string() + "'", out);
        if (out.find(wallStop) != std::string::npos) GTEST_SKIP() << "too busy a machine\n" << out;
        EXPECT_NE(out.find("time: to answer within 5 s (16000000 frames simulated) the search "
                           "narrowed the beam from frame "),
                  std::string::npos)
            << out;
        if (status == 0) {
            Claim claim;
            ASSERT_TRUE(parseClaim(out, 1, claim)) << out;
            std::string table;
            EXPECT_EQ(replayedClearPass(folder, script, folder / "trace.csv", table),
                      claim.frames + 1)
                << out << table;
        } else {
            EXPECT_EQ(status, 1) << out;
            const bool stopped =
                out.find(
                    "pyoko-solve: no clear found: the time limit of 5 s (16000000 frames "
                    "simulated) stopped the search at frame ") != std::string::npos;
            const bool narrowed = out.find("keep within --max-seconds)\n") != std::string::npos;
            EXPECT_TRUE(stopped || narrowed) << out;
            EXPECT_EQ(out.find("cannot be cleared"), std::string::npos) << out;
        }
        if (run == 0) {
            firstAnswer = answer(out);
        } else {
            EXPECT_EQ(answer(out), firstAnswer);
        }
    }
}

// --report lines, for a program to read: the answers are those of the lines
// for people, and the script that of --out, a line each.
TEST_F(SolveStageFileTest, ReportLinesTellTheSearchOneFactALine) {
    const fs::path script = folder / "clear.txt";
    std::string people;
    ASSERT_EQ(solve(std::string(kExampleSolve) + " --out '" + script.string() + "'", people), 0)
        << people;
    Claim claim;
    ASSERT_TRUE(parseClaim(people, 1, claim)) << people;
    std::string out;
    ASSERT_EQ(solve(std::string(kExampleSolve) + " --report lines", out), 0) << out;
    // One step right, and the chick is partly in column 1.
    EXPECT_EQ(out.rfind("progress 1 1\n", 0), 0u) << out;
    const std::string cleared = "cleared " + std::to_string(claim.frames) + " " + claim.seconds +
                                " " + std::to_string(claim.deaths) + "\n";
    const std::size_t clearedAt = out.find(cleared);
    ASSERT_NE(clearedAt, std::string::npos) << out;
    std::string scriptLines;
    std::istringstream written(readText(script));
    for (std::string line; std::getline(written, line);) scriptLines += "script " + line + "\n";
    // The bound as the line for people gives it.
    const std::string fewest = "no clear can take fewer than ";
    const std::size_t fewestAt = people.find(fewest);
    const std::string bound = fewestAt == std::string::npos
                                  ? "bound " + std::to_string(claim.frames) + " proven\n"
                                  : "bound " +
                                        people.substr(fewestAt + fewest.size(),
                                                      people.find(' ', fewestAt + fewest.size()) -
                                                          fewestAt - fewest.size()) +
                                        " open\n";
    EXPECT_EQ(out.substr(clearedAt + cleared.size()), bound + scriptLines);

    // Without a clear: how far, what stopped the search, and whether every
    // state was tried.
    const fs::path pit = folder / "pit.txt";
    std::ofstream(pit) << [] {
        std::string text;
        for (int row = 0; row < 15; ++row) {
            text +=
                (row == 14 ? std::string(10, '#') + std::string(130, '.') : std::string(140, '.')) +
                "\n";
        }
        return text;
    }();
    const struct {
        std::string options;
        std::string start;
        std::string end;
    } cases[] = {
        {"--stage-file '" + pit.string() + "' --max-frames 300", "noclear 300 ", " nostates all\n"},
        {"--stage 1 --beam 0 --max-frames 40", "noclear 40 ", " frames all\n"},
        {"--stage 1 --beam 4 --max-frames 40", "noclear 40 ", " frames beam\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(solve(c.options + " --report lines", out), 1) << c.options << "\n" << out;
        const std::size_t last = out.rfind('\n', out.size() - 2) + 1;
        EXPECT_EQ(out.compare(last, c.start.size(), c.start), 0) << c.options << "\n" << out;
        EXPECT_TRUE(out.ends_with(c.end)) << c.options << "\n" << out;
    }
    EXPECT_EQ(solve(std::string(kExampleSolve) + " --report lines --out x", out), 2) << out;
}

TEST_F(SolveStageFileTest, AClearThatCannotBeWrittenSaysWhy) {
    std::string out;
    EXPECT_EQ(solve("--stage-file '" PYOKO_EXAMPLE_STAGE "' --beam 100 --out /dev/full", out), 2)
        << out;
    EXPECT_NE(out.find("pyoko-solve: cannot write '/dev/full': No space left on device\n"),
              std::string::npos)
        << out;

    // A file already there is replaced whole or not at all: with no room for
    // the clear, the old text stays.
    const fs::path existing = folder / "old-clear.txt";
    const std::string before = "1 R\n";
    std::ofstream(existing) << before;
    // The size limit holds for the solver alone: its words go out through a
    // pipe, which the limit does not cover.
    run("(ulimit -f 0; " PYOKO_SOLVE_PATH " " + std::string(kExampleSolve) + " --out '" +
            existing.string() + "' 2>&1; echo \"exit $?\") | cat",
        folder / "solve.out", out);
    EXPECT_NE(out.find("exit 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("pyoko-solve: cannot write '" + existing.string() + "': File too large\n"),
              std::string::npos)
        << out;
    std::ifstream kept(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2)
        << "no temporary file is left beside it";
}

TEST_F(SolveStageFileTest, WhatCannotWorkIsRefusedBeforeTheSearch) {
    const fs::path unwritable = folder / "no-such-folder" / "clear.txt";
    const fs::path directory = folder;
    const struct {
        std::string options;
        std::string message;
    } cases[] = {
        {"--stage 1 --out '" + unwritable.string() + "'",
         "pyoko-solve: cannot write '" + unwritable.string() + "': No such file or directory\n"},
        {"--stage 1 --clock-start 2147470000",
         "pyoko-solve: --clock-start must be 0 to 2147277111 with --max-frames 3000: the clock "
         "must not wrap at 2147483647 during the search\n"},
        {"--stage 1 --clock-start 2147483000 --max-frames 100",
         "pyoko-solve: --clock-start must be 0 to 2147471411 with --max-frames 100: the clock "
         "must not wrap at 2147483647 during the search\n"},
        {"--stage-file '" + directory.string() + "'",
         "pyoko-solve: " + directory.string() + ": a directory, not a file\n"},
        {"", "pyoko-solve: no --stage, --stage-file or --stage-link given\n"},
        {"--stage-link 1AKA",
         "pyoko-solve: --stage-link: damaged: a run of a tile that does not exist\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(solve(c.options, out), 2) << c.options;
        EXPECT_EQ(out, c.message);
    }
    std::string out;
    EXPECT_EQ(solve("--stage 1 --stage-file x", out), 2);
    EXPECT_EQ(out.find("search:"), std::string::npos) << out;
    EXPECT_EQ(solve("--stage-link 1AKA --stage-file x", out), 2);
    EXPECT_EQ(out.find("search:"), std::string::npos) << out;
}

TEST_F(SolveStageFileTest, TheLatestClockStartAcceptedStillSolves) {
    // The clear takes 269 frames; with --max-frames 270 the latest start
    // leaves the least room before the clock wraps.
    std::string out;
    ASSERT_EQ(solve(std::string(kExampleSolve) + " --max-frames 270 --clock-start 2147460021", out),
              0)
        << out;
    EXPECT_NE(out.find("pyoko-solve: stage 1 cleared in 269 play frames"), std::string::npos)
        << out;
    EXPECT_EQ(solve(std::string(kExampleSolve) + " --max-frames 270 --clock-start 2147460022", out),
              2)
        << out;
}

}  // namespace
