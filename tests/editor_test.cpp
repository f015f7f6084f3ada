// The stage editor driven as a designer drives it, through the headless
// backend's scripted mouse and keys, with real files in a folder of its own.
#include "editor/editor.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "editor/clear_check.h"
#include "editor/document.h"
#include "editor/open_file.h"
#include "editor/palette.h"
#include "editor/share.h"
#include "editor/ui.h"
#include "editor/view.h"
#include "game_fixture.h"
#include "platform/editor_keys.h"
#include "stage/layouts.h"
#include "stage/stage_file.h"
#include "stage/stage_link.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

std::string contentsOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool anyTextContains(const std::string& part) {
    for (const headless::DrawnText& text : headless::textsDrawn()) {
        if (text.text.find(part) != std::string::npos) return true;
    }
    return false;
}

// The goal's label where the stage view shows it.
bool goalInView() {
    for (const headless::DrawnText& text : headless::textsDrawn()) {
        if (text.text == "ゴール" && text.x >= 0 && text.x < 16 * kTileSize) return true;
    }
    return false;
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGlobals();
        std::string pattern = (fs::temp_directory_path() / "pyoko-editor-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ASSERT_EQ(startGame(game), 0);
        beginEditing();
    }

    void TearDown() override {
        endGame();
        // Test play puts the stage being edited in the run's stage 1.
        useBuiltinStages();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Opens FILE as `pyoko --edit FILE [--from N]` does.
    void open(const fs::path& path, int fromStage = 0) {
        Document document;
        std::string error;
        ASSERT_TRUE(openDocument(path.string(), fromStage, document, error)) << error;
        editor = makeEditor(std::move(document));
    }

    // One pass; false once the editor has closed.
    bool pass() {
        headless::clearRecords();
        return runEditorPass(editor, game);
    }

    void press(int keys) {
        headless::pressEditorKeys(keys);
        pass();
    }

    // The picture's point at the middle of a stage cell, as now scrolled.
    static int xOf(const Editor& shown, int column) {
        return column * kTileSize - shown.scroll + 16;
    }
    static int yOf(int row) { return row * kTileSize + 16; }

    // A drag with `button` from one cell to another along a row, a pass for
    // each cell on the way, then the button let go.
    void drag(int button, int fromColumn, int toColumn, int fromRow, int toRow) {
        headless::setMouse(xOf(editor, fromColumn), yOf(fromRow), button);
        pass();
        headless::setMouse(xOf(editor, toColumn), yOf(toRow), button);
        pass();
        headless::setMouse(xOf(editor, toColumn), yOf(toRow), 0);
        pass();
    }

    // Passes until the clear check has its answer, as long as a busy
    // machine takes; true if its progress was shown on the way.
    bool waitForClearCheck() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        bool progressShown = false;
        while (editor.check.state != CheckState::Failed && !editor.check.output.ended &&
               std::chrono::steady_clock::now() < deadline) {
            pass();
            progressShown = progressShown || anyTextContains("確認中: ");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        pass();
        return progressShown;
    }

    std::int32_t cell(int column, int row) const {
        return editor.document.map[stageCell(column, row)];
    }

    fs::path folder;
    Game game{};
    Editor editor;
};

TEST_F(EditorTest, ANewFileIsAnEmptyStageWithAFloorAndFromTakesABuiltInStage) {
    open(folder / "new.txt");
    EXPECT_EQ(cell(0, 14), Block);
    EXPECT_EQ(cell(139, 14), Block);
    EXPECT_EQ(cell(70, 13), Empty);
    EXPECT_FALSE(fs::exists(folder / "new.txt"));
    pass();
    EXPECT_TRUE(anyTextContains("新しいファイル")) << "not yet on the disk, so not shown as saved";

    open(folder / "second.txt", 2);
    EXPECT_EQ(editor.document.map, builtinStages[1]);

    // --from is for a new file only: an existing one is never overwritten by it.
    writeFile(folder / "old.txt", "x");
    Document document;
    std::string error;
    EXPECT_FALSE(openDocument((folder / "old.txt").string(), 1, document, error));
    EXPECT_NE(error.find("--from"), std::string::npos) << error;
}

TEST_F(EditorTest, PaintEmptyAndFillAreEachOneStepOfUndoAndRedo) {
    open(folder / "stage.txt");
    pass();
    headless::pressPaletteKey(3);  // the third tile of the palette
    pass();
    ASSERT_EQ(editor.chosen, 2);

    // A quick stroke leaves no gaps between the cells the pointer was seen on.
    drag(MouseLeft, 2, 9, 10, 10);
    for (int column = 2; column <= 9; ++column) EXPECT_EQ(cell(column, 10), Spike) << column;
    EXPECT_EQ(cell(10, 10), Empty);

    // The right button empties, here two cells of the floor.
    drag(MouseRight, 4, 5, 14, 14);
    EXPECT_EQ(cell(4, 14), Empty);
    EXPECT_EQ(cell(5, 14), Empty);
    EXPECT_EQ(cell(6, 14), Block);

    // A rectangle with Shift held: corners as dragged, whatever the order.
    headless::pressPaletteKey(1);
    pass();
    headless::holdEditorKeys(KeyShift);
    drag(MouseLeft, 12, 8, 3, 1);
    headless::holdEditorKeys(0);
    int filled = 0;
    for (int column = 0; column < kStageColumns; ++column) {
        for (int row = 0; row < 5; ++row) filled += cell(column, row) == Block ? 1 : 0;
    }
    EXPECT_EQ(filled, 15);
    EXPECT_EQ(cell(8, 1), Block);
    EXPECT_EQ(cell(12, 3), Block);

    const StageMap painted = editor.document.map;
    press(KeyUndo);
    EXPECT_EQ(cell(10, 1), Empty);
    EXPECT_EQ(cell(4, 14), Empty);
    press(KeyUndo);
    EXPECT_EQ(cell(4, 14), Block);
    EXPECT_EQ(cell(2, 10), Spike);
    press(KeyUndo);
    EXPECT_EQ(editor.document.map, emptyStageWithFloor());
    press(KeyUndo);  // nothing left to undo
    EXPECT_EQ(editor.document.map, emptyStageWithFloor());
    press(KeyRedo);
    press(KeyRedo);
    press(KeyRedo);
    EXPECT_EQ(editor.document.map, painted);

    // A new change after an undo drops what could have been redone.
    press(KeyUndo);
    drag(MouseLeft, 0, 0, 0, 0);
    press(KeyRedo);
    EXPECT_EQ(cell(10, 1), Empty);
}

TEST_F(EditorTest, ScrollingByKeysWheelAndDragMovesWhereThePointerPaints) {
    open(folder / "stage.txt");
    pass();
    headless::holdEditorKeys(KeyRight);
    for (int step = 0; step < 10; ++step) pass();
    headless::holdEditorKeys(0);
    const int byKeys = editor.scroll;
    EXPECT_GT(byKeys, 0);
    headless::setMouse(100, 100);
    headless::turnWheel(-2);  // towards the user: on to the right
    pass();
    const int byWheel = editor.scroll;
    EXPECT_GT(byWheel, byKeys);
    // Dragged with Space held, the stage follows the pointer to the right,
    // back towards its start.
    headless::holdEditorKeys(KeySpace);
    headless::setMouse(100, 100, MouseLeft);
    pass();
    headless::setMouse(100 + 64, 100, MouseLeft);
    pass();
    headless::setMouse(100 + 64, 100, 0);
    pass();
    headless::holdEditorKeys(0);
    EXPECT_EQ(editor.scroll, byWheel - 64);
    EXPECT_EQ(editor.document.map, emptyStageWithFloor()) << "a pan paints nothing";

    // The cell under the pointer, and what is shown of it, follow the scroll.
    headless::setMouse(16, yOf(13), MouseLeft);
    pass();
    headless::setMouse(16, yOf(13), 0);
    pass();
    const int column = editor.scroll / kTileSize;
    EXPECT_EQ(cell(column, 13), Block);
    EXPECT_TRUE(anyTextContains("列" + std::to_string(column) + " 行13"));

    press(KeyEnd);
    EXPECT_EQ(editor.scroll, kStageColumns * kTileSize - 16 * kTileSize);
    press(KeyHome);
    EXPECT_EQ(editor.scroll, 0);
}

TEST_F(EditorTest, SavedFilesAreStageFilesAndAnUnchangedFileSavesByteForByte) {
    // A file of someone's own: comments, CRLF line ends, a blank line.
    const fs::path path = folder / "mine.txt";
    std::string rows;
    for (int row = 0; row < kStageRows; ++row) {
        rows += std::string(kStageColumns, row == 14 ? '#' : '.') + "\r\n";
        if (row == 6) rows += "\r\n;  halfway down\r\n";
    }
    const std::string original = ";my own stage\r\n" + rows + ";end";
    writeFile(path, original);
    open(path);
    pass();
    press(KeySave);
    ASSERT_EQ(editor.mode, EditorMode::Naming) << "a first save offers a title and author";
    headless::typeText("Trap One");
    press(KeyEnter);
    headless::typeText("Me");
    press(KeyEnter);
    EXPECT_EQ(editor.mode, EditorMode::Editing);
    EXPECT_FALSE(hasUnsavedChanges(editor.history));
    const std::string named = contentsOf(path);
    EXPECT_EQ(named, ";Pyoko stage: Trap One\r\n;author: Me\r\n" + original);

    // Saved again unchanged, and opened and saved anew: the same bytes.
    press(KeySave);
    EXPECT_EQ(contentsOf(path), named);
    open(path);
    pass();
    EXPECT_EQ(editor.document.title, "Trap One");
    press(KeySave);
    EXPECT_EQ(contentsOf(path), named);

    // Painted and saved, the file reads back as the stage being edited.
    headless::pressPaletteKey(7);
    pass();
    drag(MouseLeft, 3, 5, 13, 12);
    headless::pressPaletteKey(5);
    pass();
    drag(MouseLeft, 9, 9, 14, 14);
    press(KeySave);
    StageTextRead read;
    std::string error;
    ASSERT_TRUE(readStageFile(path.string(), read, error)) << error;
    EXPECT_EQ(read.map, editor.document.map);
    EXPECT_EQ(read.map[stageCell(9, 14)], FakeBlock);
    EXPECT_EQ(read.comments.front(), "Pyoko stage: Trap One");
    EXPECT_EQ(read.comments.back(), "end");
    EXPECT_NE(contentsOf(path).find(";  halfway down\r\n"), std::string::npos);
    // No file is left behind beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(EditorTest, ANewFileSavedWithoutNamesIsAStageFileWithItsLegend) {
    const fs::path path = folder / "new.txt";
    open(path);
    pass();
    drag(MouseLeft, 1, 1, 5, 5);
    press(KeySave);
    press(KeyEnter);  // no names, thanks; the save goes ahead
    press(KeyEnter);
    StageMap map{};
    std::string error;
    ASSERT_TRUE(readStageFile(path.string(), map, error)) << error;
    EXPECT_EQ(map, editor.document.map);
    EXPECT_EQ(contentsOf(path).find(";Pyoko stage:"), std::string::npos);
    // Offered once: the next save just saves.
    drag(MouseLeft, 2, 2, 5, 5);
    press(KeySave);
    EXPECT_EQ(editor.mode, EditorMode::Editing);
    ASSERT_TRUE(readStageFile(path.string(), map, error)) << error;
    EXPECT_EQ(map[stageCell(2, 5)], Block);
}

// The legend is written from the tile table: it must still say what the
// shipped example stage says, line for line.
TEST(EditorLegend, ANewFilesLegendIsTheExampleStagesLegend) {
    const auto legendOf = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream stream(text);
        std::string line;
        bool inLegend = false;
        while (std::getline(stream, line) && line.starts_with(';')) {
            inLegend = inLegend || line.starts_with(";15 rows");
            if (inLegend) lines.push_back(line);
        }
        return lines;
    };
    const std::vector<std::string> written =
        legendOf(documentText(newDocument("new.txt", emptyStageWithFloor())));
    EXPECT_EQ(written, legendOf(contentsOf(PYOKO_EXAMPLE_STAGE)));
    ASSERT_EQ(written.size(), 3u);
}

TEST_F(EditorTest, AFileThatCannotBeWrittenIsToldOnScreenAndNothingIsLost) {
    const fs::path path = folder / "not-yet" / "stage.txt";
    open(path);
    ASSERT_EQ(editor.mode, EditorMode::Telling);  // said on opening
    press(KeyEnter);
    drag(MouseLeft, 4, 4, 8, 8);
    const StageMap painted = editor.document.map;
    press(KeySave);
    press(KeyEnter);  // no names
    press(KeyEnter);
    EXPECT_EQ(editor.mode, EditorMode::Telling);
    pass();
    EXPECT_TRUE(anyTextContains("保存できませんでした"));
    EXPECT_TRUE(anyTextContains("stage.txt"));
    EXPECT_EQ(editor.document.map, painted);
    EXPECT_TRUE(hasUnsavedChanges(editor.history));

    // Once the folder is there, the same work saves.
    press(KeyEnter);
    EXPECT_EQ(editor.mode, EditorMode::Editing);
    fs::create_directory(folder / "not-yet");
    press(KeySave);
    StageMap map{};
    std::string error;
    ASSERT_TRUE(readStageFile(path.string(), map, error)) << error;
    EXPECT_EQ(map, painted);
}

TEST_F(EditorTest, ClosingWithUnsavedChangesAsksFirst) {
    const fs::path path = folder / "stage.txt";
    open(path);
    pass();
    drag(MouseLeft, 4, 4, 8, 8);
    press(KeyEscape);
    ASSERT_EQ(editor.mode, EditorMode::Asking);
    EXPECT_FALSE(editor.finished);
    press(KeyEscape);  // back to work
    EXPECT_EQ(editor.mode, EditorMode::Editing);

    // The window's close button asks too; N leaves without writing.
    headless::closeWindow();
    EXPECT_TRUE(pass());
    ASSERT_EQ(editor.mode, EditorMode::Asking);
    headless::pressEditorKeys(KeyN);
    EXPECT_FALSE(pass());
    EXPECT_FALSE(fs::exists(path));

    // Y saves, then leaves.
    open(path);
    pass();
    drag(MouseLeft, 4, 4, 8, 8);
    press(KeyEscape);
    headless::pressEditorKeys(KeyY);
    EXPECT_FALSE(pass());
    StageMap map{};
    std::string error;
    ASSERT_TRUE(readStageFile(path.string(), map, error)) << error;
    EXPECT_EQ(map[stageCell(4, 8)], Block);

    // Nothing changed since: closing just closes.
    open(path);
    pass();
    headless::pressEditorKeys(KeyEscape);
    EXPECT_FALSE(pass());
}

TEST_F(EditorTest, TestPlayRunsTheRealGameAndBackspaceReturnsWhereTheDesignerWas) {
    open(folder / "stage.txt");
    pass();
    headless::pressPaletteKey(3);
    pass();
    drag(MouseLeft, 6, 6, 13, 13);  // a spike on the floor in the chick's way
    press(KeyEnd);
    press(KeyHome);
    headless::holdEditorKeys(KeyRight);
    pass();
    pass();
    headless::holdEditorKeys(0);
    const int scroll = editor.scroll;
    const StageMap designed = editor.document.map;

    press(KeyEnter);
    ASSERT_EQ(editor.mode, EditorMode::Playing);
    headless::setHeldKeys(headless::HeldRight);
    for (int frame = 0; frame < 400 && game.player.deaths == 0; ++frame) ASSERT_TRUE(pass());
    EXPECT_EQ(game.player.deaths, 1);
    EXPECT_EQ(game.player.worldX, 0) << "a death returns to the stage's start";
    EXPECT_GT(game.elapsedSeconds, 0.0f);
    pass();
    EXPECT_TRUE(anyTextContains("死亡回数:1回"));
    EXPECT_TRUE(anyTextContains("秒"));

    headless::setHeldKeys(headless::HeldBackspace);
    pass();
    headless::setHeldKeys(0);
    EXPECT_EQ(editor.mode, EditorMode::Editing);
    EXPECT_EQ(editor.scroll, scroll);
    EXPECT_EQ(editor.document.map, designed);
    EXPECT_TRUE(editor.run.finished);
    EXPECT_EQ(editor.run.deaths, 1);
    pass();
    EXPECT_TRUE(anyTextContains("死亡1回"));
}

TEST_F(EditorTest, PracticeStartsAtTheColumnUnderThePointerAndIsMarked) {
    open(folder / "stage.txt");
    pass();
    headless::pressPaletteKey(3);
    pass();
    press(KeyEnd);
    drag(MouseLeft, 130, 130, 13, 13);
    ASSERT_EQ(cell(130, 13), Spike);
    headless::setMouse(xOf(editor, 126), yOf(10));
    press(KeyP);
    ASSERT_EQ(editor.mode, EditorMode::Playing);
    headless::setHeldKeys(headless::HeldRight);
    pass();
    EXPECT_GE(game.player.worldX, 126 * kTileSize);
    EXPECT_LT(game.player.worldX, 127 * kTileSize);
    EXPECT_TRUE(anyTextContains("練習"));
    for (int frame = 0; frame < 400 && game.player.deaths == 0; ++frame) ASSERT_TRUE(pass());
    EXPECT_EQ(game.player.deaths, 1);
    EXPECT_EQ(game.player.worldX, 126 * kTileSize) << "a practice death comes back to its column";
    headless::setHeldKeys(headless::HeldBackspace);
    pass();
    headless::setHeldKeys(0);
    EXPECT_EQ(editor.mode, EditorMode::Editing);

    // A run from the start afterwards starts at the start again.
    press(KeyEnter);
    pass();
    EXPECT_LT(game.player.worldX, kTileSize);
}

TEST_F(EditorTest, PracticeStartsOnFootingAtOrLeftOfThePointerOrIsRefused) {
    open(folder / "stage.txt");
    pass();
    headless::pressPaletteKey(3);  // spikes on the floor under columns 10 to 13
    pass();
    drag(MouseLeft, 10, 13, 13, 13);
    headless::pressPaletteKey(7);  // a spring, which throws the chick on
    pass();
    drag(MouseLeft, 6, 6, 13, 13);
    headless::pressPaletteKey(2);  // a pit at columns 2 and 3
    pass();
    drag(MouseLeft, 2, 3, 14, 14);

    // The chick reads its column and the next: column 9 has spikes beside.
    const struct {
        int pointer;
        int start;
    } cases[] = {{12, 8}, {6, 4}, {7, 7}, {3, 3}, {2, 1}};
    for (const auto& each : cases) {
        headless::setMouse(xOf(editor, each.pointer), yOf(8));
        press(KeyP);
        ASSERT_EQ(editor.mode, EditorMode::Playing) << each.pointer;
        EXPECT_EQ(editor.run.startColumn, each.start) << each.pointer;
        for (int frame = 0; frame < 240; ++frame) ASSERT_TRUE(pass());
        EXPECT_EQ(game.player.deaths, 0) << each.pointer;
        EXPECT_EQ(game.player.worldX, each.start * kTileSize) << each.pointer;
        headless::setHeldKeys(headless::HeldBackspace);
        pass();
        headless::setHeldKeys(0);
        ASSERT_EQ(editor.mode, EditorMode::Editing);
    }

    // Nothing to stand on from the start to the pointer: refused, and said.
    headless::pressPaletteKey(3);
    pass();
    drag(MouseLeft, 0, 5, 13, 13);
    headless::setMouse(xOf(editor, 3), yOf(8));
    press(KeyP);
    EXPECT_EQ(editor.mode, EditorMode::Editing);
    pass();
    EXPECT_TRUE(anyTextContains("練習できる足場がありません"));
}

TEST_F(EditorTest, TheViewMarksTheHeadsUpRowsTheStartAndTheGoal) {
    open(folder / "stage.txt");
    pass();
    // The chick's picture stands at the start.
    bool chick = false;
    for (const headless::DrawnImage& image : headless::imagesDrawn()) {
        chick = chick || (image.handle == game.player.graphic && image.x == 0);
    }
    EXPECT_TRUE(chick);
    EXPECT_FALSE(goalInView());
    press(KeyEnd);
    EXPECT_TRUE(goalInView());
    bool headsUp = false;
    for (const headless::DrawnRectangle& box : headless::rectanglesDrawn()) {
        headsUp = headsUp || (box.x == 0 && box.y == 32 && box.height == 34 && box.width == 512);
    }
    EXPECT_TRUE(headsUp);
    // Every tile of the palette is drawn with its picture.
    int paletteImages = 0;
    for (const headless::DrawnImage& image : headless::imagesDrawn()) {
        paletteImages += image.x >= 16 * kTileSize ? 1 : 0;
    }
    EXPECT_EQ(paletteImages, 11);  // Empty and the hidden block have none
}

// A kana with its voicing marks taken off: at the panel's size "ボ" and
// "ポ" are one picture.
std::string withoutVoicing(std::string name) {
    const std::pair<const char*, const char*> marked[] = {
        {"ボ", "ホ"}, {"ポ", "ホ"}, {"バ", "ハ"}, {"パ", "ハ"}, {"ブ", "フ"}, {"プ", "フ"},
        {"ベ", "ヘ"}, {"ペ", "ヘ"}, {"ビ", "ヒ"}, {"ピ", "ヒ"}, {"ガ", "カ"}, {"ゲ", "ケ"},
        {"ド", "ト"}, {"ダ", "タ"}, {"ゴ", "コ"}, {"ジ", "シ"}, {"ズ", "ス"}, {"ゾ", "ソ"}};
    for (const auto& [from, to] : marked) {
        for (std::size_t at = name.find(from); at != std::string::npos; at = name.find(from)) {
            name.replace(at, std::string(from).size(), to);
        }
    }
    return name;
}

TEST_F(EditorTest, ThePanelNamesEveryActionAndTilesByNamesThatDoNotLookAlike) {
    for (std::size_t first = 0; first < kPalette.size(); ++first) {
        for (std::size_t second = first + 1; second < kPalette.size(); ++second) {
            EXPECT_NE(withoutVoicing(kPalette[first].name), withoutVoicing(kPalette[second].name))
                << kPalette[first].name << " and " << kPalette[second].name;
        }
    }

    open(folder / "stage.txt");
    pass();
    std::vector<headless::DrawnText> help;
    for (const headless::DrawnText& text : headless::textsDrawn()) {
        if (text.x >= 16 * kTileSize && text.y >= editor_layout::kKeysY) help.push_back(text);
    }
    for (const char* action : {"Enter", "P 列", "C クリア", "D クリア", "L 共有", "T 名前",
                               "Ctrl+S", "Ctrl+Shift+S", "Ctrl+Z/Y", "右ドラッグ", "Shift+ドラッグ",
                               "F ペン", "ホイール", "Space/", "中ドラッグ", "Home", "Esc"}) {
        bool listed = false;
        for (const headless::DrawnText& text : help) {
            listed = listed || text.text.find(action) != std::string::npos;
        }
        EXPECT_TRUE(listed) << action;
    }
    // Every line whole inside the panel and the picture.
    for (const headless::DrawnText& text : help) {
        EXPECT_LE(text.x + ui::textWidth(text.text, text.fontSize), kScreenWidth) << text.text;
        EXPECT_LE(text.y + text.fontSize, kScreenHeight) << text.text;
    }
}

TEST_F(EditorTest, ShareGivesTheEditedStageAsTheLinkItsSavedFileWouldHave) {
    const fs::path path = folder / "shared.txt";
    open(path, 1);
    pass();
    headless::pressPaletteKey(3);  // spikes
    pass();
    drag(MouseLeft, 5, 7, 8, 8);
    press(KeyL);
    ASSERT_EQ(editor.mode, EditorMode::Sharing);
    ASSERT_EQ(headless::linksShared().size(), 1u);
    const std::string text = headless::linksShared().back();
    EXPECT_TRUE(anyTextContains(text.substr(0, 40))) << "the link is shown as well";
    // On the desktop without --share-address: the text alone.
    const StageTextRead shared = readStageLink(text);
    ASSERT_EQ(shared.problem, "");
    EXPECT_EQ(text.find('#'), std::string::npos);
    EXPECT_EQ(shared.map, editor.document.map);
    EXPECT_EQ(shared.map[stageCell(6, 8)], Spike);
    EXPECT_NE(shared.map, builtinStages[0]);
    press(KeyEnter);  // reads the box; plays nothing
    EXPECT_EQ(editor.mode, EditorMode::Editing);

    // Unsaved, the link already has the comments the saved file has: the
    // same text as `pyoko-sim --link` gives for it.
    press(KeySave);
    press(KeyEnter);  // no names
    press(KeyEnter);
    StageTextRead saved;
    std::string error;
    ASSERT_TRUE(readStageFile(path.string(), saved, error)) << error;
    EXPECT_EQ(stageLinkText(saved.map, linkNotes(saved.comments)), text);

    // The panel's button; in a browser, after the page's own address.
    headless::setPageAddress("https://example.org/pyoko/index.html?v=2#edit&from=1");
    headless::setMouse(624, 112, MouseLeft);  // the palette's last place
    pass();
    headless::setMouse(624, 112, 0);
    pass();
    ASSERT_EQ(headless::linksShared().size(), 2u);
    EXPECT_EQ(headless::linksShared().back(),
              "https://example.org/pyoko/index.html?v=2#stage=" + text);
    press(KeyEscape);
    EXPECT_EQ(editor.mode, EditorMode::Editing);
    EXPECT_FALSE(editor.finished) << "Escape leaves the box, not the editor";

    // The desktop's own address for links, as --share-address gives it.
    headless::setPageAddress("");
    editor.shareAddress = "https://example.net/play/#old";
    press(KeyL);
    EXPECT_EQ(headless::linksShared().back(), "https://example.net/play/#stage=" + text);
}

// A stage of `floorColumns` floor blocks from the left, the rest empty.
std::string stageWithFloor(int floorColumns) {
    std::string text;
    for (int row = 0; row < kStageRows; ++row) {
        for (int column = 0; column < kStageColumns; ++column) {
            text += row == kStageRows - 1 && column < floorColumns ? '#' : '.';
        }
        text += "\n";
    }
    return text;
}

TEST_F(EditorTest, ALinkCarriesTheTilesTitleAndAuthorWhichShowWhereItIsPlayed) {
    open(folder / "made.txt");
    pass();
    headless::pressPaletteKey(3);
    pass();
    drag(MouseLeft, 5, 7, 13, 13);
    editor.document.title = "Three spikes";
    editor.document.author = "Hana";
    // A proof line names files beside the stage that a receiver lacks.
    editor.document.proof =
        "cleared in 300 play frames; replay: pyoko-sim --stage-file "
        "1=made.txt made.clear.txt";
    press(KeyL);
    const std::string link = headless::linksShared().back();
    const StageTextRead shared = readStageLink(link);
    ASSERT_EQ(shared.problem, "");
    EXPECT_EQ(shared.comments,
              (std::vector<std::string>{"Pyoko stage: Three spikes", "author: Hana"}));
    EXPECT_EQ(shared.map, editor.document.map);
    EXPECT_LT(link.size(), 120u) << link;
    press(KeyEnter);

    // Received: `pyoko --edit FILE --from-link TEXT` makes a new file of it.
    Document received;
    std::string error;
    ASSERT_TRUE(documentOfLink((folder / "got.txt").string(), "https://example.org/#stage=" + link,
                               received, error))
        << error;
    EXPECT_EQ(received.map, editor.document.map);
    EXPECT_EQ(received.title, "Three spikes");
    EXPECT_EQ(received.author, "Hana");
    EXPECT_FALSE(received.written);
    writeFile(folder / "there.txt", stageWithFloor(3));
    EXPECT_FALSE(documentOfLink((folder / "there.txt").string(), link, received, error));
    EXPECT_NE(error.find("exists"), std::string::npos) << error;
    EXPECT_FALSE(
        documentOfLink((folder / "bad.txt").string(), link.substr(0, 30), received, error));
    EXPECT_EQ(error, "--from-link: cut short: the text ends before the stage does");

    // Played from the link, its title and author stand along the bottom at
    // first;
    // a built-in stage's picture has no such line.
    const auto creditShown = [this] {
        headless::clearRecords();
        game.state = Play;
        game.stageCursor = 0;
        game.playFrames = 0;
        playFrame(game, readFrameCommand());
        for (const headless::DrawnText& text : headless::textsDrawn()) {
            if (text.y >= kScreenHeight - 16) return text.text;
        }
        return std::string();
    };
    ASSERT_TRUE(useStages({}, {"1=" + link}, error)) << error;
    EXPECT_EQ(creditShown(), "Three spikes / Hana");
    // Only at the start of a run: it would hide the floor along the bottom.
    headless::clearRecords();
    game.playFrames = kStageCreditFrames;
    playFrame(game, readFrameCommand());
    for (const headless::DrawnText& text : headless::textsDrawn()) {
        EXPECT_LT(text.y, kScreenHeight - 16) << text.text;
    }
    useBuiltinStages();
    EXPECT_EQ(creditShown(), "");
}

TEST_F(EditorTest, TheClearCheckFindsAClearToWatchAndSavesAProofThatPyokoSimReplays) {
    headless::setSolverProgram(PYOKO_SOLVE_PATH);
    const fs::path path = folder / "stage.txt";
    open(path);
    pass();
    headless::pressPaletteKey(3);
    pass();
    drag(MouseLeft, 8, 8, 13, 13);  // a spike on the floor to jump
    editor.checkOptions = {"--beam", "100", "--max-frames", "1500"};
    press(KeyC);
    ASSERT_EQ(editor.check.state, CheckState::Running);
    EXPECT_TRUE(waitForClearCheck()) << "no progress shown";
    ASSERT_EQ(editor.check.state, CheckState::Cleared) << clearCheckText(editor);
    const int frames = editor.check.frames;
    const std::string bound = editor.check.proven ? "これより速いクリアはありません"
                                                  : std::to_string(editor.check.lowerBound) +
                                                        "フレームより速いクリアはありえません";
    EXPECT_GT(editor.check.lowerBound, 0);
    EXPECT_LE(editor.check.lowerBound, frames);
    EXPECT_TRUE(anyTextContains("いちばん速いクリア: " + std::to_string(frames) + "フレーム (" +
                                editor.check.seconds + "秒)"));
    EXPECT_TRUE(anyTextContains(bound));

    // Watched at once: test play on the script's keys, to the clear.
    press(KeyD);
    ASSERT_EQ(editor.mode, EditorMode::Playing);
    for (int step = 0; step < 2 * frames + 1000 && editor.mode == EditorMode::Playing; ++step) {
        ASSERT_TRUE(pass());
    }
    ASSERT_EQ(editor.mode, EditorMode::Editing);
    EXPECT_TRUE(editor.run.demo);
    EXPECT_TRUE(editor.run.cleared);
    EXPECT_EQ(editor.run.deaths, editor.check.deaths);
    // On the clock the solver's replay ran on, to the millisecond.
    ASSERT_TRUE(pass());
    EXPECT_TRUE(anyTextContains("デモ: クリア！" + editor.check.seconds + "秒"));

    // Saved, the file carries the proof and its script beside it, which
    // replays to the clear as the proof line says.
    press(KeySave);
    press(KeyEnter);  // no names
    press(KeyEnter);
    const std::string saved = contentsOf(path);
    const std::string proof = ";clear check: cleared in " + std::to_string(frames) + " play frames";
    ASSERT_NE(saved.find(proof), std::string::npos) << saved;
    const std::size_t replayAt = saved.find("replay: pyoko-sim ");
    ASSERT_NE(replayAt, std::string::npos) << saved;
    const std::string replay =
        saved.substr(replayAt + 18, saved.find('\n', replayAt) - replayAt - 18);
    EXPECT_EQ(replay, "--stage-file 1=stage.txt stage.clear.txt");
    const std::string command =
        "cd '" + folder.string() + "' && " PYOKO_SIM_PATH " " + replay + " >sim.out 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << contentsOf(folder / "sim.out");
    EXPECT_EQ(
        contentsOf(folder / "sim.out")
            .rfind("1,1," + editor.check.seconds + "," + std::to_string(editor.check.deaths), 0),
        0u)
        << contentsOf(folder / "sim.out");

    // An edit clears the mark, nothing is left to watch; the mark is of the
    // stage as checked, so undoing the edit brings it back.
    drag(MouseLeft, 12, 12, 10, 10);
    EXPECT_TRUE(anyTextContains("クリア確認のあとで変えました"));
    press(KeyD);
    EXPECT_EQ(editor.mode, EditorMode::Editing);
    press(KeyUndo);
    EXPECT_TRUE(anyTextContains("いちばん速いクリア"));

    // Opened again, the proof holds while the stage is as the file had it;
    // once edited, the next save claims none and leaves no script behind.
    open(path);
    pass();
    // Reopened, D watches the clear saved beside the file, to the clear.
    press(KeyD);
    ASSERT_EQ(editor.mode, EditorMode::Playing) << "nothing to watch after reopening";
    for (int step = 0; step < 2 * frames + 1000 && editor.mode == EditorMode::Playing; ++step) {
        ASSERT_TRUE(pass());
    }
    ASSERT_EQ(editor.mode, EditorMode::Editing);
    EXPECT_TRUE(editor.run.demo);
    EXPECT_TRUE(editor.run.cleared);
    press(KeySave);
    press(KeyEnter);  // no names again
    press(KeyEnter);
    ASSERT_EQ(editor.mode, EditorMode::Editing);
    EXPECT_NE(contentsOf(path).find(proof), std::string::npos);
    EXPECT_TRUE(fs::exists(folder / "stage.clear.txt"));
    headless::pressPaletteKey(3);
    pass();
    drag(MouseLeft, 12, 12, 10, 10);
    ASSERT_EQ(cell(12, 10), Spike);
    press(KeySave);
    EXPECT_EQ(contentsOf(path).find(";clear check:"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "stage.clear.txt"));
}

TEST_F(EditorTest, TheClearCheckStopsWhenAskedAndAnswersAnImpossibleStageHonestly) {
    headless::setSolverProgram(PYOKO_SOLVE_PATH);
    const fs::path path = folder / "pit.txt";
    writeFile(path, stageWithFloor(10));
    open(path);
    pass();
    // A long search, stopped by Escape and by C again, the editor staying.
    editor.checkOptions = {"--beam", "0", "--max-frames", "100000"};
    for (const int stop : {KeyEscape, KeyC}) {
        press(KeyC);
        ASSERT_EQ(editor.check.state, CheckState::Running);
        press(stop);
        EXPECT_EQ(editor.check.state, CheckState::None);
        EXPECT_EQ(editor.mode, EditorMode::Editing);
        EXPECT_FALSE(editor.finished);
    }

    // A column of spikes from top to bottom at column 12: no way past it.
    std::string walled = stageWithFloor(kStageColumns);
    for (int row = 0; row < kStageRows; ++row) walled[row * (kStageColumns + 1) + 12] = '^';
    writeFile(path, walled);
    open(path);
    pass();
    editor.checkOptions = {"--max-frames", "300"};
    press(KeyC);
    waitForClearCheck();
    ASSERT_EQ(editor.check.state, CheckState::NotCleared) << clearCheckText(editor);
    // The chick stood in column 11, right against the spikes.
    const int column = editor.check.column;
    EXPECT_EQ(column, 11);
    for (const char* phrase : {"クリアできないステージです", "どう動いてもゴールに届きません",
                               "ひよこが届いたのは列11まで"}) {
        EXPECT_TRUE(anyTextContains(phrase)) << phrase << " whole on one line";
    }
    // The column is marked where the view shows it.
    headless::holdEditorKeys(KeyRight);
    while (column * kTileSize - editor.scroll >= 15 * kTileSize) pass();
    headless::holdEditorKeys(0);
    pass();
    bool marked = false;
    for (const headless::DrawnRectangle& box : headless::rectanglesDrawn()) {
        marked = marked || (box.x == column * kTileSize - editor.scroll && box.width == kTileSize &&
                            box.height == 15 * kTileSize);
    }
    EXPECT_TRUE(marked);

    // A search that stopped at its bounds says what it does and does not know.
    writeFile(folder / "long.txt", stageWithFloor(kStageColumns));
    const struct {
        std::vector<std::string> options;
        std::string answer;
        std::string meaning;
    } bounded[] = {
        {{"--max-frames", "300"},
         "300フレーム以内のクリアはありません",
         "もっと長くかければクリアできるかもしれません"},
        {{"--max-frames", "300", "--beam", "5"},
         "300フレーム以内のクリアは見つかりませんでした",
         "調べきれていないので、クリアできるかもしれません"},
    };
    for (const auto& each : bounded) {
        open(folder / "long.txt");
        pass();
        editor.checkOptions = each.options;
        press(KeyC);
        waitForClearCheck();
        ASSERT_EQ(editor.check.state, CheckState::NotCleared) << clearCheckText(editor);
        EXPECT_TRUE(anyTextContains(each.answer)) << clearCheckText(editor);
        EXPECT_TRUE(anyTextContains(each.meaning)) << clearCheckText(editor);
        EXPECT_FALSE(anyTextContains("クリアできないステージです"));
    }
    open(path);
    pass();

    // No clear, no proof.
    press(KeySave);
    press(KeyEnter);  // no names
    press(KeyEnter);
    EXPECT_EQ(contentsOf(path).find(";clear check:"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "pit.clear.txt"));
}

}  // namespace
