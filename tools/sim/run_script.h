// Drives the real frame loop through a parsed script of held keys.
#pragma once

#include "game/game.h"
#include "platform/headless/headless.h"
#include "script/script.h"

namespace sim {

// Runs every pass of `steps` on `game`, calling afterPass(pass) with the
// 1-based pass number after each pass that did not leave the loop. Returns
// false when a pass left the loop (Escape), true when the script ran out.
template <typename AfterPass>
bool runScript(const script::ScriptSteps& steps, Game& game, AfterPass afterPass) {
    long pass = 0;
    for (const script::ScriptStep& step : steps) {
        headless::setHeldKeys(step.keys);
        for (long repeat = 0; repeat < step.passes; ++repeat) {
            headless::clearRecords();
            if (!runLoopPass(game)) return false;
            afterPass(++pass);
        }
    }
    return true;
}

}  // namespace sim
