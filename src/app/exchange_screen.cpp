/*
 * Draws one frame of the stage list: title, address and headings, then a window of rows, then the
 * client's message and a waiting line. Everything is read from an ExchangeClient taken by const
 * reference, so the choice and the step are changed elsewhere. Font size 40 is set for the title
 * and 16 before the rest, so a drawing call moved across the second setFontSize changes size.
 */
#include "app/exchange_screen.h"

#include <algorithm>

#include "app/exchange_client.h"
#include "editor/ui.h"
#include "platform/text_line.h"

namespace {

constexpr int kRowsShown = 14;
constexpr int kFirstRowY = 110;
constexpr int kRowHeight = 22;
constexpr int kNameX = 40;
constexpr int kAuthorX = 300;
constexpr int kPlaysX = 460;
constexpr int kClearsX = 550;

const char* waitingWords(ClientStep step) {
    switch (step) {
        case ClientStep::Listing:
            return "一覧を読み込み中…";
        case ClientStep::Fetching:
            return "ステージを読み込み中…";
        case ClientStep::Submitting:
            return "記録を検証中…";
        // No waiting line in any other step; drawExchangeScreen tests for null before it draws.
        default:
            return nullptr;
    }
}

void drawRows(const ExchangeClient& client) {
    // Signed, as count - kRowsShown is negative for a short list; max() then keeps clamp's upper
    // bound from falling below 0, which clamp requires.
    const int count = static_cast<int>(client.stages.size());
    // The chosen row stays in sight, the list scrolling past it.
    const int first =
        std::clamp(client.chosen - kRowsShown / 2, 0, std::max(0, count - kRowsShown));
    // With 30 stages and row 20 chosen, first is 13 and rows 13 to 26 show; with row 29 chosen, 22
    // is clamped to 16, so the window stays full. An empty list draws no row.
    for (int row = first; row < std::min(count, first + kRowsShown); ++row) {
        const ListedStage& stage = client.stages[static_cast<std::size_t>(row)];
        const int y = kFirstRowY + (row - first) * kRowHeight;
        const bool chosen = row == client.chosen;
        const platform::Colour colour = chosen ? ui::kYellow : ui::kWhite;
        if (chosen) platform::drawText(kNameX - 24, y, "☆", ui::kYellow);
        // The width runs to the next column less a gap of 12: 300 - 40 - 12 = 248 for the name.
        ui::drawFitted(kNameX, y, stage.name, kAuthorX - kNameX - 12, colour);
        ui::drawFitted(kAuthorX, y, stage.author, kPlaysX - kAuthorX - 12, colour);
        platform::drawText(kPlaysX, y, (platform::TextLine() << stage.plays).c_str(), colour);
        platform::drawText(kClearsX, y, (platform::TextLine() << stage.clears).c_str(), colour);
    }
}

}  // namespace

void drawExchangeScreen(const ExchangeClient& client) {
    platform::setFontSize(40);
    platform::drawText(30, 20, "ステージ交換所", ui::kWhite);
    platform::setFontSize(16);
    ui::drawFitted(30, 66, client.address, platform::kScreenWidth - 60, ui::kGrey);
    platform::drawText(kNameX, 88, "名前", ui::kGrey);
    platform::drawText(kAuthorX, 88, "作者", ui::kGrey);
    platform::drawText(kPlaysX, 88, "プレイ", ui::kGrey);
    platform::drawText(kClearsX, 88, "クリア", ui::kGrey);
    drawRows(client);
    // Tied to Choosing, since an empty list while Listing only means that it has not arrived.
    if (client.stages.empty() && client.step == ClientStep::Choosing)
        platform::drawText(kNameX, kFirstRowY, "ステージはまだありません", ui::kGrey);
    const char* waiting = waitingWords(client.step);
    ui::drawFitted(30, 396, client.message, platform::kScreenWidth - 60, ui::kWhite);
    if (waiting != nullptr) platform::drawText(30, 420, waiting, ui::kGrey);
    platform::drawText(30, 450, "↑↓: 選ぶ　Enter: 遊ぶ　Esc: 戻る", ui::kGrey);
}
