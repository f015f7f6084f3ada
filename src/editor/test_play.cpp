#include "editor/test_play.h"

#include "editor/actions.h"
#include "editor/draw.h"
#include "editor/ui.h"
#include "editor/view.h"
#include "platform/session.h"
#include "platform/text_line.h"
#include "stage/layouts.h"
#include "stage/tile_code.h"
#include "title/time_text.h"

namespace {

// Marked on the play picture, so that a practice run is never taken for
// the real one.
void drawPracticeMark(const TestRun& run) {
    platform::TextLine mark;
    mark << "練習中: 列" << run.startColumn << "から";
    platform::fillRectangle(400, 4, 236, 24, ui::kBlack, 160);
    platform::drawText(408, 8, mark.c_str(), ui::kYellow);
}

// The keys of a watched clear are not the player's.
void drawDemoMark() {
    platform::fillRectangle(400, 4, 236, 24, ui::kBlack, 160);
    platform::drawText(408, 8, "デモ: 見つけたクリア", ui::kGreen);
}

void endTestPlay(Editor& editor, Game& game) {
    TestRun& run = editor.run;
    run.finished = true;
    run.cleared = game.player.cleared == 1;
    run.seconds = game.elapsedSeconds;
    run.deaths = game.player.deaths;
    if (run.demo) {
        // The keys are the player's again, read once a pass as before.
        platform::fixActionsPerPass(platform::PassActions::Live);
        platform::setNextPassActions(0);
    }
    game.player.cleared = 0;
    game.player.startX = 0;
    game.state = Title;
    editor.mode = EditorMode::Editing;
    // A button still held from play is no new click.
    editor.buttonsBefore = platform::mouse().buttons;
    platform::TextLine note;
    if (run.cleared) {
        note << (run.practice ? "練習クリア！"
                 : run.demo   ? "デモ: クリア！"
                              : "クリア！")
             << StageTime{run.seconds} << "秒 死亡" << run.deaths << "回";
    } else {
        note << "試遊をやめました (死亡" << run.deaths << "回)";
    }
    showNote(editor, note.c_str());
}

// The row a run starts in and a death puts the chick back in.
constexpr int kStartRow = 2;

bool isDeadly(int code) { return code == Spike || code == CeilingSpike; }

bool isFootingTile(int code) {
    return code == Block || code == ConveyorLeft || code == ConveyorRight || code == WarpBlock;
}

// The chick is a tile wide and reads its own column and the next: let go at
// the start row, it falls until one of the two below it holds it. Spikes on
// the way or under it, a spring that throws it on, a wall it starts inside
// or the bottom of the stage are no place to practise from.
bool landsSafelyFrom(const StageMap& map, int column) {
    const auto cellOf = [&map](int stageColumn, int row) {
        return stageColumn < kStageColumns ? map[stageCell(stageColumn, row)] : Empty;
    };
    for (int row = kStartRow; row + 1 < kStageRows; ++row) {
        const int here[2] = {cellOf(column, row), cellOf(column + 1, row)};
        const int below[2] = {cellOf(column, row + 1), cellOf(column + 1, row + 1)};
        for (const int code : here) {
            if (isDeadly(code) || code == Block) return false;
        }
        for (const int code : below) {
            if (code == Spike || code == Spring) return false;
        }
        if (isFootingTile(below[0]) || isFootingTile(below[1])) return true;
    }
    return false;
}

}  // namespace

int practiceColumnFrom(const StageMap& map, int pointerColumn) {
    for (int column = pointerColumn; column >= 0; --column) {
        if (landsSafelyFrom(map, column)) return column;
    }
    return -1;
}

void startTestPlay(Editor& editor, Game& game, bool practice, int startColumn) {
    finishStroke(editor);
    if (practice) {
        startColumn = practiceColumnFrom(editor.document.map, startColumn);
        if (startColumn < 0) {
            showNote(editor, "練習できる足場がありません");
            return;
        }
    }
    runStages[0] = editor.document.map;
    game.stageCursor = 0;
    game.playFrames = 0;
    game.player.cleared = 0;
    game.player.startX = practice ? startColumn * kTileSize : 0;
    game.state = Play;
    editor.run = TestRun{};
    editor.run.practice = practice;
    editor.run.startColumn = startColumn;
    editor.mode = EditorMode::Playing;
}

bool runPlayPass(Editor& editor, Game& game) {
    if (platform::present() != 0) return false;
    if (platform::processMessages() != 0) return false;
    if (platform::clearDrawTarget() != 0) return false;
    // Escape leaves play as Backspace does; the window's close button leaves
    // the editor, asking first.
    const FrameCommand command = readFrameCommand();
    const bool escape = (command.held & platform::Quit) != 0;
    const int pressed = platform::editorInput().pressed;
    const bool closing = (pressed & platform::EditClose) != 0;
    // A demo's keys are the script's, so Backspace is read as the editor's.
    if (editor.run.demo && (pressed & platform::EditErase)) {
        endTestPlay(editor, game);
        drawEditor(editor, game.player.graphic, platform::mouse());
        return true;
    }
    if (escape || closing) {
        endTestPlay(editor, game);
        if (!escape) requestClose(editor);
        if (editor.finished) return false;
        drawEditor(editor, game.player.graphic, platform::mouse());
        return true;
    }
    playFrame(game, command);
    holdPauses(game);
    if (editor.run.practice) drawPracticeMark(editor.run);
    if (editor.run.demo) drawDemoMark();
    if (editor.run.demo) platform::setNextPassActions(script::nextPassKeys(editor.run.playback));
    // As the game's loop has it, after the frame.
    if (command.held & platform::Back) game.state = Title;
    // Left with Backspace, or the clear sequence has run.
    if (game.state == Title) endTestPlay(editor, game);
    return true;
}
