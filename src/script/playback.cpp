/*
 * Hands out a script pass by pass, moving to the next step only when another pass is asked for.
 */
#include "script/playback.h"

#include <utility>

namespace script {

void startPlayback(Playback& playback, ScriptSteps steps) {
    playback.steps = std::move(steps);
    // Must follow the move: the position belongs to the steps now stored here.
    playback.step = playback.steps.begin();
    playback.passesIntoStep = 0;
}

int nextPassKeys(Playback& playback) {
    while (playback.step != playback.steps.end() &&
           playback.passesIntoStep == playback.step->passes) {
        ++playback.step;
        playback.passesIntoStep = 0;
    }
    if (playback.step == playback.steps.end()) return 0;
    ++playback.passesIntoStep;
    return playback.step->keys;
}

}  // namespace script
