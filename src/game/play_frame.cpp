#include <algorithm>

#include "game/game.h"
#include "game/ghost.h"
#include "game/play_step.h"
#include "platform/clock_arithmetic.h"
#include "platform/platform.h"
#include "platform/text_line.h"
#include "stage/render.h"
#include "stage/stage_credit.h"
#include "stage/stage_map.h"
#include "title/time_text.h"

namespace {

void startRun(Game& game) {
    Player& player = game.player;
    player.screenX = static_cast<float>(std::min(player.startX, kScrollAnchorX));
    player.y = kStageStartY;
    player.worldX = player.startX;
    player.jumpCount = 2;
    player.deaths = 0;
    startStage(game.stageCursor);
    game.lastTick = platform::clockMs();
    game.elapsedSeconds = 0.0f;
    platform::playSoundFile("jump01.mp3");
}

// The reading is kept whole, so the clock stays exact whatever the uptime, and
// the one reading serves as the next frame's start so no millisecond falls
// between two frames. The sum stays in single precision, as the recorded
// times have always been.
void advanceStageClock(Game& game) {
    const int now = platform::clockMs();
    const float step = static_cast<float>(platform::clockDifference(now, game.lastTick)) / 1000.0f;
    game.elapsedSeconds += step;
    game.lastTick = now;
}

void drawHeadsUp(const Game& game, platform::Colour white) {
    platform::TextLine clock;
    clock << StageTime{game.elapsedSeconds} << "秒";
    platform::drawText(150, 50, clock.c_str(), white);
    platform::TextLine deaths;
    deaths << "死亡回数:" << game.player.deaths << "回";
    platform::drawText(5, 50, deaths.c_str(), white);
}

// The message is presented before the pause so that it stays up for the
// whole five seconds; the back buffer keeps it, so the next pass presents
// the same picture.
void runClearSequence(platform::Colour white) {
    platform::setFontSize(50);
    platform::drawText(50, 150, "ＣＬＥＡＲ!おめでとう！", white);
    platform::setFontSize(16);
    platform::present();
    platform::playSoundFile("clear.mp3");
    platform::waitMs(kClearPauseMs);
    platform::playSoundFile("op.mp3");
    gameState = Title;
}

}  // namespace

void playFrame(Game& game) {
    Player& player = game.player;
    if (game.playFrames == 0) startRun(game);
    playStep(player, StageDrawing::Draw);
    drawGhost(game);
    platform::drawImage(static_cast<int>(player.screenX), static_cast<int>(player.y),
                        player.graphic);
    game.playFrames += 1;
    advanceStageClock(game);

    const platform::Colour white = platform::colour(255, 255, 255);
    drawHeadsUp(game, white);
    drawRaceResult(game, white);
    // Like a title card: long enough to read, gone before the floor it covers
    // matters.
    if (game.playFrames <= kStageCreditFrames) drawStageCredit(game.stageCursor);
    if (player.cleared == 1) runClearSequence(white);
}
