// The clear check on the editor's picture: its progress or answer in a line
// over the stage's top, and the furthest column a failed check reached.
#include "editor/clear_check.h"
#include "editor/draw.h"
#include "editor/layout.h"
#include "editor/ui.h"

namespace {

using namespace editor_layout;

platform::Colour answerColour(const ClearCheck& check, bool holds) {
    if (check.state == CheckState::Running || !holds) return ui::kWhite;
    return check.state == CheckState::Cleared ? ui::kGreen : ui::kRed;
}

}  // namespace

void drawClearCheck(const Editor& editor) {
    const ClearCheck& check = editor.check;
    const bool holds = check.map == editor.document.map;
    if (check.state == CheckState::NotCleared && holds) {
        const int x = check.column * kTileSize - editor.scroll;
        if (x > -kTileSize && x < kViewWidth) {
            platform::fillRectangle(x, 0, kTileSize, kViewHeight, ui::kRed, 70);
            ui::outline({x, 0, kTileSize, kViewHeight}, ui::kRed, 2);
        }
    }
    const std::string text = clearCheckText(editor);
    if (text.empty()) return;
    platform::fillRectangle(0, 0, kViewWidth, 22, ui::kBlack, 200);
    ui::drawFitted(4, 3, text, kViewWidth - 8, answerColour(check, holds));
}
