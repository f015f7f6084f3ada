// Recorded keys read back by the script reader: the run-length lines, and a
// file that is a valid script, at most a second behind, at every moment.
#include "script/recording.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/held_keys.h"
#include "script/key_runs.h"
#include "script/script.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;

std::vector<int> expand(const std::string& script) {
    const sim::ScriptParse parse = sim::parseScript(script);
    EXPECT_EQ(parse.error, "") << script;
    std::vector<int> passes;
    for (const sim::ScriptStep& step : parse.steps)
        passes.insert(passes.end(), step.passes, step.keys);
    return passes;
}

std::string runLines(const std::vector<int>& passes) {
    sim::KeyRuns runs;
    std::string lines;
    for (int keys : passes) sim::addPass(runs, keys, lines);
    sim::closeRun(runs, lines);
    return lines;
}

TEST(KeyRuns, OneLinePerRunReadingBackAsThePasses) {
    const std::vector<int> jumpy = {HeldSpace, HeldRight, HeldRight, HeldRight | HeldSpace,
                                    HeldRight, 0,         0,         HeldEscape};
    struct Case {
        const char* name;
        std::vector<int> passes;
        std::string lines;
    } cases[] = {
        {"nothing recorded", {}, ""},
        {"one pass, no keys", {0}, "1 -\n"},
        {"runs change with the keys", jumpy, "1 J\n2 R\n1 RJ\n1 R\n2 -\n1 E\n"},
        {"every key at once", {kAllActions, kAllActions}, "2 LRJBE\n"},
        {"a pad's Start, the keypad and the raw jump button",
         {HeldStart, HeldStart | HeldRunRight, HeldRunLeft | HeldJump, HeldSpace},
         "1 S\n1 S>\n1 <^\n1 J\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(runLines(test.passes), test.lines);
        EXPECT_EQ(expand(test.lines), test.passes);
    }
}

TEST(KeyRuns, ARunLongerThanALineHoldsGoesOnInTheNext) {
    sim::KeyRuns runs;
    std::string lines;
    for (long pass = 0; pass < sim::kMaxStepPasses + 2; ++pass) sim::addPass(runs, HeldLeft, lines);
    sim::closeRun(runs, lines);
    EXPECT_EQ(lines, std::to_string(sim::kMaxStepPasses) + " L\n2 L\n");
}

class RecordingFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("pyoko-recording-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        path = folder / "run.txt";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string contents() const {
        std::ifstream file(path);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    std::filesystem::path path;
};

TEST_F(RecordingFile, NeverBehindBySecondAndAValidScriptAtEveryPass) {
    sim::Recording recording;
    ASSERT_EQ(sim::startRecording(recording, path.c_str(), false, "# header\n"), 0);
    EXPECT_EQ(contents(), "# header\n");

    // 20 s at 60 passes a second: long runs that span many writes, and short ones.
    const auto start = sim::RecordingClock::now();
    std::vector<int> passes;
    for (int pass = 0; pass < 1200; ++pass) {
        const int keys = pass < 700 ? 0 : (pass % 90 < 80 ? HeldRight : HeldRight | HeldSpace);
        const auto now = start + pass * 1000000us / 60;
        passes.push_back(keys);
        sim::recordPass(recording, keys, now);

        const std::string text = contents();
        ASSERT_EQ(text.rfind("# header\n", 0), 0u);
        const std::vector<int> written = expand(text);
        ASSERT_LE(written.size(), passes.size());
        ASSERT_TRUE(std::equal(written.begin(), written.end(), passes.begin()))
            << "pass " << pass << ": the file is not what was played";
        ASSERT_GE(written.size() + 60, passes.size())
            << "pass " << pass << ": over a second behind";
    }
    ASSERT_EQ(sim::finishRecording(recording), 0);
    // Runs that went on across writes end up as single lines.
    EXPECT_EQ(contents(), "# header\n" + runLines(passes));
}

TEST_F(RecordingFile, AnExistingFileIsKeptUnlessOverwriteIsAsked) {
    std::ofstream(path) << "someone's run\n";
    sim::Recording recording;
    EXPECT_EQ(sim::startRecording(recording, path.c_str(), false, "# new\n"), EEXIST);
    EXPECT_EQ(contents(), "someone's run\n");

    ASSERT_EQ(sim::startRecording(recording, path.c_str(), true, "# new\n"), 0);
    sim::recordPass(recording, HeldLeft);
    ASSERT_EQ(sim::finishRecording(recording), 0);
    EXPECT_EQ(contents(), "# new\n1 L\n");
}

TEST_F(RecordingFile, AFileThatCannotBeCreatedIsRefusedWithTheReason) {
    sim::Recording recording;
    const std::filesystem::path missing = folder / "no-such-folder" / "run.txt";
    EXPECT_EQ(sim::startRecording(recording, missing.c_str(), true, "# x\n"), ENOENT);
    EXPECT_EQ(sim::startRecording(recording, folder.c_str(), true, "# x\n"), EISDIR);
}

}  // namespace
