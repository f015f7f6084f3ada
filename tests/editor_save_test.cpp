// The editor's saves as a stage author meets them when things go wrong: a
// disk that takes no more, a file changed by another program, a file that
// must go elsewhere. Driven through the headless backend, real files in a
// folder of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/open_file.h"
#include "editor/recovery.h"
#include "editor/view.h"
#include "game_fixture.h"
#include "platform/editor_keys.h"
#include "stage/stage_file.h"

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

std::string floorRows() {
    std::string rows;
    for (int row = 0; row < kStageRows; ++row) {
        rows += std::string(kStageColumns, row == kStageRows - 1 ? '#' : '.') + "\n";
    }
    return rows;
}

// A stage file with a title (so that a save asks for none) and the proof
// of a clear, whose script is beside it.
const std::string kProvenStage =
    ";Pyoko stage: Floor\n;clear check: cleared in 900 play frames (15.000 s, 0 deaths, proven "
    "minimum); replay: pyoko-sim --stage-file 1=stage.txt stage.clear.txt\n" +
    floorRows();
const std::string kOldScript = "# the old proof\n900 R\n";

// A limit on the size of any file this process writes, as `ulimit -f` sets
// it, for as long as it lives: a disk that takes no more than `bytes`.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &before_);
        rlimit limited = before_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
};

class EditorSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGlobals();
        std::string pattern = (fs::temp_directory_path() / "pyoko-saving-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ASSERT_EQ(startGame(game), 0);
        beginEditing();
    }

    void TearDown() override {
        endGame();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void open(const fs::path& path) {
        Document document;
        std::string error;
        ASSERT_TRUE(openDocument(path.string(), 0, document, error)) << error;
        editor = makeEditor(std::move(document));
    }

    bool pass() {
        headless::clearRecords();
        return runEditorPass(editor, game);
    }

    void press(int keys) {
        headless::pressEditorKeys(keys);
        pass();
    }

    // A block painted at a cell of the first screen.
    void paint(int column, int row) {
        const int x = column * kTileSize + 16;
        const int y = row * kTileSize + 16;
        headless::setMouse(x, y, MouseLeft);
        pass();
        headless::setMouse(x, y, 0);
        pass();
    }

    // Replaces the path typed so far in the save as box with `path`.
    void typePath(const fs::path& path) {
        for (std::size_t letter = editor.typedPath.size(); letter > 0; --letter) {
            press(KeyBackspace);
        }
        headless::typeText(path.string());
        pass();
    }

    int filesInFolder() const {
        return static_cast<int>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    fs::path folder;
    Game game{};
    Editor editor;
};

// The stage and its proof are one record: whichever the save was to do with
// the proof, a stage that cannot be written leaves the old pair.
TEST_F(EditorSaveTest, AFailedSaveLeavesTheStageAndItsProofAsTheyWere) {
    struct Case {
        const char* what;
        bool checkHolds;  // a new proof to write, else the old one to drop
    };
    for (const Case& test :
         {Case{"an edit drops the proof", false}, Case{"a new clear replaces the proof", true}}) {
        SCOPED_TRACE(test.what);
        const fs::path path = folder / "stage.txt";
        writeFile(path, kProvenStage);
        writeFile(folder / "stage.clear.txt", kOldScript);
        open(path);
        pass();
        paint(5, 10);
        if (test.checkHolds) {
            editor.check.state = CheckState::Cleared;
            editor.check.output.ended = true;
            editor.check.map = editor.document.map;
            editor.check.frames = 950;
            editor.check.seconds = "15.833";
            editor.check.proven = true;
            editor.check.script = "950 R\n";
        }
        {
            // Room for a proof script, none for a stage.
            const FileSizeLimit fullDisk(600);
            press(KeySave);
        }
        EXPECT_EQ(editor.mode, EditorMode::Telling);
        pass();
        EXPECT_TRUE(anyTextContains("保存できませんでした"));
        EXPECT_EQ(contentsOf(path), kProvenStage);
        EXPECT_EQ(contentsOf(folder / "stage.clear.txt"), kOldScript);
        EXPECT_EQ(filesInFolder(), 2) << "a temporary file left behind";
        EXPECT_TRUE(hasUnsavedChanges(editor.history));

        // With room again, the same save goes through, the pair together.
        press(KeyEnter);
        press(KeySave);
        ASSERT_EQ(editor.mode, EditorMode::Editing);
        const std::string saved = contentsOf(path);
        if (test.checkHolds) {
            EXPECT_NE(saved.find(";clear check: cleared in 950 play frames"), std::string::npos)
                << saved;
            EXPECT_NE(contentsOf(folder / "stage.clear.txt").find("950 R\n"), std::string::npos);
        } else {
            EXPECT_EQ(saved.find(";clear check:"), std::string::npos) << saved;
            EXPECT_FALSE(fs::exists(folder / "stage.clear.txt"));
        }
        fs::remove_all(folder);
        fs::create_directory(folder);
    }
}

TEST_F(EditorSaveTest, ASaveOverAFileChangedOnDiskAsksFirst) {
    const fs::path path = folder / "stage.txt";
    const std::string opened = ";Pyoko stage: Floor\n" + floorRows();
    writeFile(path, opened);
    open(path);
    pass();
    paint(5, 10);
    const std::string theirs = ";Pyoko stage: Someone else's\n" + floorRows();
    writeFile(path, theirs);

    press(KeySave);
    ASSERT_EQ(editor.mode, EditorMode::Overwriting);
    pass();
    EXPECT_TRUE(anyTextContains("ほかで変更されました"));
    EXPECT_EQ(contentsOf(path), theirs);
    press(KeyEscape);  // back to work, their file kept
    EXPECT_EQ(editor.mode, EditorMode::Editing);
    EXPECT_EQ(contentsOf(path), theirs);
    EXPECT_TRUE(hasUnsavedChanges(editor.history));

    press(KeySave);
    ASSERT_EQ(editor.mode, EditorMode::Overwriting);
    press(KeyY);
    EXPECT_EQ(editor.mode, EditorMode::Editing);
    StageMap map{};
    std::string error;
    ASSERT_TRUE(readStageFile(path.string(), map, error)) << error;
    EXPECT_EQ(map, editor.document.map);

    // Saved by this editor since, the file is its own again: no question.
    paint(6, 10);
    press(KeySave);
    EXPECT_EQ(editor.mode, EditorMode::Editing);
    EXPECT_FALSE(hasUnsavedChanges(editor.history));

    // A new file that another program made meanwhile is asked about too,
    // also when the save comes from closing.
    const fs::path fresh = folder / "fresh.txt";
    open(fresh);
    pass();
    editor.namesOffered = true;
    paint(5, 10);
    writeFile(fresh, "theirs\n");
    press(KeyEscape);
    ASSERT_EQ(editor.mode, EditorMode::Asking);
    press(KeyY);
    ASSERT_EQ(editor.mode, EditorMode::Overwriting);
    EXPECT_EQ(contentsOf(fresh), "theirs\n");
    headless::pressEditorKeys(KeyY);
    EXPECT_FALSE(pass()) << "closes once saved";
    EXPECT_NE(contentsOf(fresh), "theirs\n");
}

TEST_F(EditorSaveTest, SaveAsWritesWhereverTypedAndTheEditorGoesOnThere) {
    const fs::path path = folder / "stage.txt";
    const std::string opened = ";Pyoko stage: Floor\n" + floorRows();
    writeFile(path, opened);
    open(path);
    pass();
    paint(5, 10);

    press(KeySaveAs);
    ASSERT_EQ(editor.mode, EditorMode::SavingAs);
    EXPECT_EQ(editor.typedPath, path.string());
    pass();
    EXPECT_TRUE(anyTextContains("別名で保存"));
    const fs::path copy = folder / "copy.txt";
    typePath(copy);
    press(KeyEnter);
    ASSERT_EQ(editor.mode, EditorMode::Editing);
    EXPECT_EQ(editor.document.path, copy.string());
    EXPECT_EQ(contentsOf(path), opened) << "the file opened is left as it was";
    StageMap map{};
    std::string error;
    ASSERT_TRUE(readStageFile(copy.string(), map, error)) << error;
    EXPECT_EQ(map[stageCell(5, 10)], Block);
    EXPECT_FALSE(hasUnsavedChanges(editor.history));

    // Over a file that is there: asked first; called off, the editor stays
    // on the file it had.
    paint(6, 10);
    press(KeySaveAs);
    typePath(path);
    press(KeyEnter);
    ASSERT_EQ(editor.mode, EditorMode::Overwriting);
    pass();
    EXPECT_TRUE(anyTextContains("もうあります"));
    press(KeyEscape);
    EXPECT_EQ(editor.mode, EditorMode::Editing);
    EXPECT_EQ(editor.document.path, copy.string());
    EXPECT_EQ(contentsOf(path), opened);
    press(KeySave);
    ASSERT_TRUE(readStageFile(copy.string(), map, error)) << error;
    EXPECT_EQ(map[stageCell(6, 10)], Block);
}

TEST_F(EditorSaveTest, AFileInAMissingFolderIsToldAtOnceAndSaveAsIsOffered) {
    const fs::path path = folder / "not-yet" / "stage.txt";
    open(path);
    ASSERT_EQ(editor.mode, EditorMode::Telling) << "told on opening, before any work";
    pass();
    EXPECT_TRUE(anyTextContains("ここには保存できません"));
    EXPECT_TRUE(anyTextContains("フォルダーがありません"));
    press(KeyEnter);
    ASSERT_EQ(editor.mode, EditorMode::Editing);
    editor.namesOffered = true;
    paint(4, 8);

    // The save fails as told, and offers Save as, which puts the work
    // where it can go.
    press(KeySave);
    ASSERT_EQ(editor.mode, EditorMode::Telling);
    pass();
    EXPECT_TRUE(anyTextContains("別名で保存"));
    press(KeySaveAs);
    ASSERT_EQ(editor.mode, EditorMode::SavingAs);
    const fs::path elsewhere = folder / "stage.txt";
    typePath(elsewhere);
    press(KeyEnter);
    ASSERT_EQ(editor.mode, EditorMode::Editing);
    StageMap map{};
    std::string error;
    ASSERT_TRUE(readStageFile(elsewhere.string(), map, error)) << error;
    EXPECT_EQ(map[stageCell(4, 8)], Block);
    EXPECT_FALSE(hasUnsavedChanges(editor.history));
}

TEST_F(EditorSaveTest, EscapeInTheTitleBoxOfAFirstSaveCallsTheSaveOff) {
    const fs::path path = folder / "new.txt";
    open(path);
    pass();
    paint(1, 5);
    press(KeySave);
    ASSERT_EQ(editor.mode, EditorMode::Naming);
    press(KeyEscape);
    EXPECT_EQ(editor.mode, EditorMode::Editing);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(hasUnsavedChanges(editor.history));

    // Offered again; Enter past both names saves without them.
    press(KeySave);
    ASSERT_EQ(editor.mode, EditorMode::Naming);
    press(KeyEnter);
    press(KeyEnter);
    EXPECT_EQ(editor.mode, EditorMode::Editing);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(contentsOf(path).find(";Pyoko stage:"), std::string::npos);
}

// Ended from outside with unsaved work (what runEditor does after its loop
// when a signal or the session ending stopped it), the work is kept, and the
// next opening of the file offers it back.
TEST_F(EditorSaveTest, WorkOfAnEditorEndedFromOutsideIsKeptAndOfferedAtTheNextOpening) {
    const fs::path state = folder / "state";
    ASSERT_EQ(::setenv("XDG_STATE_HOME", state.c_str(), 1), 0);
    const fs::path path = folder / "stage.txt";
    const std::string opened = ";Pyoko stage: Floor\n" + floorRows();
    writeFile(path, opened);
    const std::string kept = recoveryPath(path.string());
    EXPECT_EQ(fs::path(kept).parent_path(), state / "pyoko");

    for (const bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "restored" : "thrown away");
        open(path);
        pass();
        paint(5, 10);
        const StageMap painted = editor.document.map;
        testing::internal::CaptureStderr();
        keepUnsavedWork(editor);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(kept), std::string::npos) << said;
        ASSERT_TRUE(fs::exists(kept));
        EXPECT_EQ(contentsOf(path), opened);

        open(path);
        ASSERT_EQ(editor.mode, EditorMode::Restoring);
        pass();
        EXPECT_TRUE(anyTextContains("復元しますか"));
        press(restore ? KeyY : KeyN);
        EXPECT_EQ(editor.mode, EditorMode::Editing);
        if (restore) {
            EXPECT_EQ(editor.document.map, painted);
            EXPECT_TRUE(hasUnsavedChanges(editor.history)) << "restored, not yet saved";
            press(KeyUndo);  // one step, as it was before it was kept
            EXPECT_NE(editor.document.map, painted);
            press(KeyRedo);
            EXPECT_TRUE(fs::exists(kept)) << "kept until the work is saved";
            press(KeySave);
            StageMap map{};
            std::string error;
            ASSERT_TRUE(readStageFile(path.string(), map, error)) << error;
            EXPECT_EQ(map, painted);
        } else {
            EXPECT_NE(editor.document.map, painted);
            EXPECT_FALSE(hasUnsavedChanges(editor.history));
        }
        EXPECT_FALSE(fs::exists(kept));
        writeFile(path, opened);
    }

    // Nothing unsaved, or closed by the designer's own answer: nothing kept.
    open(path);
    pass();
    keepUnsavedWork(editor);
    paint(5, 10);
    editor.finished = true;
    keepUnsavedWork(editor);
    EXPECT_FALSE(fs::exists(kept));
    ::unsetenv("XDG_STATE_HOME");
}

// A recovery file's name is made of safe letters only and stays in the
// recovery folder, whatever the path; files of two folders stay apart.
TEST(RecoveryPathTest, StaysInItsFolderUnderASafeNameOfItsOwn) {
    ASSERT_EQ(::setenv("XDG_STATE_HOME", "/state", 1), 0);
    const std::string paths[] = {
        "/a/stage.txt",
        "/b/stage.txt",
        "../../etc/passwd",
        "/a/line\nbreak\x1b[31m.txt",
        "/a/..",
        "/a/.hidden",
        "/a/" + std::string(300, 'x'),
    };
    std::vector<std::string> names;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const fs::path kept = recoveryPath(path);
        EXPECT_EQ(kept.parent_path(), "/state/pyoko");
        const std::string name = kept.filename().string();
        EXPECT_LE(name.size(), 120u);
        EXPECT_NE(name.front(), '.');
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789._-"),
                  std::string::npos);
        names.push_back(name);
    }
    EXPECT_NE(names[0], names[1]);
    // A relative XDG_STATE_HOME is no place: the home's default is used.
    const char* home = std::getenv("HOME");
    const std::string homeBefore = home == nullptr ? "" : home;
    ASSERT_EQ(::setenv("XDG_STATE_HOME", "relative", 1), 0);
    ASSERT_EQ(::setenv("HOME", "/home/someone", 1), 0);
    EXPECT_EQ(fs::path(recoveryPath("/a/stage.txt")).parent_path(),
              "/home/someone/.local/state/pyoko");
    ::unsetenv("XDG_STATE_HOME");
    if (home != nullptr) ::setenv("HOME", homeBefore.c_str(), 1);
}

}  // namespace
