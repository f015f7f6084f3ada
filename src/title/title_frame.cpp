#include "title/title_frame.h"

#include "main/clock.h"
#include "platform/platform.h"
#include "title/best_times.h"

int lastSelectTime = 0;
int lastBlinkTime = 0;
int lastMusicTime = 0;

void resetTitleScreen() { lastSelectTime = lastBlinkTime = lastMusicTime = 0; }

namespace {

constexpr int kMusicLengthMs = 31500;
constexpr int kSelectRepeatMs = 300;
constexpr int kPromptShownMs = 1000;
constexpr int kBlinkCycleMs = 1800;
constexpr int kStageChoices = 3;

void keepMusicPlaying() {
    const int now = platform::clockMs();
    if (clockDifference(now, lastMusicTime) > kMusicLengthMs ||
        platform::keyState(platform::KeyBackspace)) {
        lastMusicTime = now;
        platform::playSoundFile("op.mp3");
    }
}

// Both arrows share one timer, so holding both steps once, to the right.
void moveStageCursor(int& stageCursor) {
    if (platform::keyState(platform::KeyRight) &&
        millisecondsSince(lastSelectTime) > kSelectRepeatMs) {
        lastSelectTime = platform::clockMs();
        stageCursor = (stageCursor + 1) % kStageChoices;
    }
    if (platform::keyState(platform::KeyLeft) &&
        millisecondsSince(lastSelectTime) > kSelectRepeatMs) {
        lastSelectTime = platform::clockMs();
        stageCursor = (stageCursor + kStageChoices - 1) % kStageChoices;
    }
}

void drawBlinkingPrompt(platform::Colour white) {
    const int sinceBlink = millisecondsSince(lastBlinkTime);
    if (sinceBlink < kPromptShownMs) {
        platform::setFontSize(40);
        platform::drawText(100, 400, "Startでゲームスタート", white, 0);
        platform::setFontSize(16);
    } else if (sinceBlink > kBlinkCycleMs) {
        lastBlinkTime = platform::clockMs();
    }
}

void drawBestTimes(platform::Colour white) {
    for (int stage = 1; stage <= 3; ++stage) {
        const int x = 200 * stage;
        platform::drawFormattedText(x - 150, 120, white, "ステージ%d", stage);
        platform::drawFormattedText(x, 120, white, "死亡");
        for (int rank = 1; rank <= kRanks; ++rank) {
            const int y = 120 + 20 * rank;
            platform::drawFormattedText(x - 150, y, white, "%d位:%6.3f秒", rank,
                                        static_cast<double>(bestTimes[stage - 1][rank - 1]));
            platform::drawFormattedText(x, y, white, "%d回", bestDeaths[stage - 1][rank - 1]);
        }
    }
}

void drawHelp(platform::Colour white) {
    platform::drawText(200, 220, "※トラップ注意※", white, 0);
    platform::drawText(200, 260, "↓操作方法↓", white, 0);
    platform::drawText(200, 280, "ジャンプ　　：□", white, 0);
    platform::drawText(200, 300, "移動　　　　：→、←", white, 0);
    platform::drawText(200, 320, "ステージ選択：→、←", white, 0);
}

}  // namespace

void TitleFrame(int& stageCursor, int cleared, float& elapsedSeconds, int deaths) {
    if (cleared == 1) recordClear(stageCursor, elapsedSeconds, deaths);
    keepMusicPlaying();
    moveStageCursor(stageCursor);

    const platform::Colour white = platform::colour(255, 255, 255);
    drawBlinkingPrompt(white);
    platform::setFontSize(50);
    platform::drawText(30, 50, "ぴょこぴょこワナ道中", white, 0);
    platform::setFontSize(16);
    drawBestTimes(white);
    platform::drawText(stageCursor * 200 + 130, 120, "←☆", white, 0);
    platform::setFontSize(16);
    drawHelp(white);
}
