// The clear check on the editor's picture: its progress or answer over the
// stage's top, and the furthest column a failed check reached.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "editor/clear_check.h"
#include "editor/draw.h"
#include "editor/layout.h"
#include "editor/ui.h"

namespace {

using namespace editor_layout;

constexpr int kAnswerLineHeight = 18;

// The text broken between words into lines of at most `width`, so that no
// part of an answer is cut off.
std::vector<std::string> wrapped(std::string_view text, int width) {
    std::vector<std::string> lines;
    std::string line;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string word(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty()) {
            line = word;
        } else if (ui::textWidth(line) + ui::textWidth(" " + word) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line += " " + word;
        }
    }
    if (!line.empty()) lines.push_back(line);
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
    const std::string text = clearCheckText(editor);
    if (text.empty()) return;
    const std::vector<std::string> lines = wrapped(text, kViewWidth - 8);
    platform::fillRectangle(
        0, 0, kViewWidth, 4 + kAnswerLineHeight * static_cast<int>(lines.size()), ui::kBlack, 200);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        platform::drawText(4, 3 + kAnswerLineHeight * static_cast<int>(line), lines[line].c_str(),
                           answerColour(check, holds));
    }
}
