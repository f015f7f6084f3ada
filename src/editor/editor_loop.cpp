/*
 * Runs the editor from its start until it closes. runEditor calls runEditorPass until that returns
 * false. A pass follows the clear check, then either hands the frame to test play or presents the
 * previous picture, reads the input, gives it to the handler of the current mode and draws the
 * next picture. editor.finished tells a close by the designer from an end from outside, which
 * decides whether kept work is forgotten.
 */
#include "editor/clear_check.h"
#include "editor/dialogs.h"
#include "editor/draw.h"
#include "editor/editor.h"
#include "editor/keys.h"
#include "editor/open_file.h"
#include "editor/pointer.h"
#include "editor/recovery.h"
#include "editor/save.h"
#include "editor/share.h"
#include "editor/test_play.h"
#include "text/shown_name.h"

Editor makeEditor(Document document, std::string shareAddress) {
    Editor editor;
    editor.document = std::move(document);
    editor.shareAddress = std::move(shareAddress);
    // Read from editor.document, since the parameter has been moved from by now.
    editor.openedMap = editor.document.map;
    // Said before any work is done, which a save there would lose.
    if (const int unwritable = whyNotWritable(editor.document.path); unwritable != 0) {
        editor.mode = EditorMode::Telling;
        editor.message[0] = "ここには保存できません: " + failureReason(unwritable);
        editor.message[1] = text::shownName(editor.document.path);
        editor.message[2] = "保存は別名で保存 (Ctrl+Shift+S) からどうぞ。";
        editor.offerSaveAs = true;
    }
    // Comes second, so an offer to restore takes precedence over the message above, whose text
    // stays in the editor.
    if (readRecovery(editor.document.path, editor.recovered)) editor.mode = EditorMode::Restoring;
    return editor;
}

bool runEditorPass(Editor& editor, Game& game) {
    // Runs before the mode is looked at, so the check is followed during test play as well.
    followClearCheck(editor);
    if (editor.mode == EditorMode::Playing) return runPlayPass(editor, game);
    if (platform::present() != 0) return false;
    if (platform::processMessages() != 0) return false;
    if (platform::clearDrawTarget() != 0) return false;
    const platform::Mouse mouse = platform::mouse();
    const platform::EditorInput input = platform::editorInput();
    // Keeps the buttons that are down now and were not before: 3 now and 1 before gives 2. A
    // button held while the mode changes is therefore no new click for the next box.
    const int clicked = mouse.buttons & ~editor.buttonsBefore;
    editor.buttonsBefore = mouse.buttons;
    switch (editor.mode) {
        case EditorMode::Editing:
            // The break below keeps a click on the button from also reaching the pointer and key
            // handlers in this pass.
            if (shareButtonClicked(mouse, clicked)) {
                shareStage(editor);
                break;
            }
            handlePointer(editor, mouse, input, clicked);
            handleEditingKeys(editor, game, mouse, input);
            break;
        case EditorMode::Naming:
            handleNaming(editor, mouse, input, clicked);
            break;
        case EditorMode::Asking:
            handleAsking(editor, mouse, input, clicked);
            break;
        case EditorMode::Telling:
            handleTelling(editor, mouse, input, clicked);
            break;
        case EditorMode::Overwriting:
            handleOverwriting(editor, mouse, input, clicked);
            break;
        case EditorMode::SavingAs:
            handleSavingAs(editor, mouse, input, clicked);
            break;
        case EditorMode::Restoring:
            handleRestoring(editor, mouse, input, clicked);
            break;
        case EditorMode::Sharing:
            handleSharing(editor, mouse, input, clicked);
            break;
        case EditorMode::Playing:
            break;
    }
    if (editor.finished) return false;
    // Also on the pass that starts play, whose first frame comes next.
    drawEditor(editor, game.player.graphic, mouse);
    return true;
}

int runEditor(Document document, std::string shareAddress) {
    Game game{};
    if (startGame(game) != 0) return -1;
    platform::beginEditing();
    Editor editor = makeEditor(std::move(document), std::move(shareAddress));
    while (runEditorPass(editor, game)) {
    }
    // Ended from outside: the work is kept. Closed by the designer, who
    // answered for it: nothing is.
    keepUnsavedWork(editor);
    // Must follow keepUnsavedWork, so that nothing kept by that call outlives a close by the
    // designer.
    if (editor.finished) forgetRecovery(editor.document.path);
    // A check may still be running here, and is stopped before the platform shuts down.
    cancelClearCheck(editor);
    endGame();
    return 0;
}
