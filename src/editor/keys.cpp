/*
 * Turns one pass of keyboard input into changes to the editor. Scrolling and the palette come
 * first, then undo and redo, then one command from a single else-if chain: when several command
 * keys arrive in the same pass, the earliest branch wins and the others are dropped. Stepwise
 * scrolling follows the held keys, while the other choices follow `pressed` or the palette key.
 */
#include "editor/keys.h"

#include "editor/actions.h"
#include "editor/clear_check.h"
#include "editor/palette.h"
#include "editor/share.h"
#include "editor/test_play.h"
#include "editor/view.h"

namespace {

constexpr int kKeyScrollStep = 16;

void scrollByKeys(Editor& editor, const platform::EditorInput& input) {
    if (input.held & platform::EditScrollLeft) editor.scroll -= kKeyScrollStep;
    if (input.held & platform::EditScrollRight) editor.scroll += kKeyScrollStep;
    if (input.pressed & platform::EditToStart) editor.scroll = 0;
    if (input.pressed & platform::EditToEnd) editor.scroll = editor_layout::kLastScroll;
    // The steps and jumps above may overshoot the ends; this brings the result back into range.
    editor.scroll = clampScroll(editor.scroll);
}

void choosePalette(Editor& editor, const platform::EditorInput& input) {
    // Palette keys count from 1 and `chosen` from 0; a value outside the palette, such as 0,
    // leaves the choice alone.
    if (input.paletteKey >= 1 && input.paletteKey <= kPaletteSize) {
        editor.chosen = input.paletteKey - 1;
    }
    if (input.pressed & platform::EditNextTile) editor.chosen = (editor.chosen + 1) % kPaletteSize;
    if (input.pressed & platform::EditPreviousTile) {
        // Adding the size less one steps back without a negative remainder: from 0 it lands on
        // kPaletteSize - 1.
        editor.chosen = (editor.chosen + kPaletteSize - 1) % kPaletteSize;
    }
    if (input.pressed & platform::EditTool) {
        editor.tool = editor.tool == Tool::Pen ? Tool::Rectangle : Tool::Pen;
    }
}

}  // namespace

void handleEditingKeys(Editor& editor, Game& game, const platform::Mouse& mouse,
                       const platform::EditorInput& input) {
    const int pressed = input.pressed;
    scrollByKeys(editor, input);
    choosePalette(editor, input);
    // Undo and redo wait for the button to be let go: a stroke is one step.
    if (editor.stroke.drag == Drag::None) {
        if (pressed & platform::EditUndo) undo(editor.document, editor.history);
        if (pressed & platform::EditRedo) redo(editor.document, editor.history);
    }
    const bool checking = editor.check.state == CheckState::Running;
    // While a clear check runs, the close key only stops the check; closing the editor takes
    // another press.
    if (checking && (pressed & (platform::EditClose | platform::EditCheck))) {
        cancelClearCheck(editor);
        showNote(editor, "確認をやめました");
    } else if (pressed & platform::EditCheck) {
        finishStroke(editor);
        startClearCheck(editor);
    } else if (pressed & platform::EditDemo) {
        startClearDemo(editor, game);
    } else if (pressed & platform::EditClose) {
        requestClose(editor);
    } else if (pressed & platform::EditSaveAs) {
        finishStroke(editor);
        openSaveAs(editor);
    } else if (pressed & platform::EditSave) {
        finishStroke(editor);
        requestSave(editor);
    } else if (pressed & platform::EditShare) {
        shareStage(editor);
    } else if (pressed & platform::EditName) {
        openNaming(editor, false);
    } else if (pressed & platform::EditPlay) {
        startTestPlay(editor, game, false, 0);
    } else if (pressed & platform::EditPractice) {
        // Practice starts at the column under the pointer, or at the view's leftmost column when
        // the pointer is elsewhere.
        const int column =
            isOverView(mouse) ? columnAt(editor.scroll, mouse.x) : columnAt(editor.scroll, 0);
        startTestPlay(editor, game, true, column);
    }
}
