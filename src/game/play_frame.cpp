#include <algorithm>
#include <cstddef>
#include <span>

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

void startRun(Game& game, int clockMs) {
    Player& player = game.player;
    player.screenX = static_cast<float>(std::min(player.startX, kScrollAnchorX));
    player.y = kStageStartY;
    player.worldX = player.startX;
    player.jumpCount = 2;
    player.deaths = 0;
    startStage(game.stageCursor);
    game.lastTick = clockMs;
    game.elapsedSeconds = 0.0f;
    platform::playSoundFile("jump01.mp3");
}

// The reading is kept whole, so the clock stays exact whatever the uptime, and
// the one reading serves as the next frame's start so no millisecond falls
// between two frames. The sum stays in single precision, as the recorded
// times have always been.
void advanceStageClock(Game& game, int now) {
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

void drawClearMessage(platform::Colour white) {
    platform::setFontSize(50);
    platform::drawText(50, 150, "ＣＬＥＡＲ!おめでとう！", white);
    platform::setFontSize(16);
}

}  // namespace

void tickPlay(Game& game, const FrameCommand& command) {
    if (game.playFrames == 0) startRun(game, command.clockMs);
    const StepOutcome step = playStep(game.player, command);
    game.struck = step.struck;
    game.pause.deathsMs += step.pauseMs;
    game.playFrames += 1;
    // The frame's last reading of the clock comes after its deaths' pauses.
    advanceStageClock(game, command.clockMs + step.pauseMs);
    if (game.player.cleared == 1) game.pause.clear = true;
}

// The readout shows the cell the rules sampled.
void drawPlay(const Game& game) {
    const Player& player = game.player;
    drawPositionReadout(player);
    renderStage(player.worldX, std::span<const int>(game.struck.index.data(),
                                                    static_cast<std::size_t>(game.struck.count)));
    drawGhost(game);
    platform::drawImage(static_cast<int>(player.screenX), static_cast<int>(player.y),
                        player.graphic);
    const platform::Colour white = platform::colour(255, 255, 255);
    drawHeadsUp(game, white);
    drawRaceResult(game, white);
    // Like a title card: long enough to read, gone before the floor it covers
    // matters.
    if (game.playFrames <= kStageCreditFrames) drawStageCredit(game.stageCursor);
    if (player.cleared == 1) drawClearMessage(white);
}

void playFrame(Game& game, const FrameCommand& command) {
    tickPlay(game, command);
    drawPlay(game);
}

// The clear message is presented before its pause so that it stays up for
// the whole five seconds; the back buffer keeps it, so the next pass
// presents the same picture.
void holdPauses(Game& game) {
    if (game.pause.deathsMs > 0) platform::waitMs(game.pause.deathsMs);
    if (game.pause.clear) {
        platform::present();
        platform::playSoundFile("clear.mp3");
        platform::waitMs(kClearPauseMs);
        platform::playSoundFile("op.mp3");
        game.state = Title;
    }
    game.pause = Pause{};
}
