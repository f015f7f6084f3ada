// Stage files as players write them: every form the reader must take, every
// fault it must refuse with the place named, and files that are no files.
#include "stage/stage_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "game_fixture.h"
#include "stage/layout_grids.h"
#include "stage/layouts.h"
#include "stage/stage_text.h"

namespace {

namespace fs = std::filesystem;

// The grid rows joined with `lineEnd`, each row preceded by `beforeRow`.
std::string gridText(const layout_grids::Grid& grid, const std::string& lineEnd = "\n",
                     const std::string& beforeRow = "") {
    std::string text;
    // Each row gets `lineEnd`, the last one too: 15 rows of 140 tiles make 15 * 141 = 2115 bytes
    // with "\n" and 2130 with "\r\n". The size arithmetic in the tests below rests on this.
    for (std::string_view row : grid) text += beforeRow + std::string(row) + lineEnd;
    return text;
}

// Stage 1's grid with one row replaced.
std::string withRow(int row, const std::string& letters) {
    layout_grids::Grid grid = layout_grids::kStage1;
    // The change is made to a local copy, so the shared grid stays whole for the other tests.
    // `letters` may have any length and hold any bytes; the refusal tests rely on that.
    grid[row] = letters;
    return gridText(grid);
}

std::string stage1Row(int row) { return std::string(layout_grids::kStage1[row]); }

TEST(StageText, TheBuiltInGridsReadAsFilesAreTheBuiltInStages) {
    const layout_grids::Grid* grids[] = {&layout_grids::kStage1, &layout_grids::kStage2,
                                         &layout_grids::kStage3};
    for (int stage = 0; stage < kStageCount; ++stage) {
        const StageTextRead read = readStageText(gridText(*grids[stage]));
        EXPECT_EQ(read.problem, "") << "stage " << stage + 1;
        EXPECT_EQ(read.map, builtinStages[stage]) << "stage " << stage + 1;
        // Writing the stage back must give the grid's own bytes, with "\n" after the last row too,
        // which holds the reader and the writer to one form.
        EXPECT_EQ(stageText(builtinStages[stage]), gridText(*grids[stage]))
            << "written back, stage " << stage + 1;
    }
}

TEST(StageText, AcceptsEveryLineEndCommentAndMark) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string plain = gridText(layout_grids::kStage1);
    // With "\r\n" each of the 15 rows is one byte longer, so that text has plain.size() + 15
    // bytes, and the further - 2 drops the last "\r\n". The comments holding a NUL are built with
    // an explicit length (9 and 2 bytes), because a plain literal would end at the NUL and the
    // bytes after it would go untested.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"LF", plain},
        {"CRLF", gridText(layout_grids::kStage1, "\r\n")},
        {"no end on the last line", plain.substr(0, plain.size() - 1)},
        {"CRLF, no end on the last line",
         gridText(layout_grids::kStage1, "\r\n").substr(0, plain.size() + 15 - 2)},
        {"byte-order mark", bom + plain},
        {"byte-order mark, then a comment", bom + ";title\n" + plain},
        {"blank lines anywhere", "\n\n" + gridText(layout_grids::kStage1, "\n", "\r\n") + "\n\n"},
        {"comments anywhere", ";Stage: Deceit\r\n;by someone\n" +
                                  gridText(layout_grids::kStage1, "\n", ";row\n") + ";end"},
        {"comments with any bytes",
         std::string(";\0\xff\xfe q\r\x01\n", 9) + plain + std::string(";\0", 2)},
    };
    for (const auto& c : cases) {
        const StageTextRead read = readStageText(c.text);
        EXPECT_EQ(read.problem, "") << c.what;
        EXPECT_EQ(read.map, builtinStages[0]) << c.what;
    }
}

TEST(StageText, EveryLetterNamesItsTile) {
    // The 13 letters fill the end of a row padded with 127 dots to the full 140 tiles. Their order
    // must match `codes` below, as the loop pairs the two by index.
    std::string row = std::string(kStageColumns - 13, '.') + "#.^voxILRhFWS";
    const StageTextRead read = readStageText(withRow(2, row));
    ASSERT_EQ(read.problem, "");
    const int codes[] = {Block,     Empty,     Spike,        CeilingSpike,  Ball,
                         FakeBlock, Pole,      ConveyorLeft, ConveyorRight, HiddenBlock,
                         Flag,      WarpBlock, Spring};
    for (int index = 0; index < 13; ++index) {
        // Turns a column of the whole stage into a screen and a column on it: index 0 is stage
        // column 127, which is screen 127 / 20 = 6, column 127 % 20 = 7.
        const int stageColumn = kStageColumns - 13 + index;
        EXPECT_EQ(
            read.map[cellIndex(stageColumn / kScreenColumns, 2, stageColumn % kScreenColumns)],
            codes[index])
            << row[stageColumn];
    }
}

TEST(StageText, RefusesWithTheFileLineAndColumn) {
    std::string fifteenRows = gridText(layout_grids::kStage1);
    // Drops the first row together with its line end, leaving 14 whole rows.
    std::string fourteenRows = fifteenRows.substr(fifteenRows.find('\n') + 1);
    std::string withQ = stage1Row(6);
    // Places in messages count from 1, so index 32 of row 6 is reported as 7:33. With a comment
    // line in front it becomes 8:33: lines of the file are counted, not rows of the grid.
    withQ[32] = 'q';
    std::string withNul = stage1Row(1);
    withNul[4] = '\0';
    std::string withCr = stage1Row(1);
    // A "\r" belongs to a line end only right before "\n" or the end of the text; inside a row it
    // is a foreign byte.
    withCr[4] = '\r';
    std::string withBroken = stage1Row(1);
    withBroken[0] = '?';
    // A message names the place as closely as the fault allows: line and column for a foreign
    // character, the line alone for a row of the wrong length, and just the file for a wrong
    // number of rows or too many bytes. The last case is nothing but blank lines, so it would be
    // "0 rows" if the size were not checked first.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {withRow(6, withQ), "stage.txt:7:33: 'q' is not a tile"},
        {";comment\n" + withRow(6, withQ), "stage.txt:8:33: 'q' is not a tile"},
        {fourteenRows, "stage.txt: 14 rows, a stage has 15"},
        {fifteenRows + stage1Row(0), "stage.txt: 16 rows, a stage has 15"},
        {"", "stage.txt: 0 rows, a stage has 15"},
        {";only a comment\n\n", "stage.txt: 0 rows, a stage has 15"},
        {"\xEF\xBB\xBF", "stage.txt: 0 rows, a stage has 15"},
        {withRow(2, stage1Row(2).substr(1)), "stage.txt:3: 139 tiles, a row has 140"},
        {withRow(2, stage1Row(2) + "#"), "stage.txt:3: 141 tiles, a row has 140"},
        {withRow(2, stage1Row(2) + " "), "stage.txt:3:141: byte 0x20 is not a tile"},
        {withRow(2, "#"), "stage.txt:3: 1 tile, a row has 140"},
        {withRow(0, " ;" + stage1Row(0).substr(2)), "stage.txt:1:1: byte 0x20 is not a tile"},
        {withRow(1, withNul), "stage.txt:2:5: byte 0x00 is not a tile"},
        {withRow(1, withCr), "stage.txt:2:5: byte 0x0d is not a tile"},
        {withRow(1, withBroken), "stage.txt:2:1: '?' is not a tile"},
        // Counted as a person counts them: in characters, not bytes.
        {withRow(4, "\xEF\xBB\xBF" + stage1Row(4).substr(3)),
         "stage.txt:5:1: a byte-order mark (U+FEFF) is not a tile"},
        {withRow(4, "\xEF\xBB\xBF" + stage1Row(4)),
         "stage.txt:5:1: a byte-order mark (U+FEFF) is not a tile"},
        {withRow(6, stage1Row(6).substr(0, 32) + "\xC3\xA9" + stage1Row(6).substr(33)),
         "stage.txt:7:33: '\xC3\xA9' (U+00E9) is not a tile"},
        {withRow(1, "#\xE2\x80\x8B" + stage1Row(1).substr(2)),
         "stage.txt:2:2: U+200B is not a tile"},
        {withRow(1, "##\xFF" + stage1Row(1).substr(3)), "stage.txt:2:3: byte 0xff is not a tile"},
        {withRow(2, stage1Row(2) + "#\xC3\xA9"),
         "stage.txt:3: 142 characters, a row has 140 tiles"},
        {std::string(kMaxStageTextBytes + 1, '\n'),
         "stage.txt: too large: 65537 bytes, a stage file has at most 65536"},
    };
    for (const auto& c : cases) {
        const StageTextRead read = readStageText(c.text);
        // The reader is given text without a file name; the name is joined to the fault here.
        // Whole messages are compared, so any change of wording must be made in the table too.
        EXPECT_EQ(describeStageFault("stage.txt", read), c.message);
    }
}

TEST(StageText, AFileOfExactlyTheLimitIsRead) {
    std::string text = gridText(layout_grids::kStage1);
    // The padding is one comment: 2115 bytes of grid, 1 for ";" and 63420 of 'z' make exactly
    // 65536. One byte more is the "too large" case above.
    text += ";" + std::string(kMaxStageTextBytes - text.size() - 1, 'z');
    ASSERT_EQ(text.size(), kMaxStageTextBytes);
    EXPECT_EQ(readStageText(text).problem, "");
}

// Gives each test a folder of its own for real files, and puts the built-in stages back
// afterwards.
class StageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes running at the same time out of
        // each other's folders.
        folder = fs::temp_directory_path() /
                 ("pyoko-stage-file-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override {
        // `useStages` changes stages that outlive the test, so without this a later test in the
        // same process could start from a file's stage.
        useBuiltinStages();
        fs::remove_all(folder);
    }

    std::string write(const std::string& name, const std::string& text) {
        const fs::path path = folder / name;
        // Binary mode keeps line ends as given. The temporary stream closes at the end of the
        // statement, so the text is in the file before the path is handed out.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path folder;
};

TEST_F(StageFileTest, FilesThatAreNoStageFilesAreRefusedWithTheReason) {
    // The comment makes a file of over 1 MiB whose grid is sound, so size is the only reason to
    // refuse it. A regular file's exact size is told, while /dev/zero never ends, so there the
    // reader has to stop by itself and can say only "more than 65536".
    const std::string bigText =
        gridText(layout_grids::kStage1) + ";" + std::string(1024 * 1024, 'z') + "\n";
    const std::string big = write("big.txt", bigText);
    const std::string missing = (folder / "missing.txt").string();
    const std::string directory = folder.string();
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {missing, missing + ": cannot read: No such file or directory"},
        {directory, directory + ": a directory, not a file"},
        {big, big + ": too large: " + std::to_string(bigText.size()) +
                  " bytes, a stage file has at most 65536"},
        {"/dev/zero",
         "/dev/zero: too large: more than 65536 bytes, a stage file has at most 65536"},
        {write("q.txt", withRow(0, "q")), folder.string() + "/q.txt:1:1: 'q' is not a tile"},
    };
    for (const auto& c : cases) {
        StageMap map{};
        std::string error;
        EXPECT_FALSE(readStageFile(c.path, map, error)) << c.path;
        EXPECT_EQ(error, c.message);
    }
}

TEST_F(StageFileTest, APipeIsReadToItsEndAndANamedOneIsRefused) {
    // A pipe joined to its writer, as a shell's <(...) gives one.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string text = gridText(layout_grids::kStage2, "\r\n");
    // The thread uses `text` and `ends` by reference, so it must be joined before they go. It has
    // to close the writing end, as the reader sees the end of the pipe only when no writer is
    // left.
    std::thread writer([&] {
        // Small pieces: the reader must not take one read for the whole file.
        for (std::size_t done = 0; done < text.size(); done += 100) {
            // 2130 bytes go out as 21 pieces of 100 and one of 30.
            const std::size_t piece = std::min<std::size_t>(100, text.size() - done);
            if (::write(ends[1], text.data() + done, piece) < 0) break;
        }
        ::close(ends[1]);
    });
    StageMap map{};
    std::string error;
    // EXPECT and not ASSERT: leaving the test here with the thread unjoined would end the whole
    // program.
    EXPECT_TRUE(readStageFile("/proc/self/fd/" + std::to_string(ends[0]), map, error)) << error;
    writer.join();
    ::close(ends[0]);
    EXPECT_EQ(map, builtinStages[1]);

    // A named one may never have a writer: refused at once, not waited on.
    const fs::path fifo = folder / "stage.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(readStageFile(fifo.string(), map, error));
    EXPECT_EQ(error, fifo.string() +
                         ": cannot read: a named pipe or a terminal, which would wait for input; "
                         "give a file, or pipe the text into standard input");
}

TEST_F(StageFileTest, AStageFileReplacesOnlyItsStageForEveryStart) {
    std::string row = stage1Row(14);
    row[3] = 'S';
    const std::string path = write("spring.txt", withRow(14, row));
    std::string error;
    ASSERT_TRUE(useStages({"3=" + path}, {}, error)) << error;
    startStage(2);
    EXPECT_EQ(currentMap[cellIndex(0, 14, 3)], Spring);
    // Spoils the running copy only; the next start has to bring the Spring back from the stage
    // that was read.
    currentMap[cellIndex(0, 14, 3)] = Empty;
    startStage(2);
    EXPECT_EQ(currentMap[cellIndex(0, 14, 3)], Spring) << "each start copies the file's stage";
    startStage(0);
    EXPECT_EQ(currentMap, builtinStages[0]);
    startStage(1);
    EXPECT_EQ(currentMap, builtinStages[1]);
}

TEST_F(StageFileTest, BadChoicesChangeNoStage) {
    const std::string good = write("good.txt", gridText(layout_grids::kStage3));
    const std::string bad = write("bad.txt", withRow(3, "x"));
    const struct {
        std::vector<std::string> choices;
        std::string message;
    } cases[] = {
        {{"4=" + good}, "--stage-file takes N=FILE with N 1, 2 or 3, not '4=" + good + "'"},
        {{"0=" + good}, "--stage-file takes N=FILE with N 1, 2 or 3, not '0=" + good + "'"},
        {{"1="}, "--stage-file takes N=FILE with N 1, 2 or 3, not '1='"},
        {{good}, "--stage-file takes N=FILE with N 1, 2 or 3, not '" + good + "'"},
        {{"12=" + good}, "--stage-file takes N=FILE with N 1, 2 or 3, not '12=" + good + "'"},
        {{"1=" + good, "1=" + good}, "--stage-file gives stage 1 more than once"},
        // N is a number as on every command line: decimal digits only.
        {{"1=" + good, "01=" + good}, "--stage-file gives stage 1 more than once"},
        {{"+1=" + good}, "--stage-file takes N=FILE with N 1, 2 or 3, not '+1=" + good + "'"},
        {{"=" + good}, "--stage-file takes N=FILE with N 1, 2 or 3, not '=" + good + "'"},
        {{"1=" + good, "2=" + bad}, bad + ":4: 1 tile, a row has 140"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(useStages(c.choices, {}, error));
        EXPECT_EQ(error, c.message);
        // In the last case the first choice is good and only the second fails. `good` holds stage
        // 3's grid, so stage 1 would differ here if choices were taken one by one before all were
        // checked.
        EXPECT_EQ(runStages, builtinStages) << c.message;
    }
}

}  // namespace
