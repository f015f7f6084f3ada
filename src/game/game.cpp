/*
 * Each pass presents what the previous one drew, reads the command once, then runs the title page
 * or a play frame. startGame() must succeed first; the caller then repeats runLoopPass() until it
 * returns false and finishes with endGame(). Key changes of state take effect on the next pass.
 */
#include "game/game.h"

#include "platform/platform.h"
#include "stage/stage_map.h"
#include "title/title_frame.h"

Game freshGame() {
    Game game{};
    game.player = constructPlayer();
    game.playFrames = 0;
    game.stageCursor = 0;
    game.elapsedSeconds = 0.0f;
    game.lastTick = 0;
    game.pause = Pause{};
    game.struck = StruckCells{};
    game.title = TitleScreen{};
    game.state = Title;
    game.best = BestTimes{};
    return game;
}

int startGame(Game& game) {
    if (platform::initialise() == -1) return -1;
    game = freshGame();
    return 0;
}

FrameCommand readFrameCommand() { return {platform::actionsHeld(), platform::clockMs()}; }

bool runLoopPass(Game& game) {
    if (platform::present() != 0) return false;
    if (platform::processMessages() != 0) return false;
    if (platform::clearDrawTarget() != 0) return false;
    const FrameCommand command = readFrameCommand();
    if (command.held & platform::Quit) return false;

    if (game.state == Title) {
        tickTitle(game.title, game.best, game.stageCursor, game.player.cleared, game.elapsedSeconds,
                  game.player.deaths, command);
        drawTitle(game.title, game.best, game.stageCursor);
        // Reset only after tickTitle() has read it, so a clear is handed over on one title pass;
        // playFrames at 0 makes the next play frame start a new run.
        game.player.cleared = 0;
        game.playFrames = 0;
    } else {
        playFrame(game, command);
        holdPauses(game);
    }

    // Back wins when both are held.
    if (command.held & platform::Start) game.state = Play;
    if (command.held & platform::Back) game.state = Title;
    return true;
}

void endGame() { platform::shutdown(); }

void resetGameToProgramStart() { resetStageMap(); }
