// pyoko-sim run as a separate program, the way scripts and CI use it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stage/layout_grids.h"

namespace {

namespace fs = std::filesystem;

// One finished run of the program, filled by simFile and by linkOf. Output is captured through
// files and copied in here, so a result stays valid after a later run in the same test has
// replaced those files.
struct SimRun {
    // The code the program exited with, or -1 when it did not end by exiting; no test expects -1,
    // so such an end shows up as a failure.
    int exitStatus;
    std::string out;
    std::string err;
    // With the header at index 0 and passes counted from 1, trace[n] is the row of pass n. Empty
    // when no trace file was written.
    std::vector<std::vector<std::string>> trace;  // rows of fields, header first
    // The same trace unsplit, for tests that compare two runs byte for byte.
    std::string traceText;
};

// Gives an empty string for a file that cannot be opened as well as for an empty one, so a trace
// that was never written reads as "".
std::string readText(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, ',')) fields.push_back(field);
    // getline yields nothing after a final comma, so "a,b," would give two fields instead of
    // three. Without this push, a row whose last column is blank would come out one field short
    // and indexing it by Column would run past its end.
    if (!line.empty() && line.back() == ',') fields.push_back("");
    return fields;
}

// Gives a test its own scratch folder and two ways to run the program in it: sim takes the script
// as text, simFile takes the path of something already there. Both reuse the same file names
// within a test, so one run's files replace the last one's.
class SimToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart, and the test name
        // keeps apart the tests of one process.
        folder = fs::temp_directory_path() /
                 ("pyoko-sim-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    SimRun sim(const std::string& script, const std::string& options = "") {
        // The stream is a temporary, destroyed at the end of this statement, so the script is
        // flushed and closed before the program opens it.
        std::ofstream(folder / "script.txt") << script;
        return simFile(folder / "script.txt", options);
    }

    // Runs the program through the shell and collects its exit status, both output streams and the
    // trace. An empty trace path stands for trace.csv in the test's folder; a test passes its own
    // path to keep two traces or to make writing one fail.
    SimRun simFile(const fs::path& script, const std::string& options = "",
                   const fs::path& trace = {}) {
        const fs::path tracePath = trace.empty() ? folder / "trace.csv" : trace;
        // A trace left by an earlier run would otherwise be read as this run's, and the checks
        // that a refused run wrote none would fail. Removing a file that does not exist is no
        // error.
        fs::remove(tracePath);
        // Options go in unquoted so that the shell splits them into words, which leaves quoting to
        // the caller: "--clock-start ' 1'" arrives as a value with a leading space. The paths are
        // quoted here.
        const std::string command = std::string(PYOKO_SIM_PATH) + " " + options + " --trace '" +
                                    tracePath.string() + "' '" + script.string() + "' >'" +
                                    (folder / "out").string() + "' 2>'" +
                                    (folder / "err").string() + "'";
        // What system returns is a wait status, not an exit code, so it has to be taken apart with
        // the W macros.
        const int status = std::system(command.c_str());
        SimRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                   readText(folder / "out"),
                   readText(folder / "err"),
                   {},
                   readText(tracePath)};
        std::ifstream traceFile(tracePath);
        for (std::string line; std::getline(traceFile, line);) run.trace.push_back(splitCsv(line));
        return run;
    }

    fs::path folder;
};

// Indexes into a trace row, in the order of the header line, which
// TracesEveryPassAndPrintsTheTable checks. Unscoped, so that a name works directly as a vector
// index. Draws is index 13 and exists only in runs with --draws; a row without it has 13 fields,
// and indexing it there is out of range.
enum Column {
    Pass,
    State,
    Stage,
    WorldX,
    ScreenX,
    Y,
    VelocityY,
    JumpCount,
    Deaths,
    Cleared,
    Elapsed,
    Map,
    Sounds,
    Draws
};

TEST_F(SimToolTest, AScriptErrorNamesItsLineAndRunsNothing) {
    const SimRun run = sim("# fine\n5 R\n5 RR\n");
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("line 3"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.trace.empty()) << "nothing ran, no trace written";
}

TEST_F(SimToolTest, BadOptionsAreRefused) {
    // 2147483648 is one more than a signed 32-bit integer holds. The bare --clock-start at the end
    // is followed by --trace in the command simFile builds, so the word after it is an option, not
    // a number.
    for (const char* options :
         {"--clock-start -1", "--clock-start 2147483648", "--clock-start x", "--bogus",
          "--clock-start 0x10", "--clock-start 1e3", "--clock-start ' 1'", "--clock-start +1",
          "--stage-file 4=stage.txt", "--stage-file stage.txt", "--clock-start"}) {
        EXPECT_EQ(sim("1 -\n", options).exitStatus, 2) << options;
    }
    // Zero is the smallest start accepted. The script is the one used above, so the refusals there
    // come from the options alone.
    EXPECT_EQ(sim("1 -\n", "--clock-start 0").exitStatus, 0);
}

TEST_F(SimToolTest, WhatIsNoReadableScriptIsRefusedWithTheReason) {
    // A valid script for the last case, which must fail over its trace path and nothing else;
    // simFile, unlike sim, writes no script.
    std::ofstream(folder / "script.txt") << "1 -\n";
    // /dev/zero never delivers a line end or an end of file, so only a limit on line length lets
    // the program stop reading it and answer.
    const struct {
        fs::path script;
        fs::path trace;
        std::string message;
    } cases[] = {
        {folder, {}, "pyoko-sim: " + folder.string() + ": a directory, not a script\n"},
        {"/dev/zero", {}, "pyoko-sim: /dev/zero: line 1: longer than 4096 bytes\n"},
        {folder / "missing.txt",
         {},
         "pyoko-sim: " + (folder / "missing.txt").string() +
             ": cannot read: No such file or directory\n"},
        {folder / "script.txt", folder / "no-such-folder" / "trace.csv",
         "pyoko-sim: cannot write trace '" + (folder / "no-such-folder" / "trace.csv").string() +
             "': No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const SimRun run = simFile(c.script, "", c.trace);
        EXPECT_EQ(run.exitStatus, 2) << c.script;
        // The whole of stderr is compared, so a second message or a missing line end fails too.
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "") << c.script;
        EXPECT_TRUE(run.trace.empty()) << c.script;
    }
}

TEST_F(SimToolTest, TracesEveryPassAndPrintsTheTable) {
    // Passes 1 to 6 come from 2 + 1 + 3. The E pass ends the run, so the five idle passes after it
    // must leave no rows.
    const SimRun run = sim("2 -\n1 J\n3 -\n1 E\n5 -\n");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    ASSERT_EQ(run.trace.size(), 1u + 6u) << "Escape ends the run and writes no line";
    EXPECT_EQ(run.trace[0],
              splitCsv("pass,state,stage,worldX,screenX,y,velocityY,jumpCount,deaths,cleared,"
                       "elapsed,map,sounds"));
    // Before the first stage start the map is all zero.
    std::uint32_t zeroHash = 2166136261u;
    // The constants are those of 32-bit FNV-1a, which XORs in a byte and then multiplies. XOR with
    // a zero byte changes nothing, so only the multiplication is left, wrapping modulo 2^32 as
    // unsigned arithmetic does.
    for (int byte = 0; byte < 8400; ++byte) zeroHash *= 16777619u;
    char zeroMap[16];
    std::snprintf(zeroMap, sizeof zeroMap, "%08x", zeroHash);
    EXPECT_EQ(run.trace[1],
              splitCsv(std::string("1,0,0,0,0.0,64.0,0,2,0,0,0,") + zeroMap + ",op.mp3"));
    // Pass 3 is the one with the key press. The state changes within it, but the stage itself
    // starts in pass 4, where the start sound is expected.
    EXPECT_EQ(run.trace[3][State], "1") << "Space starts play";
    EXPECT_EQ(run.trace[4][Sounds], "jump01.mp3") << "the stage start";
    EXPECT_EQ(run.trace[4][Y], "101.0");
    EXPECT_NE(run.trace[4][Map], zeroMap);
    EXPECT_EQ(run.trace[6][Pass], "6");
    // The difference, 34 ms, has no exact float value; the nearest one prints as 0.0340000018 with
    // nine significant digits. Computing it in double precision would change this text.
    EXPECT_EQ(run.trace[6][Elapsed], "0.0340000018")
        << "frames end at 66 and 100 ms, in single precision";
    // Nine lines, from 1,1,999.999,99 to 3,3,999.999,99. The run ends three frames into play, so
    // the table holds only its filler entries.
    std::string table;
    for (int stage = 1; stage <= 3; ++stage) {
        for (int rank = 1; rank <= 3; ++rank) {
            table += std::to_string(stage) + "," + std::to_string(rank) + ",999.999,99\n";
        }
    }
    EXPECT_EQ(run.out, table);
}

TEST_F(SimToolTest, AJumpFromTheFloorRisesFourteenFramesThenSecondJumpsAfter200Ms) {
    // Stage 1: 24 frames of falling land the player on the floor at y 416.
    const SimRun run = sim("1 J\n26 -\n13 J\n");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    ASSERT_EQ(run.trace.size(), 1u + 40u);
    // Checked first so that the jump below is known to start from the floor, with the jump count
    // back at 0.
    const auto& landed = run.trace[27];
    EXPECT_EQ(landed[Y], "416.0");
    EXPECT_EQ(landed[JumpCount], "0");
    EXPECT_EQ(run.trace[28][Sounds], "jump01.mp3");
    EXPECT_EQ(run.trace[28][Y], "402.0");
    EXPECT_EQ(run.trace[28][VelocityY], "-14");
    // Twelve frames later (200 ms) the held key jumps again: rise 105 is cut short.
    EXPECT_EQ(run.trace[40][Sounds], "jump01.mp3");
    EXPECT_EQ(run.trace[40][JumpCount], "2");
    EXPECT_EQ(run.trace[40][VelocityY], "-14");
}

TEST_F(SimToolTest, TheFullRiseOfASingleJumpIs105Pixels) {
    // One press, then release, so no second jump cuts the rise short. The speed drops by 1 a
    // frame: 14 + 13 + ... + 1 = 105, and 416 - 105 = 311. Row 42 stands still at the top and row
    // 43 falls the first pixel.
    const SimRun run = sim("1 J\n26 -\n1 J\n14 -\n1 -\n");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.trace[42][Y], "311.0");
    EXPECT_EQ(run.trace[42][VelocityY], "0");
    EXPECT_EQ(run.trace[43][Y], "312.0");
}

TEST_F(SimToolTest, AStageStartKeepsTheVelocityOfAnAbandonedRun) {
    // Abandoned while rising at -12, two frames after a jump; restarted at once.
    const SimRun run = sim("1 J\n26 -\n1 J\n1 -\n1 B\n1 J\n1 -\n");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.trace[30][VelocityY], "-12");
    EXPECT_EQ(run.trace[30][State], "0");
    // A first play frame from rest ends at 101.0, as TracesEveryPassAndPrintsTheTable shows. The
    // 12 pixels between that and 89.0 are the velocity of -12 carried over from the abandoned run.
    EXPECT_EQ(run.trace[32][Y], "89.0");
    EXPECT_EQ(run.trace[32][Sounds], "jump01.mp3");
}

// The draws column: zlib's CRC-32 of the pass's draw records, which
// --draws-dump prints; every other byte of the trace stays as without it.
TEST_F(SimToolTest, DrawsAddsTheCrcOfEachPassRecordsAsTheLastColumn) {
    const std::string script = "1 J\n5 R\n";
    const SimRun plain = sim(script);
    // Pass 2 is the first play pass, as pass 1 only leaves the title. Its records go to stderr.
    const SimRun drawn = sim(script, "--draws --draws-dump 2");
    ASSERT_EQ(drawn.exitStatus, 0) << drawn.err;
    ASSERT_EQ(drawn.trace.size(), 1u + 6u);
    EXPECT_EQ(drawn.trace[0].size(), 14u);
    EXPECT_EQ(drawn.trace[0][Draws], "draws");

    const std::string firstPlayPass = drawn.err;
    // Searching backwards from position 0 can match only there, so this tests how the text begins.
    EXPECT_EQ(firstPlayPass.rfind("text 0 32 16 x=0, y=3, t=0\nimage 0 0 block.bmp\n", 0), 0u)
        << firstPlayPass;
    char crc[16];
    // The CRC is taken over all of stderr, so it matches the column only if the dump prints
    // exactly the bytes the program hashed, line ends included. crc32 returns an unsigned long,
    // hence the l, and the padding to eight digits keeps leading zeros.
    std::snprintf(crc, sizeof crc, "%08lx",
                  crc32(0, reinterpret_cast<const Bytef*>(firstPlayPass.data()),
                        static_cast<uInt>(firstPlayPass.size())));
    EXPECT_EQ(drawn.trace[2][Draws], crc);

    std::string withoutDraws;
    for (std::size_t row = 0; row < drawn.trace.size(); ++row) {
        // Fatal on purpose, since the next line reads index 13 and would run past the end of a
        // shorter row.
        ASSERT_EQ(drawn.trace[row].size(), 14u) << "row " << row;
        const std::string& draws = drawn.trace[row][Draws];
        // The header row holds the word "draws", not a CRC.
        if (row > 0) {
            EXPECT_EQ(draws.size(), 8u) << "row " << row;
            EXPECT_EQ(draws.find_first_not_of("0123456789abcdef"), std::string::npos) << draws;
        }
    }
    std::istringstream lines(drawn.traceText);
    for (std::string line; std::getline(lines, line);) {
        // Cutting the raw line at its last comma, header included, leaves the other columns
        // exactly as printed, so the comparison below also covers number formats and separators.
        withoutDraws += line.substr(0, line.rfind(',')) + '\n';
    }
    EXPECT_EQ(withoutDraws, plain.traceText);
    EXPECT_EQ(plain.trace[0].size(), 13u);
}

// A ghost is only drawn: with --draws its records say where, and the rest of
// the trace is as without it.
TEST_F(SimToolTest, AGhostIsDrawnAndChangesNothingElse) {
    // The ghost walks right while the player's own script stands idle, so the two are apart from
    // the first step on.
    std::ofstream(folder / "ghost.txt") << "1 J\n30 R\n";
    const std::string script = "1 J\n30 -\n";
    const SimRun alone = sim(script, "--draws");
    const SimRun racing =
        sim(script, "--draws --draws-dump 11 --ghost '" + (folder / "ghost.txt").string() + "'");
    ASSERT_EQ(racing.exitStatus, 0) << racing.err;
    EXPECT_EQ(racing.out, alone.out);
    ASSERT_EQ(racing.trace.size(), alone.trace.size());
    int drawnOtherwise = 0;
    for (std::size_t row = 0; row < racing.trace.size(); ++row) {
        const std::vector<std::string>& with = racing.trace[row];
        const std::vector<std::string>& without = alone.trace[row];
        // All fields but the last. The parentheses matter: with braces the vector would be deduced
        // as one holding the two iterators.
        ASSERT_EQ(std::vector(with.begin(), with.end() - 1),
                  std::vector(without.begin(), without.end() - 1))
            << "row " << row;
        drawnOtherwise += with.back() != without.back() ? 1 : 0;
    }
    // Of the 32 rows, the header and the title pass must agree, which leaves the 30 play passes.
    EXPECT_EQ(drawnOtherwise, 30) << "every play pass draws the ghost";
    // Pass 11 is play frame 9: the ghost has walked ten steps of 5 pixels.
    EXPECT_NE(racing.err.find("\nghost 50 "), std::string::npos) << racing.err;

    // Replaces the good ghost with one whose second line has an unknown key. The message must name
    // the ghost's file, not the player's script, which is valid.
    std::ofstream(folder / "ghost.txt") << "1 J\n30 X\n";
    const SimRun refused = sim(script, "--ghost '" + (folder / "ghost.txt").string() + "'");
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_NE(refused.err.find("ghost.txt: line 2"), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.trace.empty());
}

TEST_F(SimToolTest, DrawsDumpNeedsAPassNumber) {
    // Passes count from 1, so 0 names none.
    for (const char* options : {"--draws-dump 0", "--draws-dump x", "--draws-dump -1"}) {
        EXPECT_EQ(sim("1 -\n", options).exitStatus, 2) << options;
    }
}

// Writes a grid the way a stage file holds it, one line per row, top row first.
std::string gridText(const layout_grids::Grid& grid) {
    std::string text;
    for (std::string_view row : grid) text += std::string(row) + "\n";
    return text;
}

// Each stage played for a while: runs, jumps, deaths, struck blocks, a
// return to the title and a second start.
std::string playScript(int stage) {
    const char* select[] = {"1 J\n", "1 RJ\n", "1 LJ\n"};
    return std::string(select[stage - 1]) +
           "40 R\n1 RJ\n20 R\n1 RJ\n60 R\n12 RJ\n100 R\n30 L\n1 J\n200 R\n"
           "1 B\n3 -\n" +
           select[stage - 1] + "300 RJ\n5 -\n";
}

TEST_F(SimToolTest, TheBuiltInStagesWrittenAsStageFilesPlayTheSame) {
    const layout_grids::Grid* grids[] = {&layout_grids::kStage1, &layout_grids::kStage2,
                                         &layout_grids::kStage3};
    std::string stageFiles;
    for (int stage = 1; stage <= 3; ++stage) {
        const fs::path file = folder / ("stage" + std::to_string(stage) + ".txt");
        std::ofstream(file) << gridText(*grids[stage - 1]);
        // Each run from files gets all three stages, so the two that are not played must do no
        // harm either.
        stageFiles += " --stage-file " + std::to_string(stage) + "='" + file.string() + "'";
    }
    for (int stage = 1; stage <= 3; ++stage) {
        std::ofstream(folder / "script.txt") << playScript(stage);
        const SimRun builtIn = simFile(folder / "script.txt", "", folder / "builtin.csv");
        const SimRun fromFiles = simFile(folder / "script.txt", stageFiles, folder / "files.csv");
        ASSERT_EQ(builtIn.exitStatus, 0) << builtIn.err;
        ASSERT_EQ(fromFiles.exitStatus, 0) << fromFiles.err;
        // The script is 776 passes long, which makes 777 rows with the header. Far fewer would
        // mean that the run stopped early and the comparison below shows little.
        EXPECT_GT(builtIn.trace.size(), 700u);
        EXPECT_EQ(readText(folder / "files.csv"), readText(folder / "builtin.csv"))
            << "stage " << stage;
        EXPECT_EQ(fromFiles.out, builtIn.out) << "stage " << stage;
    }
}

TEST_F(SimToolTest, AStageFileIsTheStagePlayed) {
    // Stage 1 with spikes under the start: the first landing is a death.
    layout_grids::Grid grid = layout_grids::kStage1;
    // Three tiles replace three, so the row keeps its width; row 14 is the bottom one of 15. The
    // text has its own variable so that it lives as long as the grid that uses it.
    const std::string spikedFloor = "^^^" + std::string(grid[14].substr(3));
    grid[14] = spikedFloor;
    std::ofstream(folder / "spiked.txt") << gridText(grid);
    const std::string script = "1 J\n40 -\n";
    const SimRun builtIn = sim(script);
    const SimRun spiked = sim(script, "--stage-file 1='" + (folder / "spiked.txt").string() + "'");
    ASSERT_EQ(spiked.exitStatus, 0) << spiked.err;
    ASSERT_EQ(spiked.trace.size(), builtIn.trace.size());
    EXPECT_EQ(builtIn.trace.back()[Deaths], "0");
    EXPECT_EQ(spiked.trace.back()[Deaths], "1");
    // Row 2 is the first play frame, long before the landing, so the difference comes from the
    // stage itself and not from the death.
    EXPECT_NE(spiked.trace[2][Map], builtIn.trace[2][Map]) << "the first play frame's map";
}

// The SHA-256 as coreutils computes it, so that a header can be checked by hand.
std::string sha256sum(const fs::path& file) {
    const std::string command = "sha256sum '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    char digits[65] = {};
    // sha256sum prints 64 hex digits and then the file name, so reading stops at 64. If the
    // command fails, fewer come back and the string is short, which the size check in the next
    // test catches.
    const std::size_t got = pipe != nullptr ? std::fread(digits, 1, 64, pipe) : 0;
    if (pipe != nullptr) ::pclose(pipe);
    return std::string(digits, got);
}

TEST_F(SimToolTest, ARecordingPlaysOnlyOnTheStageFilesItWasRecordedWith) {
    layout_grids::Grid grid = layout_grids::kStage1;
    const std::string spikedFloor = "^^^" + std::string(grid[14].substr(3));
    grid[14] = spikedFloor;
    std::ofstream(folder / "spiked.txt") << gridText(grid);
    // The same bytes under another name: a recording identifies its stage by the hash, so this
    // copy must be accepted too.
    std::ofstream(folder / "copy.txt") << gridText(grid);
    std::ofstream(folder / "plain.txt") << gridText(layout_grids::kStage1);
    const std::string hash = sha256sum(folder / "spiked.txt");
    ASSERT_EQ(hash.size(), 64u);
    const std::string recording =
        "# pyoko 1.0.0, clock start 10000000; replay with pyoko-sim --clock-start 10000000 "
        "--stage-file 1=spiked.txt FILE\n"
        "# stage 1: sha256 " +
        hash + ", file spiked.txt\n1 J\n40 -\n";
    // The leading space lets two options be joined, as the last case does for stages 1 and 2.
    const auto option = [&](int stage, const char* name) {
        return " --stage-file " + std::to_string(stage) + "='" + (folder / name).string() + "'";
    };
    const std::string script = (folder / "script.txt").string();
    // The last case gives the right stage 1 and is still refused: the recording has no line for
    // stage 2, which means it was made with the built-in one.
    const struct {
        std::string options;
        std::string error;  // empty: it plays, on the spiked stage
    } cases[] = {
        {option(1, "spiked.txt"), ""},
        {option(1, "copy.txt"), ""},
        {"",
         script + ": recorded with --stage-file 1=spiked.txt; give that stage file to replay it"},
        {option(1, "plain.txt"), script + ": --stage-file 1=" + (folder / "plain.txt").string() +
                                     " is not the stage 1 it was recorded with "
                                     "(--stage-file 1=spiked.txt, sha256 " +
                                     hash + ")"},
        {option(1, "spiked.txt") + option(2, "plain.txt"),
         script + ": recorded with the built-in stage 2, not --stage-file 2=" +
             (folder / "plain.txt").string()},
    };
    for (const auto& c : cases) {
        const SimRun run = sim(recording, c.options);
        if (c.error.empty()) {
            ASSERT_EQ(run.exitStatus, 0) << c.options << ": " << run.err;
            // The same script ends with no deaths on the built-in stage 1, so the one death shows
            // that the given file was played.
            EXPECT_EQ(run.trace.back()[Deaths], "1") << c.options;
        } else {
            EXPECT_EQ(run.exitStatus, 2) << c.options;
            EXPECT_EQ(run.err, "pyoko-sim: " + c.error + "\n");
            EXPECT_TRUE(run.trace.empty()) << c.options;
        }
    }
}

// A recording made on the built-in stages names each by the SHA-256 of its
// tiles, as sha256sum gives it for the stage written as a file.
TEST_F(SimToolTest, ARecordingOfTheBuiltInStagesPlaysOnlyOnThem) {
    const layout_grids::Grid* grids[] = {&layout_grids::kStage1, &layout_grids::kStage2,
                                         &layout_grids::kStage3};
    std::string recording =
        "# pyoko 1.0.0, clock start 10000000; replay with pyoko-sim --clock-start 10000000 "
        "FILE\n";
    for (int stage = 1; stage <= 3; ++stage) {
        const fs::path file = folder / ("stage" + std::to_string(stage) + ".txt");
        std::ofstream(file) << gridText(*grids[stage - 1]);
        recording +=
            "# stage " + std::to_string(stage) + ": sha256 " + sha256sum(file) + ", built-in\n";
    }
    recording += "1 J\n40 -\n";
    const std::string script = (folder / "script.txt").string();
    const std::string copy = (folder / "stage1.txt").string();
    // The second case passes a file with the very tiles of the built-in stage, and so the same
    // hash, and is refused all the same. The third has a hash of the right length but in capitals,
    // which does not count as a stage line.
    const struct {
        std::string recording;
        std::string options;
        std::string error;  // empty: it plays
    } cases[] = {
        {recording, "", ""},
        {recording, "--stage-file 1='" + copy + "'",
         script + ": recorded with the built-in stage 1, not --stage-file 1=" + copy},
        {"# stage 1: sha256 " + std::string(64, 'A') + ", built-in\n1 J\n", "",
         script + ": line 1: not a stage line as a recording writes one: `# stage N: sha256 HASH, "
                  "built-in`, `..., file NAME` or `..., link TEXT`, N 1 to 3 and HASH 64 lowercase "
                  "hex digits"},
    };
    for (const auto& c : cases) {
        const SimRun run = sim(c.recording, c.options);
        if (c.error.empty()) {
            EXPECT_EQ(run.exitStatus, 0) << c.options << ": " << run.err;
        } else {
            EXPECT_EQ(run.exitStatus, 2) << c.options;
            EXPECT_EQ(run.err, "pyoko-sim: " + c.error + "\n");
            EXPECT_TRUE(run.trace.empty()) << c.options;
        }
    }
}

TEST_F(SimToolTest, ABadStageFileRunsNothing) {
    // A row is 140 tiles and a line end, so dropping 141 characters removes exactly the first row
    // and leaves 14 whole ones.
    std::ofstream(folder / "short.txt") << gridText(layout_grids::kStage2).substr(141);
    const std::string shortFile = (folder / "short.txt").string();
    const SimRun run = sim("1 J\n", "--stage-file 2='" + shortFile + "'");
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "pyoko-sim: " + shortFile + ": 14 rows, a stage has 15\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.trace.empty());
}

}  // namespace

// Adds a runner for --link to the fixture, keeping its folder and its sim. The link it returns can
// be pasted straight into the options of a later run.
class SimLinkTest : public SimToolTest {
protected:
    // What `pyoko-sim --link FILE` prints, the line end taken off.
    SimRun linkOf(const fs::path& file, const std::string& more = "") {
        // No --trace here, unlike simFile, because --link accepts no other work beside it; a test
        // passes extra arguments through `more` to show that.
        const std::string command = std::string(PYOKO_SIM_PATH) + " --link '" + file.string() +
                                    "' " + more + " >'" + (folder / "out").string() + "' 2>'" +
                                    (folder / "err").string() + "'";
        const int status = std::system(command.c_str());
        SimRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                   readText(folder / "out"),
                   readText(folder / "err"),
                   {},
                   ""};
        // Only a link loses its line end, and only one; the text of a failed run stays whole for
        // comparison.
        if (run.exitStatus == 0 && !run.out.empty() && run.out.back() == '\n') run.out.pop_back();
        return run;
    }
};

TEST_F(SimLinkTest, AStageSharedAsALinkIsTheStagePlayed) {
    // Stage 1 with spikes under the start and a title: the first landing is a death.
    layout_grids::Grid grid = layout_grids::kStage1;
    const std::string spikedFloor = "^^^" + std::string(grid[14].substr(3));
    grid[14] = spikedFloor;
    const fs::path file = folder / "spiked.txt";
    // The title line ends in CR LF and the rows in LF alone, so both line ends are read in one
    // file.
    std::ofstream(file) << ";Spiked start\r\n" << gridText(grid);
    const SimRun link = linkOf(file);
    ASSERT_EQ(link.exitStatus, 0) << link.err;
    EXPECT_EQ(link.err, "");
    // Only the URL-safe Base64 characters, so a link needs no escaping in an address and no
    // quoting in the shell.
    EXPECT_EQ(link.out.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos)
        << link.out;

    // Plays stage 1, returns to the title and plays stage 2 with the right key held, so both
    // replaced stages are used in one run.
    const std::string script = "1 J\n40 -\n1 B\n2 -\n1 RJ\n40 -\n";
    const SimRun fromFile = sim(
        script, "--stage-file 1='" + file.string() + "' --stage-file 2='" + file.string() + "'");
    ASSERT_EQ(fromFile.exitStatus, 0) << fromFile.err;
    EXPECT_EQ(fromFile.trace.back()[Deaths], "1");
    // The first set gives both stages as bare links. The second gives stage 1 as a whole address
    // with the link after `#stage=` and stage 2 as a file, so the two kinds of option are mixed.
    for (const std::string& options :
         {"--stage-link 1=" + link.out + " --stage-link 2=" + link.out,
          "--stage-link '1=https://example.org/pyoko/index.html#stage=" + link.out +
              "' --stage-file 2='" + file.string() + "'"}) {
        const SimRun fromLink = sim(script, options);
        ASSERT_EQ(fromLink.exitStatus, 0) << fromLink.err;
        EXPECT_EQ(fromLink.traceText, fromFile.traceText) << options;
        EXPECT_EQ(fromLink.out, fromFile.out) << options;
    }
}

TEST_F(SimLinkTest, WhatIsNoWholeStageOrNoPlaceForALinkIsRefused) {
    const fs::path file = folder / "stage2.txt";
    std::ofstream(file) << gridText(layout_grids::kStage2);
    // A sound link to start from, so that the refusals below come from what is cut off, added or
    // repeated.
    const SimRun link = linkOf(file);
    ASSERT_EQ(link.exitStatus, 0) << link.err;
    const struct {
        std::string options;
        std::string message;
    } cases[] = {
        {"--stage-link 2=" + link.out.substr(0, 60),
         "pyoko-sim: --stage-link 2: cut short: the text ends before the stage does\n"},
        {"--stage-link 3=" + link.out + "x",
         "pyoko-sim: --stage-link 3: damaged: more characters than the stage needs\n"},
        {"--stage-link 1=1AKA",
         "pyoko-sim: --stage-link 1: damaged: a run of a tile that does not exist\n"},
        {"--stage-link 4=" + link.out,
         "pyoko-sim: --stage-link takes N=TEXT with N 1, 2 or 3, not '4=" + link.out + "'\n"},
        {"--stage-link 1=" + link.out + " --stage-link 1=" + link.out,
         "pyoko-sim: --stage-link gives stage 1 more than once\n"},
        {"--stage-file 2='" + file.string() + "' --stage-link 2=" + link.out,
         "pyoko-sim: --stage-link gives stage 2, which --stage-file gives already\n"},
    };
    for (const auto& c : cases) {
        const SimRun run = sim("1 J\n", c.options);
        EXPECT_EQ(run.exitStatus, 2) << c.options;
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "") << c.options;
        EXPECT_TRUE(run.trace.empty()) << c.options;
    }

    // --link reads its file as --stage-file does, and runs nothing else.
    const SimRun missing = linkOf(folder / "missing.txt");
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_EQ(missing.err, "pyoko-sim: " + (folder / "missing.txt").string() +
                               ": cannot read: No such file or directory\n");
    // The first two are spelled as std::string because the list must have one element type and the
    // third is one already. They are a script, a trace and a stage option, each refused beside
    // --link although the file itself is good.
    for (const std::string& more :
         {std::string("script.txt"), std::string("--trace x.csv"), "--stage-link 1=" + link.out}) {
        const SimRun run = linkOf(file, more);
        EXPECT_EQ(run.exitStatus, 2) << more;
        EXPECT_EQ(run.out, "") << more;
    }
}

TEST_F(SimLinkTest, ARecordingMadeWithALinkPlaysOnlyWithThatLink) {
    const fs::path file = folder / "stage2.txt";
    std::ofstream(file) << ";a title\n" << gridText(layout_grids::kStage2);
    const SimRun link = linkOf(file);
    ASSERT_EQ(link.exitStatus, 0) << link.err;
    // Written without a line end, as linkOf has removed it, so the hash is that of the link's own
    // characters. A recording made with a link carries this hash, not that of the stage file.
    std::ofstream(folder / "bare.txt") << link.out;
    const std::string hash = sha256sum(folder / "bare.txt");
    const std::string recording =
        "# pyoko 1.0.0, clock start 10000000; replay with pyoko-sim --clock-start 10000000 "
        "--stage-link 2=" +
        link.out + " FILE\n# stage 2: sha256 " + hash + ", link " + link.out + "\n1 J\n";
    const std::string script = (folder / "script.txt").string();
    // The second case wraps the link in an address and still counts as the same link. The last
    // gives the very file the link was made from and is refused, since the recording's hash is of
    // the link text and not of the file.
    const struct {
        std::string options;
        std::string error;  // empty: it plays
    } cases[] = {
        {"--stage-link 2=" + link.out, ""},
        {"--stage-link '2=https://example.org/pyoko/index.html#stage=" + link.out + "'", ""},
        {"",
         script + ": recorded with --stage-link 2=" + link.out + "; give that link to replay it"},
        {"--stage-file 2='" + file.string() + "'",
         script + ": --stage-file 2=" + file.string() +
             " is not the stage 2 it was recorded with (--stage-link 2=" + link.out + ", sha256 " +
             hash + ")"},
    };
    for (const auto& c : cases) {
        const SimRun run = sim(recording, c.options);
        if (c.error.empty()) {
            EXPECT_EQ(run.exitStatus, 0) << c.options << ": " << run.err;
        } else {
            EXPECT_EQ(run.exitStatus, 2) << c.options;
            EXPECT_EQ(run.err, "pyoko-sim: " + c.error + "\n");
        }
    }
}
