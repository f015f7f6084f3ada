#include "sim/program_start.h"

#include "main/game.h"
#include "player/contact.h"
#include "stage/stage_map.h"
#include "title/best_times.h"
#include "title/title_frame.h"

namespace sim {

void resetToProgramStart(std::int64_t clockStart) {
    headless::reset(clockStart);
    gameState = Title;
    currentMap = {};
    hitScreen = hitRow = hitColumn = 0;
    lastSelectTime = lastBlinkTime = lastMusicTime = 0;
    resetBestTimes();
}

}  // namespace sim
