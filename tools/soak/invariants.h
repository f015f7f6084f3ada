// What the game guarantees after every loop pass, whatever keys are held.
// pyoko-soak and the frame-loop fuzzer check it on every pass, so a rule that
// breaks one of these promises shows up on the pass that broke it rather than
// thousands of passes later.
#pragma once

#include <cstdint>
#include <string>

#include "game/game.h"
#include "stage/stage_map.h"

namespace soak {

// Back to a fresh process's worth of game state on the headless platform,
// with drawing unrecorded (long runs only need the sounds).
void resetGame(std::int64_t clockStart);

// What the checker remembers from one pass to the next.
struct Watch {
    GameState state;  // the game's state after the last pass: the frame the next pass runs
    int loadedStage;  // stage copied into currentMap, -1 before the first play frame
    int stageCursor;
    int playFrames;
    int deaths;
    float elapsedSeconds;
    int clockMs;
    Player player;
    StageMap map;
};

// To be taken right after startGame.
Watch startWatch(const Game& game);

// Checks the pass that just ran; empty when all holds, else what broke.
// Also moves the watch on to this pass.
std::string checkPass(Watch& watch, const Game& game);

}  // namespace soak
