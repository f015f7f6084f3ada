// pyoko-sim run as a separate program, the way scripts and CI use it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct SimRun {
    int exitStatus;
    std::string out;
    std::string err;
    std::vector<std::vector<std::string>> trace;  // rows of fields, header first
    std::string traceText;
};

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
    if (!line.empty() && line.back() == ',') fields.push_back("");
    return fields;
}

class SimToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("pyoko-sim-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    SimRun sim(const std::string& script, const std::string& options = "") {
        std::ofstream(folder / "script.txt") << script;
        const fs::path trace = folder / "trace.csv";
        fs::remove(trace);
        const std::string command = std::string(PYOKO_SIM_PATH) + " " + options + " --trace '" +
                                    trace.string() + "' '" + (folder / "script.txt").string() +
                                    "' >'" + (folder / "out").string() + "' 2>'" +
                                    (folder / "err").string() + "'";
        const int status = std::system(command.c_str());
        SimRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                   readText(folder / "out"),
                   readText(folder / "err"),
                   {},
                   readText(trace)};
        std::ifstream traceFile(trace);
        for (std::string line; std::getline(traceFile, line);) run.trace.push_back(splitCsv(line));
        return run;
    }

    fs::path folder;
};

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
    for (const char* options :
         {"--clock-start -1", "--clock-start 2147483648", "--clock-start x", "--bogus"}) {
        EXPECT_EQ(sim("1 -\n", options).exitStatus, 2) << options;
    }
    EXPECT_EQ(sim("1 -\n", "--clock-start 0").exitStatus, 0);
}

TEST_F(SimToolTest, TracesEveryPassAndPrintsTheTable) {
    const SimRun run = sim("2 -\n1 J\n3 -\n1 E\n5 -\n");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    ASSERT_EQ(run.trace.size(), 1u + 6u) << "Escape ends the run and writes no line";
    EXPECT_EQ(run.trace[0],
              splitCsv("pass,state,stage,worldX,screenX,y,velocityY,jumpCount,deaths,cleared,"
                       "elapsed,map,sounds"));
    // Before the first stage start the map is all zero.
    std::uint32_t zeroHash = 2166136261u;
    for (int byte = 0; byte < 8400; ++byte) zeroHash *= 16777619u;
    char zeroMap[16];
    std::snprintf(zeroMap, sizeof zeroMap, "%08x", zeroHash);
    EXPECT_EQ(run.trace[1],
              splitCsv(std::string("1,0,0,0,0.0,64.0,0,2,0,0,0,") + zeroMap + ",op.mp3"));
    EXPECT_EQ(run.trace[3][State], "1") << "Space starts play";
    EXPECT_EQ(run.trace[4][Sounds], "jump01.mp3") << "the stage start";
    EXPECT_EQ(run.trace[4][Y], "101.0");
    EXPECT_NE(run.trace[4][Map], zeroMap);
    EXPECT_EQ(run.trace[6][Pass], "6");
    EXPECT_EQ(run.trace[6][Elapsed], "0.0340000018")
        << "frames end at 66 and 100 ms, in single precision";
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
    EXPECT_EQ(run.trace[32][Y], "89.0");
    EXPECT_EQ(run.trace[32][Sounds], "jump01.mp3");
}

// The draws column: zlib's CRC-32 of the pass's draw records, which
// --draws-dump prints; every other byte of the trace stays as without it.
TEST_F(SimToolTest, DrawsAddsTheCrcOfEachPassRecordsAsTheLastColumn) {
    const std::string script = "1 J\n5 R\n";
    const SimRun plain = sim(script);
    const SimRun drawn = sim(script, "--draws --draws-dump 2");
    ASSERT_EQ(drawn.exitStatus, 0) << drawn.err;
    ASSERT_EQ(drawn.trace.size(), 1u + 6u);
    EXPECT_EQ(drawn.trace[0].size(), 14u);
    EXPECT_EQ(drawn.trace[0][Draws], "draws");

    const std::string firstPlayPass = drawn.err;
    EXPECT_EQ(firstPlayPass.rfind("text 0 32 16 x=0, y=3, t=0\nimage 0 0 block.bmp\n", 0), 0u)
        << firstPlayPass;
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08lx",
                  crc32(0, reinterpret_cast<const Bytef*>(firstPlayPass.data()),
                        static_cast<uInt>(firstPlayPass.size())));
    EXPECT_EQ(drawn.trace[2][Draws], crc);

    std::string withoutDraws;
    for (std::size_t row = 0; row < drawn.trace.size(); ++row) {
        ASSERT_EQ(drawn.trace[row].size(), 14u) << "row " << row;
        const std::string& draws = drawn.trace[row][Draws];
        if (row > 0) {
            EXPECT_EQ(draws.size(), 8u) << "row " << row;
            EXPECT_EQ(draws.find_first_not_of("0123456789abcdef"), std::string::npos) << draws;
        }
    }
    std::istringstream lines(drawn.traceText);
    for (std::string line; std::getline(lines, line);) {
        withoutDraws += line.substr(0, line.rfind(',')) + '\n';
    }
    EXPECT_EQ(withoutDraws, plain.traceText);
    EXPECT_EQ(plain.trace[0].size(), 13u);
}

TEST_F(SimToolTest, DrawsDumpNeedsAPassNumber) {
    for (const char* options : {"--draws-dump 0", "--draws-dump x", "--draws-dump -1"}) {
        EXPECT_EQ(sim("1 -\n", options).exitStatus, 2) << options;
    }
}

}  // namespace
