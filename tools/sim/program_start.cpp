/*
 * Resets the headless platform first, then the game's own state.
 */
#include "sim/program_start.h"

#include "game/game.h"

namespace sim {

void resetToProgramStart(std::int64_t clockStart) {
    headless::reset(clockStart);
    resetGameToProgramStart();
}

}  // namespace sim
