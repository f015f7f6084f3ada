/*
 * Advances the title page by comparing one clock reading per frame with the stored time of each
 * last event, then paints it from the result. tickTitle files a clear before it moves the cursor,
 * because the clear belongs to the stage the cursor still points at. Timers restart from the
 * current reading, not from the moment they ran out, so a late frame delays a cycle and causes no
 * catch-up steps.
 */
#include "title/title_frame.h"

#include "platform/clock_arithmetic.h"
#include "platform/platform.h"
#include "platform/text_line.h"
#include "title/best_times.h"
#include "title/time_text.h"

namespace {

constexpr int kMusicLengthMs = 31500;
constexpr int kSelectRepeatMs = 300;
constexpr int kPromptShownMs = 1000;
constexpr int kBlinkCycleMs = 1800;
constexpr int kStageChoices = 3;

// Starts the tune again once more than 31500 ms have passed since its last start, and on each
// frame with Back held; both restart the timer.
void keepMusicPlaying(TitleScreen& title, const FrameCommand& command) {
    if (platform::clockDifference(command.clockMs, title.lastMusicTime) > kMusicLengthMs ||
        (command.held & platform::Back)) {
        title.lastMusicTime = command.clockMs;
        platform::playSoundFile("op.mp3");
    }
}

// Both arrows share one timer, so holding both steps once, to the right.
void moveStageCursor(TitleScreen& title, int& stageCursor, const FrameCommand& command) {
    const int now = command.clockMs;
    if ((command.held & platform::ChooseRight) &&
        platform::clockDifference(now, title.lastSelectTime) > kSelectRepeatMs) {
        title.lastSelectTime = now;
        stageCursor = (stageCursor + 1) % kStageChoices;
    }
    if ((command.held & platform::ChooseLeft) &&
        platform::clockDifference(now, title.lastSelectTime) > kSelectRepeatMs) {
        title.lastSelectTime = now;
        // Adding kStageChoices first keeps the remainder from going negative: from 0, (0 + 3 - 1)
        // % 3 wraps to 2.
        stageCursor = (stageCursor + kStageChoices - 1) % kStageChoices;
    }
}

// Shown for a second, then hidden until the cycle starts again; the frame
// that starts it shows nothing yet.
void blinkPrompt(TitleScreen& title, int now) {
    // With the last blink at 0, readings 0 to 999 show the prompt, 1000 to 1800 hide it, and the
    // first frame past 1800 restarts the cycle.
    const int sinceBlink = platform::clockDifference(now, title.lastBlinkTime);
    title.promptShown = sinceBlink < kPromptShownMs;
    if (!title.promptShown && sinceBlink > kBlinkCycleMs) title.lastBlinkTime = now;
}

void drawBestTimes(const BestTimes& best, platform::Colour white) {
    using platform::TextLine;
    for (int stage = 1; stage <= 3; ++stage) {
        const int x = 200 * stage;
        platform::drawText(x - 150, 120, (TextLine() << "ステージ" << stage).c_str(), white);
        platform::drawText(x, 120, "死亡", white);
        for (int rank = 1; rank <= kRanks; ++rank) {
            const int y = 120 + 20 * rank;
            const StageTime time{best.times[stage - 1][rank - 1]};
            platform::drawText(x - 150, y, (TextLine() << rank << "位:" << time << "秒").c_str(),
                               white);
            const int deaths = best.deaths[stage - 1][rank - 1];
            platform::drawText(x, y, (TextLine() << deaths << "回").c_str(), white);
        }
    }
}

void drawHelp(platform::Colour white) {
    platform::drawText(200, 220, "※トラップ注意※", white);
    platform::drawText(200, 260, "↓操作方法↓", white);
    platform::drawText(200, 280, "ジャンプ　　：□", white);
    platform::drawText(200, 300, "移動　　　　：→、←", white);
    platform::drawText(200, 320, "ステージ選択：→、←", white);
}

}  // namespace

void tickTitle(TitleScreen& title, BestTimes& best, int& stageCursor, int cleared,
               float elapsedSeconds, int deaths, const FrameCommand& command) {
    if (cleared == 1) recordClear(best, stageCursor, elapsedSeconds, deaths);
    keepMusicPlaying(title, command);
    moveStageCursor(title, stageCursor, command);
    blinkPrompt(title, command.clockMs);
}

void drawTitle(const TitleScreen& title, const BestTimes& best, int stageCursor) {
    const platform::Colour white = platform::colour(255, 255, 255);
    if (title.promptShown) {
        platform::setFontSize(40);
        platform::drawText(100, 400, "Startでゲームスタート", white);
        platform::setFontSize(16);
    }
    platform::setFontSize(50);
    platform::drawText(30, 50, "ぴょこぴょこワナ道中", white);
    // drawBestTimes sets no size of its own and takes this one.
    platform::setFontSize(16);
    drawBestTimes(best, white);
    // Cursor 0 puts the mark at x 130, between stage 1's heading at 50 and its deaths at 200; the
    // step of 200 must match drawBestTimes.
    platform::drawText(stageCursor * 200 + 130, 120, "←☆", white);
    platform::setFontSize(16);
    drawHelp(white);
}
