/*
 * Draws one frame of the editor, calling the parts from back to front, and draws the passing note
 * itself, which disappears once kNoteMs have gone by since noteAt.
 */
#include "editor/dialogs.h"
#include "editor/draw.h"
#include "editor/layout.h"
#include "editor/share.h"
#include "editor/ui.h"
#include "platform/clock_arithmetic.h"

namespace {

constexpr int kNoteMs = 3000;

void drawNote(const Editor& editor) {
    if (editor.note.empty() || platform::millisecondsSince(editor.noteAt) >= kNoteMs) return;
    // The 24 is 12 pixels of margin on each side, matching the text's offset below.
    const int width = ui::textWidth(editor.note) + 24;
    const ui::Box box{(editor_layout::kViewWidth - width) / 2, platform::kScreenHeight - 64, width,
                      28};
    platform::fillRectangle(box.x, box.y, box.width, box.height, ui::kBlack, 200);
    ui::outline(box, ui::kWhite);
    platform::drawText(box.x + 12, box.y + 6, editor.note.c_str(), ui::kWhite);
}

}  // namespace

void drawEditor(const Editor& editor, int playerGraphic, const platform::Mouse& mouse) {
    // The parts count on this size, and drawPanel returns to it after its smaller key list.
    platform::setFontSize(16);
    drawStageView(editor, playerGraphic, mouse);
    drawPanel(editor, mouse);
    drawClearCheck(editor);
    drawNote(editor);
    drawDialog(editor);
    if (editor.mode == EditorMode::Sharing) drawSharing(editor);
}
