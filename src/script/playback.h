// A script's passes handed out one at a time, as a demo plays them: the
// real game asks for each pass's keys just before the pass.
#pragma once

#include "script/script.h"

namespace script {

struct Playback {
    ScriptSteps steps;
    ScriptSteps::Iterator step = steps.begin();
    long passesIntoStep = 0;
};

// From the first pass of `steps`.
void startPlayback(Playback& playback, ScriptSteps steps);

// The keys of the next pass; none once the script has run out.
int nextPassKeys(Playback& playback);

}  // namespace script
