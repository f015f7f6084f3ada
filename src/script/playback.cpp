#include "script/playback.h"

namespace sim {

int nextPassKeys(Playback& playback) {
    while (playback.step < playback.steps.size() &&
           playback.passesIntoStep == playback.steps[playback.step].passes) {
        ++playback.step;
        playback.passesIntoStep = 0;
    }
    if (playback.step == playback.steps.size()) return 0;
    ++playback.passesIntoStep;
    return playback.steps[playback.step].keys;
}

}  // namespace sim
