/*
 * Checks the path of a key script from text to the keys held on each pass. Lines of a count and
 * key letters go through parseScript or readScriptFile into ScriptSteps, which stepList unpacks
 * for comparison and Playback hands out pass by pass. A script that breaks a rule gives an error
 * naming the line and no steps at all, not even the good ones before it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/headless/headless.h"
#include "script/playback.h"
#include "script/script.h"

namespace {

using namespace headless;

// Turns the steps into plain pairs, in the order they iterate, so that whole scripts compare with
// one EXPECT_EQ.
std::vector<std::pair<long, int>> stepList(const script::ScriptSteps& steps) {
    std::vector<std::pair<long, int>> list;
    for (const script::ScriptStep& step : steps) list.emplace_back(step.passes, step.keys);
    return list;
}

TEST(SimScript, ReadsStepsSkippingBlanksAndComments) {
    const script::ScriptParse parse = script::parseScript(
        "# start stage 1\n"
        "\n"
        "1 J\n"
        "  25   -  \r\n"
        "10000000 RJ\n"
        "3 EBJRL\n"
        "\t# indented comment\n"
        "007 L\n"
        "2 S\n"
        "4 <^\n"
        "5 >LS\n"
        "6 JS^\n");
    ASSERT_EQ(parse.error, "");
    // Key letters combine by OR, so their order in a line is free, and leading zeros leave a count
    // decimal: 007 is 7.
    const std::vector<std::pair<long, int>> expected = {
        {1, HeldSpace},
        {25, 0},
        {10000000, HeldRight | HeldSpace},
        {3, HeldEscape | HeldBackspace | HeldSpace | HeldRight | HeldLeft},
        {7, HeldLeft},
        {2, HeldStart},
        {4, HeldRunLeft | HeldJump},
        {5, HeldRunRight | HeldLeft | HeldStart},
        {6, HeldSpace},  // Space already starts and jumps
    };
    EXPECT_EQ(parse.steps.size(), expected.size());
    EXPECT_EQ(stepList(parse.steps), expected);
}

TEST(SimScript, RejectsAnyOtherLineNamingIt) {
    // A count runs from 1 to 10000000, so 0 and 10000001 sit just outside. The twenty nines
    // overflow 64 bits and must be refused, not wrapped into range.
    const char* const badLines[] = {
        "0 J",
        "10000001 J",
        "-1 J",
        "+1 J",
        "1",
        "1 ",
        "J 1",
        "1 JJ",
        "1 j",  // keys are capitals or symbols
        "1 s",
        "1 SS",
        "1 <<",
        "1 X",
        "1 - J",
        "1 -L",
        "1 L R",
        "1.5 L",
        "1e3 L",
        "x",
        "99999999999999999999 L",
    };
    for (const char* line : badLines) {
        // The bad line comes third, after a step and a comment, which shows that comment lines are
        // counted and that the valid first step is dropped.
        const script::ScriptParse parse =
            script::parseScript(std::string("1 -\n# fine\n") + line + "\n");
        EXPECT_TRUE(parse.steps.empty()) << line;
        EXPECT_EQ(parse.error.rfind("line 3:", 0), 0u) << line << " gave: " << parse.error;
    }
}

TEST(SimScript, BoundsLineLengthAndTotalPasses) {
    // Exactly kMaxLineBytes long: the three bytes of "1 -" and padding. The newline is not counted
    // but a carriage return is, so the same line ending in \r\n is one byte too long.
    const std::string longest = "1 -" + std::string(script::kMaxLineBytes - 3, ' ');
    const std::string tenMillion = "10000000 R\n";
    std::string hundredMillion;
    for (int line = 0; line < 10; ++line) hundredMillion += tenMillion;
    const struct {
        std::string script;
        std::string error;
    } cases[] = {
        {"1 -\n" + longest + "\n", ""},
        {"1 -\n" + longest + "\r\n", "line 2: longer than 4096 bytes"},
        {"1 -\n" + longest + " \n", "line 2: longer than 4096 bytes"},
        {"#" + std::string(script::kMaxLineBytes - 1, 'c') + "\n1 -", ""},
        {"#" + std::string(script::kMaxLineBytes, 'c') + "\n1 -", "line 1: longer than 4096 bytes"},
        {std::string(1 << 20, '\0'), "line 1: longer than 4096 bytes"},
        {hundredMillion, ""},
        {"# many\n" + hundredMillion + "1 -\n", "line 12: more than 100000000 passes in all"},
    };
    for (const auto& c : cases) {
        const script::ScriptParse parse = script::parseScript(c.script);
        EXPECT_EQ(parse.error, c.error) << c.script.substr(0, 40);
        if (!c.error.empty()) {
            EXPECT_TRUE(parse.steps.empty()) << c.error;
        }
    }
}

TEST(SimScript, ReadsFilesAndPipesBoundedAndRefusesWhatIsNoScript) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("pyoko-script-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The last line has no newline and must still count as a step, which makes two.
    std::ofstream(folder / "good.txt") << "1 J\n\n# c\r\n25 R";
    // The writer fills a pipe with one line that never ends; less than a
    // pipe holds, so it finishes whether or not the reader stops early.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Gives the pipe's read end a path, since readScriptFile takes a name and not a descriptor.
    const fs::path pipe = "/proc/self/fd/" + std::to_string(ends[0]);
    std::thread writer([&] {
        const std::string line(16384, '1');
        if (::write(ends[1], line.data(), line.size()) < 0) std::perror("write");
        ::close(ends[1]);
    });
    // /dev/zero never ends and holds no newline, so the reader has to stop at the line limit
    // instead of looking for the end. An empty input such as /dev/null is a valid script of no
    // steps.
    const struct {
        fs::path path;
        std::string error;
        std::size_t steps;
    } cases[] = {
        {folder / "good.txt", "", 2},
        {pipe, "line 1: longer than 4096 bytes", 0},
        {folder, "a directory, not a script", 0},
        {folder / "missing.txt", "cannot read: No such file or directory", 0},
        {"/dev/zero", "line 1: longer than 4096 bytes", 0},
        {"/dev/null", "", 0},
    };
    for (const auto& c : cases) {
        const script::ScriptParse parse = script::readScriptFile(c.path.string());
        EXPECT_EQ(parse.error, c.error) << c.path;
        EXPECT_EQ(parse.steps.size(), c.steps) << c.path;
    }
    // The join comes before the read end is closed: a write to a pipe without a reader would raise
    // SIGPIPE and end the test program.
    writer.join();
    ::close(ends[0]);
    fs::remove_all(folder);
}

TEST(SimScript, AByteOrderMarkMayComeFirstAndNowhereElse) {
    const std::string bom(script::kByteOrderMark);
    // As long as a line may be without the mark. It is accepted with the mark in front, so the
    // mark's bytes do not count towards the limit.
    const std::string longest = "1 -" + std::string(script::kMaxLineBytes - 3, ' ');
    const struct {
        std::string script;
        std::string error;
        std::size_t steps;
    } cases[] = {
        {bom + "1 J\n2 R\n", "", 2},
        {bom + "# a comment\r\n1 J\r\n", "", 1},
        {bom + longest + "\n", "", 1},
        {bom + longest + " \n", "line 1: longer than 4096 bytes", 0},
        {"1 J\n" + bom + "2 R\n", "line 2: expected", 0},
        {bom + bom + "1 J\n", "line 1: expected", 0},
    };
    for (const auto& c : cases) {
        // As text, and as a file read a piece at a time (served from memory).
        headless::serveFile("script.txt", c.script);
        for (const script::ScriptParse& parse :
             {script::parseScript(c.script), script::readScriptFile("script.txt")}) {
            // Compares just the start of the message. An empty expected error would match any
            // message this way, so the next check also requires both to be empty or neither.
            EXPECT_EQ(parse.error.substr(0, c.error.size()), c.error) << c.script.substr(0, 20);
            EXPECT_EQ(parse.error.empty(), c.error.empty()) << parse.error;
            EXPECT_EQ(parse.steps.size(), c.steps);
        }
    }
    // Ends the serving so that the name does not stay served for later tests.
    headless::stopServingFiles();
}

// Steps are held in a byte or a few: every count reads back as written,
// across the places where the form changes.
TEST(SimScript, StepsReadBackAsAddedAtEveryCount) {
    std::vector<std::pair<long, int>> added;
    script::ScriptSteps steps;
    // Several pairs straddle powers of two: 127 and 128 at 2^7, 16383 and 16384 at 2^14, 2097151
    // and 2097152 at 2^21.
    for (const long passes : {1L, 2L, 112L, 113L, 127L, 128L, 16383L, 16384L, 2097151L, 2097152L,
                              script::kMaxStepPasses}) {
        // Sets a script line can hold, and masks it cannot (a cursor move
        // without the run) that still read back.
        for (const int keys : {0, static_cast<int>(HeldEscape), HeldLeft | HeldRunRight | HeldJump,
                               platform::kAllActions, static_cast<int>(platform::ChooseLeft),
                               platform::kAllActions & ~platform::RunRight}) {
            // All 66 combinations go into one container, so a step read back with the wrong length
            // would also upset the ones after it.
            steps.add({passes, keys});
            added.emplace_back(passes, keys);
        }
    }
    EXPECT_EQ(stepList(steps), added);
    EXPECT_EQ(steps.size(), added.size());
}

TEST(SimScript, KeyLettersRoundTrip) {
    EXPECT_EQ(script::keysToLetters(0), "-");
    const int keys[] = {HeldLeft,  HeldRight,   HeldSpace,    HeldBackspace, HeldEscape,
                        HeldStart, HeldRunLeft, HeldRunRight, HeldJump};
    // Each letter stands at the index of its key in the array above; the two must stay in step.
    const std::string letters = "LRJBES<>^";
    // Bit i of subset picks key i, so the loop covers all 511 non-empty sets. Subset 5, for
    // example, holds keys 0 and 2 and is written "LJ".
    for (int subset = 1; subset < 1 << 9; ++subset) {
        int held = 0;
        std::string keyboard;
        for (int key = 0; key < 9; ++key) {
            if ((subset & (1 << key)) == 0) continue;
            held |= keys[key];
            if (key < 5) keyboard += letters[key];
        }
        const std::string written = script::keysToLetters(held);
        const script::ScriptParse parse = script::parseScript("1 " + written);
        EXPECT_EQ(stepList(parse.steps), (std::vector<std::pair<long, int>>{{1, held}})) << written;
        // The keyboard's five keys are written as they always were.
        if (subset < 1 << 5) {
            EXPECT_EQ(written, keyboard);
        }
    }
    // Start and jump together are the same mask as Space, so the single letter J is written.
    EXPECT_EQ(script::keysToLetters(HeldStart | HeldJump), "J");
    // Letters come out in a fixed order, S before >, since a mask keeps no order of its own.
    EXPECT_EQ(script::keysToLetters(HeldRunRight | HeldStart), "S>");
}

TEST(SimScript, PlaybackHandsOutEachPassThenNothing) {
    script::Playback playback{script::parseScript("2 R\n1 LJ\n1 S\n").steps};
    // The steps last 2 + 1 + 1 = 4 passes; the two zeros after them show that a finished playback
    // keeps returning no keys.
    const int expected[] = {HeldRight, HeldRight, HeldLeft | HeldSpace, HeldStart, 0, 0};
    for (int keys : expected) EXPECT_EQ(script::nextPassKeys(playback), keys);
}

}  // namespace
