#include "stage/stage_credit.h"

#include <algorithm>

#include "platform/platform.h"
#include "text/shown_name.h"

std::array<StageCredit, kStageCount> runStageCredits{};

namespace {

constexpr int kCreditFontSize = 12;
constexpr int kCreditHeight = 16;

// The value of `comment` when it starts with `label`, or nothing.
bool labelled(std::string_view comment, std::string_view label, std::string& value) {
    if (!comment.starts_with(label)) return false;
    comment.remove_prefix(label.size());
    const std::size_t first = comment.find_first_not_of(' ');
    const std::size_t last = comment.find_last_not_of(' ');
    value =
        first == std::string_view::npos ? "" : std::string(comment.substr(first, last - first + 1));
    return true;
}

// The longest start of `text` that fits in `width` pixels at the credit's
// size, cut at a whole character (the face is fixed-pitch: a half-width
// letter takes half the size across, any other a whole one).
std::string fitted(const std::string& text, int width) {
    int used = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        const int across = lead < 0x80 ? kCreditFontSize / 2 : kCreditFontSize;
        if (used + across > width) break;
        used += across;
        at += length;
    }
    return text.substr(0, std::min(at, text.size()));
}

}  // namespace

StageCredit creditOf(const std::vector<std::string>& comments) {
    StageCredit credit;
    bool title = false;
    bool author = false;
    for (const std::string& comment : comments) {
        if (!title) title = labelled(comment, kTitleComment, credit.title);
        if (!author) author = labelled(comment, kAuthorComment, credit.author);
    }
    return credit;
}

std::string creditLine(const StageCredit& credit) {
    if (credit.title.empty() || credit.author.empty()) return credit.title + credit.author;
    return credit.title + " / " + credit.author;
}

void drawStageCredit(int stageIndex) {
    if (stageIndex < 0 || stageIndex >= kStageCount) return;
    // A link can carry anything: what cannot be drawn is shown escaped.
    const std::string line =
        fitted(text::shownName(creditLine(runStageCredits[static_cast<std::size_t>(stageIndex)])),
               platform::kScreenWidth - 8);
    if (line.empty()) return;
    const int top = platform::kScreenHeight - kCreditHeight;
    platform::fillRectangle(0, top, platform::kScreenWidth, kCreditHeight,
                            platform::colour(0, 0, 0), 150);
    platform::setFontSize(kCreditFontSize);
    platform::drawText(4, top + 2, line.c_str(), platform::colour(255, 255, 255));
    platform::setFontSize(16);
}
