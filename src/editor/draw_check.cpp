// The clear check on the editor's picture: its progress or answer over the
// stage's top, and the furthest column a failed check reached.
#include <string>
#include <vector>

#include "editor/clear_check.h"
#include "editor/draw.h"
#include "editor/layout.h"
#include "editor/ui.h"

namespace {

using namespace editor_layout;

constexpr int kAnswerLineHeight = 18;

// The phrases gathered into lines of at most `width`, a phrase never broken
// across two, so that each reads whole.
std::vector<std::string> linesOf(const std::vector<std::string>& phrases, int width) {
    std::vector<std::string> lines;
    for (const std::string& phrase : phrases) {
        if (!lines.empty() && ui::textWidth(lines.back() + " " + phrase) <= width) {
            lines.back() += " " + phrase;
        } else {
            lines.push_back(phrase);
        }
    }
    return lines;
}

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
    const std::vector<std::string> lines = linesOf(clearCheckPhrases(editor), kViewWidth - 8);
    if (lines.empty()) return;
    platform::fillRectangle(
        0, 0, kViewWidth, 4 + kAnswerLineHeight * static_cast<int>(lines.size()), ui::kBlack, 200);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        platform::drawText(4, 3 + kAnswerLineHeight * static_cast<int>(line), lines[line].c_str(),
                           answerColour(check, holds));
    }
}
