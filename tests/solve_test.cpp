// pyoko-solve run as a user runs it: every stage solved, and each script it
// writes replayed by pyoko-sim to the very frame and time it promised.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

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
    const int status = run(std::string(PYOKO_SOLVE_PATH) + " --stage " + std::to_string(stage) +
                               " --out '" + script.string() + "'",
                           folder / "solve.out", out);
    ASSERT_EQ(status, 0) << "stage " << stage << " not cleared:\n" << out;
    Claim claim;
    ASSERT_TRUE(parseClaim(out, stage, claim)) << out;

    const fs::path trace = folder / "trace.csv";
    std::string table;
    ASSERT_EQ(run(std::string(PYOKO_SIM_PATH) + " --trace '" + trace.string() + "' '" +
                      script.string() + "'",
                  folder / "sim.out", table),
              0)
        << table;
    // Pass 1 is the title frame that starts the stage.
    EXPECT_EQ(firstClearedPass(trace), claim.frames + 1) << out;
    const std::string best =
        std::to_string(stage) + ",1," + claim.seconds + "," + std::to_string(claim.deaths) + "\n";
    EXPECT_NE(table.find(best), std::string::npos) << "expected " << best << "in\n" << table;
}

INSTANTIATE_TEST_SUITE_P(EveryStage, SolveTest, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Stage" + std::to_string(info.param);
                         });

}  // namespace
