// Stage links: every stage comes back whole through its text, the text stays
// short and keeps to the characters links and chat programs leave alone, and
// anything cut, changed or foreign is refused with nothing of a stage kept;
// the web page finds one in its address.
#include "stage/stage_link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/page_request.h"
#include "stage/layouts.h"
#include "stage/stage_rows.h"
#include "stage/stage_text.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Checks that the text of `read` (a stage with its comments) gives it back.
void expectRoundTrip(const StageTextRead& read, const std::string& what) {
    const std::string text = stageLinkText(read.map, read.comments);
    EXPECT_EQ(
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos)
        << what << ": " << text;
    const StageTextRead back = readStageLink(text);
    EXPECT_EQ(back.problem, "") << what;
    EXPECT_EQ(back.map, read.map) << what;
    EXPECT_EQ(back.comments, read.comments) << what;
}

// Every cell one of the lettered tiles: `spread` of them at random, the rest
// Empty, so both a stage that looks designed and pure noise are covered.
StageMap randomStage(std::mt19937& random, double spread) {
    static constexpr int kLettered[] = {
        Block,        Empty,         Spike,       CeilingSpike, Ball,      FakeBlock, Pole,
        ConveyorLeft, ConveyorRight, HiddenBlock, Flag,         WarpBlock, Spring};
    std::uniform_int_distribution<int> pick(0, 12);
    std::bernoulli_distribution placed(spread);
    StageMap map{};
    for (std::int32_t& cell : map) cell = placed(random) ? kLettered[pick(random)] : Empty;
    return map;
}

std::vector<std::string> randomComments(std::mt19937& random) {
    std::uniform_int_distribution<int> count(0, 4);
    std::uniform_int_distribution<int> length(0, 300);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::string> comments(static_cast<std::size_t>(count(random)));
    for (std::string& comment : comments) {
        comment.resize(static_cast<std::size_t>(length(random)));
        for (char& character : comment) {
            do {
                character = static_cast<char>(byte(random));
            } while (character == '\n');
        }
    }
    return comments;
}

TEST(StageLink, TheBuiltInStagesTravelWholeAndShort) {
    for (int stage = 0; stage < kStageCount; ++stage) {
        const StageTextRead read = readStageText(stageText(builtinStages[stage]));
        ASSERT_EQ(read.problem, "");
        expectRoundTrip(read, "built-in stage " + std::to_string(stage + 1));
        // Written as a file, each stage fits a link chat programs keep
        // whole (about 2000 characters) with room for the page's address.
        const std::size_t length = stageLinkText(read.map, read.comments).size();
        EXPECT_LT(length, 400u) << "stage " << stage + 1;
    }
}

TEST(StageLink, StageFilesAndRandomStagesComeBackWithTheirComments) {
    std::vector<fs::path> files{PYOKO_EXAMPLE_STAGE};
    for (const auto& entry : fs::directory_iterator(PYOKO_STAGE_TEXT_CORPUS)) {
        files.push_back(entry.path());
    }
    int stagesRead = 0;
    for (const fs::path& file : files) {
        const StageTextRead read = readStageText(readFile(file));
        if (!read.problem.empty()) continue;  // the corpus holds broken files too
        ++stagesRead;
        expectRoundTrip(read, file.string());
    }
    EXPECT_GE(stagesRead, 3);

    std::mt19937 random(20);
    for (int index = 0; index < 300; ++index) {
        const double spread = index % 3 == 0 ? 1.0 : index % 3 == 1 ? 0.2 : 0.02;
        StageTextRead read;
        read.map = randomStage(random, spread);
        read.comments = randomComments(random);
        expectRoundTrip(read, "random stage " + std::to_string(index));
        if (HasFailure()) return;
    }
}

TEST(StageLink, TheWrittenFormStaysTheDocumentedVersion1) {
    // Worked out by hand from the layout in stage_link.h: links already
    // shared must keep opening, so the bytes may never drift.
    StageMap emptyStage{};
    emptyStage.fill(Empty);
    EXPECT_EQ(stageLinkText(emptyStage, {"hi"}), "1A2hpCuH_4f_h_-H_4f_h_-H_4f_hM-Z5RQ");
    StageMap floored = emptyStage;
    for (int screen = 0; screen < kStageScreens; ++screen) {
        for (int column = 0; column < kScreenColumns; ++column) {
            floored[cellIndex(screen, kStageRows - 1, column)] = Block;
        }
    }
    EXPECT_EQ(stageLinkText(floored, {"Pyoko stage: A short trip"}),
              "1GlB5b2tvIHN0YWdlOiBBIHNob3J0IHRyaXAK4f_h_-H_4f_h_-H_4f_hp-CLppJo");
}

TEST(StageLink, AWholeLinkOrItsTextAloneIsRead) {
    const std::string text = stageLinkText(builtinStages[1], {"by someone"});
    for (const std::string& link :
         {text, "#stage=" + text, "https://example.org/pyoko/index.html#stage=" + text,
          "  " + text + "\r\n", "\thttp://localhost:8000/#stage=" + text + " "}) {
        const StageTextRead read = readStageLink(link);
        EXPECT_EQ(read.problem, "") << link;
        EXPECT_EQ(read.map, builtinStages[1]) << link;
        EXPECT_EQ(read.comments, std::vector<std::string>{"by someone"}) << link;
        EXPECT_EQ(stageLinkTextOf(link), text) << link;
    }
}

TEST(StageLink, WhatIsNoWholeStageIsRefusedAndNothingKept) {
    const std::string text = stageLinkText(builtinStages[2], {"title"});
    const struct {
        std::string link;
        std::string problem;
    } cases[] = {
        {"", "empty"},
        {" \n", "empty"},
        {"https://example.org/index.html#stage=", "empty: no text after '#stage='"},
        {"https://example.org/index.html", "not a stage link: no '#stage=' in it"},
        {"https://example.org/index.html#level=" + text, "not a stage link: no '#stage=' in it"},
        {"2" + text.substr(1), "version '2', this game reads version 1"},
        {"%" + text.substr(1), "'%' is no version of a stage link"},
        {text.substr(0, 40) + "%" + text.substr(41),
         "'%' at character 41 is not part of a stage link (A-Z a-z 0-9 - _)"},
        {text.substr(0, 9) + "\xC3\xA9" + text.substr(10),
         "byte 0xc3 at character 10 is not part of a stage link (A-Z a-z 0-9 - _)"},
        {text.substr(0, 9) + "=" + text.substr(10),
         "'=' at character 10 is not part of a stage link (A-Z a-z 0-9 - _)"},
        {"1", "cut short: the text ends before the stage does"},
        {text.substr(0, text.size() - 1), "cut short: the text ends before the stage does"},
        {text.substr(0, 100), "cut short: the text ends before the stage does"},
        {text + "AAAA", "damaged: more characters than the stage needs"},
        {text + "A", "damaged: more characters than the stage needs"},
        // All 2100 tiles Empty in one run of 256 too many: 0xE1 0xFF.
        {"1AOH_4f_h_-H_4f_h_-H_4f_h_w", "damaged: a run of tiles goes past the last tile"},
        // A run of code 10, which is no tile of a stage.
        {"1AKA", "damaged: a run of a tile that does not exist"},
        // Notes said to be 2^21 bytes long and more.
        {"1gICAgA", "damaged: the length of its notes is too long to be one"},
        // Notes of 65537 bytes.
        {"1gYAE", "damaged: notes of 65537 bytes, at most 65536 travel"},
        // One byte of notes that is no line.
        {"1AWE", "damaged: its notes do not end a line"},
    };
    for (const auto& c : cases) {
        const StageTextRead read = readStageLink(c.link);
        EXPECT_EQ(read.problem, c.problem) << c.link;
        EXPECT_EQ(read.map, StageMap{}) << c.link;
        EXPECT_TRUE(read.comments.empty()) << c.link;
    }
}

TEST(StageLink, EveryCutAndEveryChangedCharacterIsCaught) {
    const std::string text = stageLinkText(builtinStages[0], {"by someone"});
    for (std::size_t length = 0; length < text.size(); ++length) {
        EXPECT_NE(readStageLink(text.substr(0, length)).problem, "") << "cut to " << length;
    }
    for (std::size_t index = 1; index < text.size(); ++index) {
        for (const char other : {'A', 'f', '-'}) {
            if (text[index] == other) continue;
            std::string changed = text;
            changed[index] = other;
            EXPECT_NE(readStageLink(changed).problem, "") << "character " << index + 1;
        }
    }
    std::string swapped = text;
    std::swap(swapped[20], swapped[30]);
    ASSERT_NE(swapped, text);
    EXPECT_NE(readStageLink(swapped).problem, "") << "two characters swapped";
}

}  // namespace

// What the web page's address asks for: a shared stage, the editor, a
// built-in stage to start it from; a link that is no stage is told, never
// half taken.
TEST(PageRequest, TheAddressAfterItsHashAsksForASharedStageOrTheEditor) {
    StageMap changed = builtinStages[0];
    changed[0] = Spike;
    const std::string text = stageLinkText(changed, {"Pyoko stage: a test"});
    struct Case {
        std::string address;
        bool edit;
        int fromStage;
        bool shared;
        bool readable;
    };
    const Case cases[] = {
        {"", false, 0, false, false},
        {"https://example.org/pyoko/index.html", false, 0, false, false},
        {"https://example.org/pyoko/index.html#stage=" + text, false, 0, true, true},
        {"https://example.org/pyoko/index.html?x=1#other=2&stage=" + text, false, 0, true, true},
        {"index.html#edit", true, 0, false, false},
        {"index.html#edit&from=2", true, 2, false, false},
        {"index.html#from=03&edit", true, 3, false, false},
        {"index.html#edit&from=4", true, 0, false, false},
        {"index.html#edit&stage=" + text, true, 0, true, true},
        {"index.html#stage=" + text.substr(0, text.size() - 1), false, 0, true, false},
        {"index.html#stage=", false, 0, true, false},
    };
    for (const Case& given : cases) {
        const PageRequest request = readPageRequest(given.address);
        EXPECT_EQ(request.edit, given.edit) << given.address;
        EXPECT_EQ(request.fromStage, given.fromStage) << given.address;
        EXPECT_EQ(request.shared, given.shared) << given.address;
        EXPECT_EQ(request.stage.problem.empty(), given.readable || !given.shared)
            << given.address << ": " << request.stage.problem;
        if (given.readable) {
            EXPECT_EQ(request.stage.map, changed) << given.address;
            EXPECT_EQ(request.stage.comments, std::vector<std::string>{"Pyoko stage: a test"});
            // Named as a recording made with the link names its stage.
            EXPECT_EQ(request.linkText, text) << given.address;
        } else {
            EXPECT_EQ(request.stage.map, StageMap{}) << given.address;
        }
    }
}
