// Recorded keys read back by the script reader: the run-length lines, a
// file that is a valid script, at most a second behind, at every moment, and
// one that never takes the name of another before play has started.
#include "script/recording.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/held_keys.h"
#include "script/key_runs.h"
#include "script/recorded_stages.h"
#include "script/script.h"
#include "stage/layouts.h"
#include "stage/stage_text.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;

// Undoes the run-length form: a step such as "3 R" becomes three entries of HeldRight, one per
// pass. A parse error fails the test but does not stop it, so the caller still gets whatever steps
// were read.
std::vector<int> expand(const std::string& script) {
    const script::ScriptParse parse = script::parseScript(script);
    EXPECT_EQ(parse.error, "") << script;
    std::vector<int> passes;
    for (const script::ScriptStep& step : parse.steps)
        passes.insert(passes.end(), step.passes, step.keys);
    return passes;
}

// The expected text for a list of passes. A run's length is known only when the keys change, so
// the last run needs closeRun to end it; without that call its line would be missing.
std::string runLines(const std::vector<int>& passes) {
    script::KeyRuns runs;
    std::string lines;
    for (int keys : passes) script::addPass(runs, keys, lines);
    script::closeRun(runs, lines);
    return lines;
}

// Each case is checked in both directions, passes to lines and lines back to passes, so a letter
// that the writer and the reader understood differently would show up. An empty recording gives no
// line at all, while a pass without keys still counts and is written as "-".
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

// Two passes over the limit must give a full line and then "2 L". The split loses no pass and
// repeats none, although the keys never change.
TEST(KeyRuns, ARunLongerThanALineHoldsGoesOnInTheNext) {
    script::KeyRuns runs;
    std::string lines;
    for (long pass = 0; pass < script::kMaxStepPasses + 2; ++pass)
        script::addPass(runs, HeldLeft, lines);
    script::closeRun(runs, lines);
    EXPECT_EQ(lines, std::to_string(script::kMaxStepPasses) + " L\n2 L\n");
}

// Gives each test a folder of its own, named by process and test, with nothing in it but what the
// recording puts there. That is what lets names() prove that no temporary file stays behind.
class RecordingFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("pyoko-recording-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by a killed run with the same process number would add its files to
        // names(), so it is cleared first.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        path = folder / "run.txt";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Every name in the folder: the recording's, and any other left behind.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }

    // Opens the file afresh on each call, so it sees only what has really reached the file, not
    // what the recording still holds in memory. A missing file reads as empty, so tests that care
    // about absence check for it separately.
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
    script::Recording recording;
    ASSERT_EQ(script::startRecording(recording, path.c_str(), false, "# header\n"), 0);
    EXPECT_FALSE(std::filesystem::exists(path)) << "the name is taken only once play starts";

    // 20 s at 60 passes a second: long runs that span many writes, and short ones.
    const auto start = script::RecordingClock::now();
    std::vector<int> passes;
    for (int pass = 0; pass < 1200; ++pass) {
        // The first 700 passes are one run of nearly 12 seconds, which has to be written while it
        // is still growing. After that each 90 passes hold 80 of running and 10 of running with a
        // jump, so runs also end between writes.
        const int keys = pass < 700 ? 0 : (pass % 90 < 80 ? HeldRight : HeldRight | HeldSpace);
        // The times are made up, so 20 seconds of play take no real waiting. Multiplying before
        // dividing keeps the rounding from adding up: pass 60 falls on exactly one second, where
        // 60 steps of 16666 microseconds would come short.
        const auto now = start + pass * 1000000us / 60;
        passes.push_back(keys);
        script::recordPass(recording, keys, now);

        const std::string text = contents();
        ASSERT_EQ(text.rfind("# header\n", 0), 0u);
        const std::vector<int> written = expand(text);
        // This has to come before the comparison below, which reads as many entries of passes as
        // the file holds and would run past the end if the file had more.
        ASSERT_LE(written.size(), passes.size());
        ASSERT_TRUE(std::equal(written.begin(), written.end(), passes.begin()))
            << "pass " << pass << ": the file is not what was played";
        // The 60 is added on the left because sizes are unsigned: with 30 passes played, 30 - 60
        // would wrap round to a huge number, while 0 + 60 >= 30 holds as meant.
        ASSERT_GE(written.size() + 60, passes.size())
            << "pass " << pass << ": over a second behind";
    }
    ASSERT_EQ(script::finishRecording(recording), 0);
    // Runs that went on across writes end up as single lines.
    EXPECT_EQ(contents(), "# header\n" + runLines(passes));
    EXPECT_EQ(names(), std::set<std::string>{"run.txt"});
}

// Without leave to replace, the refusal comes from startRecording itself, before a game is played
// for nothing. With leave, the old contents survive until the first recordPass. The same Recording
// is used for both starts, so a refused start must leave it fit for another.
TEST_F(RecordingFile, AnExistingFileIsReplacedOnlyWhenAskedAndOnlyOncePlayStarts) {
    std::ofstream(path) << "someone's run\n";
    script::Recording recording;
    EXPECT_EQ(script::startRecording(recording, path.c_str(), false, "# new\n"), EEXIST);
    EXPECT_EQ(contents(), "someone's run\n");

    ASSERT_EQ(script::startRecording(recording, path.c_str(), true, "# new\n"), 0);
    EXPECT_EQ(contents(), "someone's run\n") << "until play starts";
    script::recordPass(recording, HeldLeft);
    EXPECT_EQ(contents(), "# new\n1 L\n") << "from the first pass on";
    script::recordPass(recording, HeldLeft);
    ASSERT_EQ(script::finishRecording(recording), 0);
    // The file already held "1 L". The second pass belongs to the same run, so that line is
    // rewritten as "2 L" instead of gaining a second "1 L" after it.
    EXPECT_EQ(contents(), "# new\n2 L\n");
    EXPECT_EQ(names(), std::set<std::string>{"run.txt"});
}

// A disk that fills up while it lasts: writes past `bytes` fail with EFBIG
// (not ENOSPC, but through the same path).
class FileSizeLimit {
public:
    // Saves the current limit and lowers it for every file the process writes, not just the
    // recording, so an object of this class should live only around the calls meant to fail.
    explicit FileSizeLimit(rlim_t bytes) {
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write return EFBIG instead. It stays ignored after the limit is restored.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit limit = before_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &before_); }

private:
    rlimit before_{};
};

// Kept outside the test because the cases below are plain function pointers, and a lambda that
// becomes one cannot capture a local variable.
const std::string kHeader = "# a header line\n";

// Whatever stops a recording before its first write from play, the file is
// as it was, present or absent, and nothing else is left in its folder.
TEST_F(RecordingFile, AStartThatFailsLeavesTheFileAsItWas) {
    const std::string& header = kHeader;
    const std::string old = "someone's run\n";
    const struct {
        const char* name;
        // Brings about one failure on a fresh recording. The functions return nothing, as ASSERT_
        // needs, and a failed ASSERT_ leaves only the function it stands in, so the checks on the
        // folder still run afterwards.
        void (*fail)(script::Recording&, const char* file, bool replace);
    } cases[] = {
        {"the header cannot be written",
         [](script::Recording& recording, const char* file, bool replace) {
             // The header has 16 bytes and the limit is 15, so it cannot be written whole and the
             // start itself reports the error.
             const FileSizeLimit full(kHeader.size() - 1);
             EXPECT_EQ(script::startRecording(recording, file, replace, kHeader), EFBIG);
         }},
        {"the game does not start",
         [](script::Recording& recording, const char* file, bool replace) {
             ASSERT_EQ(script::startRecording(recording, file, replace, kHeader), 0);
             script::abandonRecording(recording);
         }},
        {"the disk fills before the first write from play",
         [](script::Recording& recording, const char* file, bool replace) {
             ASSERT_EQ(script::startRecording(recording, file, replace, kHeader), 0);
             {
                 // Exactly the header fits, so the start above succeeds and the first line of keys
                 // is what fails. The inner block lifts the limit again before the recording is
                 // finished.
                 const FileSizeLimit full(kHeader.size());
                 script::recordPass(recording, HeldRight);
             }
             // recordPass does not report the failure to its caller here; the recording remembers
             // it, and finishRecording returns it. A recording that never took its name has named
             // still false.
             EXPECT_EQ(script::finishRecording(recording), EFBIG);
             EXPECT_FALSE(recording.named);
         }},
    };
    for (const auto& c : cases) {
        for (const bool present : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (present ? ", a file there" : ", no file there"));
            // Clears what the previous round left, so that each round starts from exactly the
            // state its trace names. Removing a file that is not there is no error.
            std::filesystem::remove(path);
            if (present) std::ofstream(path) << old;
            script::Recording recording;
            // Replacing is asked for only when there is a file to replace, so the rounds without
            // one also cover the path that must not overwrite.
            c.fail(recording, path.c_str(), present);
            if (present) {
                EXPECT_EQ(contents(), old);
                EXPECT_EQ(names(), std::set<std::string>{"run.txt"});
            } else {
                EXPECT_FALSE(std::filesystem::exists(path));
                EXPECT_EQ(names(), std::set<std::string>{});
            }
        }
    }

    // Someone else's file takes the name while the window opens: it is kept.
    std::filesystem::remove(path);
    script::Recording recording;
    ASSERT_EQ(script::startRecording(recording, path.c_str(), false, header), 0);
    // The check in startRecording has already passed by now, so only the step that gives the
    // recording its name can notice this file. That step must refuse an existing name by itself,
    // and its EEXIST comes out of finishRecording.
    std::ofstream(path) << old;
    script::recordPass(recording, HeldRight);
    EXPECT_EQ(script::finishRecording(recording), EEXIST);
    EXPECT_EQ(contents(), old);
    EXPECT_EQ(names(), std::set<std::string>{"run.txt"});
}

TEST_F(RecordingFile, WhatCannotBeRecordedToIsRefusedAtOnceWithTheReason) {
    script::Recording recording;
    const std::filesystem::path missing = folder / "no-such-folder" / "run.txt";
    EXPECT_EQ(script::startRecording(recording, missing.c_str(), true, "# x\n"), ENOENT);
    // A folder is refused with EISDIR whether or not replacing is allowed, so the answer without
    // leave to replace is not the EEXIST that a plain file would get.
    for (const bool replace : {false, true}) {
        EXPECT_EQ(script::startRecording(recording, folder.c_str(), replace, "# x\n"), EISDIR);
    }
    EXPECT_EQ(names(), std::set<std::string>{});
    // A device no file can replace is written in place.
    ASSERT_EQ(script::startRecording(recording, "/dev/null", true, "# x\n"), 0);
    script::recordPass(recording, HeldLeft);
    EXPECT_EQ(script::finishRecording(recording), 0);
    // A device written in place counts as named, although no temporary file was renamed to it.
    EXPECT_TRUE(recording.named);
}

}  // namespace

namespace {

// Whatever the names, the header stays a few valid comment lines that read
// back as the stages they name.
TEST(RecordingHeader, NamesAnyStageFilesInLinesTheReaderReadsBack) {
    const std::string hash(64, 'a');
    // The second name holds a line break, an escape byte and a backslash, and both long names
    // exceed what may be shown. If any of it got through raw, it could break out of its comment
    // line or make the line too long for the reader.
    const std::vector<script::RecordedStageFile> stages = {
        {1, false, "plain.txt", hash},
        {2, false, "new\nline \x1b[31m red\\" + std::string(3000, 'x'), std::string(64, 'b')},
        {3, true, "1AAAB_-" + std::string(5000, 'z'), std::string(64, 'c')},
    };
    const std::string header = script::recordingHeader("1.0.0", 10000000, stages);
    const script::ScriptParse parse = script::parseScript(header + "1 J\n");
    ASSERT_EQ(parse.error, "");
    EXPECT_EQ(parse.steps.size(), 1u);
    std::istringstream lines(header);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_EQ(line.front(), '#');
        EXPECT_LE(line.size(), script::kMaxLineBytes);
        EXPECT_EQ(line.find_first_of("\x1b\r\t"), std::string::npos) << line.substr(0, 80);
    }
    // One line about the program and one for each of the three stages. A line break leaking out of
    // a name would make it five.
    EXPECT_EQ(count, 4);
    ASSERT_EQ(parse.stageFiles.size(), stages.size());
    for (std::size_t index = 0; index < stages.size(); ++index) {
        EXPECT_EQ(parse.stageFiles[index].stage, stages[index].stage);
        EXPECT_EQ(parse.stageFiles[index].link, stages[index].link);
        EXPECT_EQ(parse.stageFiles[index].sha256, stages[index].sha256);
        // What comes back is the shown form of the name, escaped and perhaps cut, not the
        // original.
        EXPECT_EQ(parse.stageFiles[index].name, script::shownFileName(stages[index].name));
    }
    const std::string shown = script::shownFileName(stages[1].name);
    // The line break becomes \n, the escape byte its octal form \033, and a single backslash is
    // doubled so that it cannot be mistaken for the start of an escape.
    const std::string escaped = "new\\nline \\033[31m red\\\\x";
    EXPECT_EQ(shown.substr(0, escaped.size()), escaped);
    // A thousand characters of the escaped name and the three dots that mark the cut.
    EXPECT_EQ(shown.size(), 1003u);
    EXPECT_TRUE(shown.ends_with("x...")) << "cut short";
    // The second name was cut short, yet the files still match, so matching cannot depend on the
    // full name.
    EXPECT_EQ(script::stageFilesMismatch(parse.stageFiles, stages), "");
}

// Each built-in stage is named by the hash of its tiles, so a recording
// made on it is never replayed on a changed one.
TEST(RecordedStages, BuiltInHashesAreThoseOfTheStages) {
    for (int stage = 1; stage <= 3; ++stage) {
        // Stages are numbered from 1 but the table starts at 0. The hash is taken here from the
        // tiles themselves, so changing a stage without its published hash changing too fails this
        // test.
        const std::string tiles = stageText(builtinStages[stage - 1]);
        EXPECT_EQ(script::builtInStageSha256(stage),
                  script::recordedStageFile(stage, false, "", tiles).sha256)
            << "stage " << stage;
    }
}

// A recording made on the built-in stages names them, and so plays only on
// them.
TEST(RecordingHeader, NamesTheBuiltInStagesItWasMadeOn) {
    const std::string header =
        script::recordingHeader("1.0.0", 10000000, {{2, true, "1AAAB", std::string(64, 'b')}});
    const script::ScriptParse parse = script::parseScript(header + "1 J\n");
    ASSERT_EQ(parse.error, "");
    // Only stage 2 was given, but the header names all three: those not given are filled in as
    // built-in, in stage order.
    ASSERT_EQ(parse.stageFiles.size(), 3u);
    EXPECT_EQ(parse.stageFiles[0].stage, 1);
    EXPECT_TRUE(parse.stageFiles[0].builtIn);
    EXPECT_EQ(parse.stageFiles[0].sha256, script::builtInStageSha256(1));
    EXPECT_FALSE(parse.stageFiles[1].builtIn);
    EXPECT_TRUE(parse.stageFiles[2].builtIn);
    EXPECT_NE(header.find("\n# stage 3: sha256 " + std::string(script::builtInStageSha256(3)) +
                          ", built-in\n"),
              std::string::npos)
        << header;

    const script::ScriptParse builtIn =
        script::parseScript(script::recordingHeader("1.0.0", 10000000, {}) + "1 J\n");
    ASSERT_EQ(builtIn.error, "");
    // The first file given has the very hash of built-in stage 1 and is still a mismatch. A
    // recording on a built-in stage wants no stage given for it, and the message names the option
    // to drop.
    const struct {
        std::vector<script::RecordedStageFile> given;
        std::string mismatch;
    } cases[] = {
        {{}, ""},
        {{{1, false, "mine.txt", std::string(script::builtInStageSha256(1))}},
         "recorded with the built-in stage 1, not --stage-file 1=mine.txt"},
        {{{3, true, "1AAAB", std::string(64, 'c')}},
         "recorded with the built-in stage 3, not --stage-link 3=1AAAB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(script::stageFilesMismatch(builtIn.stageFiles, c.given), c.mismatch);
    }
}

// A built-in stage of another version is another stage; a recording naming
// only its stage files, as older ones do, still plays as it did.
TEST(RecordedStages, ABuiltInStageIsMatchedByItsHash) {
    const std::string otherHash(64, 'd');
    const script::ScriptParse other =
        script::parseScript("# stage 2: sha256 " + otherHash + ", built-in\n1 J\n");
    ASSERT_EQ(other.error, "");
    EXPECT_EQ(
        script::stageFilesMismatch(other.stageFiles, {}),
        "recorded with a built-in stage 2 other than this version's (sha256 " + otherHash + ")");

    const std::string fileHash(64, 'e');
    const script::ScriptParse old = script::parseScript(
        "# pyoko 1.0.0, clock start 10000000; replay with pyoko-sim --clock-start 10000000 "
        "--stage-file 1=warp.txt FILE\n# stage 1: sha256 " +
        fileHash + ", file warp.txt\n1 J\n");
    ASSERT_EQ(old.error, "");
    // The file is called w.txt here and warp.txt in the recording; the hash decides, so it
    // matches. Stages 2 and 3 are not named by the script, so nothing is asked of them.
    EXPECT_EQ(script::stageFilesMismatch(old.stageFiles, {{1, false, "w.txt", fileHash}}), "");
    EXPECT_EQ(script::stageFilesMismatch(old.stageFiles, {}),
              "recorded with --stage-file 1=warp.txt; give that stage file to replay it");
}

// A line that a person would take for a stage line is one: read, or
// refused, never skipped as a comment that would let the script play
// anywhere.
TEST(RecordedStages, AMalformedStageLineIsAnError) {
    const std::string hash(script::builtInStageSha256(1));
    const std::string good = "# stage 1: sha256 " + hash + ", built-in";
    std::string capitals = good;
    // The hash starts at index 18, so these are its third and fourth digits. Capital digits would
    // give the same value, but a stage line takes only small ones.
    capitals[20] = 'D';
    capitals[21] = 'C';
    // The third script shows the other side of the rule: a comment that mentions a stage in
    // running text is skipped. A bare "# stage 3" is refused, as are stage numbers beyond 3 and a
    // hash of 63 digits. Spaces are allowed within a file name, but not doubled between the parts
    // of the line.
    const struct {
        std::string script;
        std::string error;  // empty: read
    } cases[] = {
        {good + "\n1 J\n", ""},
        {"# stage 1: sha256 " + hash + ", file a b.txt\n1 J\n", ""},
        {"# stage 2 starts at pass 40\n# pyoko-solve: stage 1 in 864 play frames\n1 J\n", ""},
        {"#stage\n1 J\n", "line 1: not a stage line"},
        {capitals + "\n1 J\n", "line 1: not a stage line"},
        {"#  stage 1: sha256 " + hash + ", built-in\n", "line 1: not a stage line"},
        {"# stage  1: sha256 " + hash + ", built-in\n", "line 1: not a stage line"},
        {"# stage 1:  sha256 " + hash + ", built-in\n", "line 1: not a stage line"},
        {"# stage 1: sha256 " + hash + ",  built-in\n", "line 1: not a stage line"},
        {"# stage 1: sha256 " + hash + ", built-in x\n", "line 1: not a stage line"},
        {"# Stage 1: sha256 " + hash + ", built-in\n", "line 1: not a stage line"},
        {"# stage 4: sha256 " + hash + ", built-in\n", "line 1: not a stage line"},
        {"# stage 12: sha256 " + hash + ", built-in\n", "line 1: not a stage line"},
        {"# stage 1: sha256 " + hash.substr(0, 63) + ", built-in\n", "line 1: not a stage line"},
        {"# stage 1: sha256 " + hash + "\n", "line 1: not a stage line"},
        {"# stage 1: sha256 " + hash + ", file\n", "line 1: not a stage line"},
        {"# stage 1:\n", "line 1: not a stage line"},
        {"# stage 3\n", "line 1: not a stage line"},
        {"# x\n1 J\n" + good + "\n", "line 3: a stage line after the first step"},
        {good + "\n" + good + "\n", "line 2: a second line for stage 1"},
    };
    for (const auto& c : cases) {
        const script::ScriptParse parse = script::parseScript(c.script);
        // An empty expectation needs its own branch, because the comparison below looks only at
        // the start of the message and would accept any error at all against an empty text.
        if (c.error.empty()) {
            EXPECT_EQ(parse.error, "") << c.script;
        } else {
            EXPECT_EQ(parse.error.substr(0, c.error.size()), c.error) << c.script;
            // An error leaves no stage files behind, even in the last case, where the first line
            // was good by itself. A caller cannot take half a list for the whole.
            EXPECT_TRUE(parse.stageFiles.empty()) << c.script;
        }
    }
}

}  // namespace
