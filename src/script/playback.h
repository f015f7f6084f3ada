// A script's passes handed out one at a time, as a demo plays them: the
// real game asks for each pass's keys just before the pass.
#pragma once

#include <cstddef>
#include <vector>

#include "script/script.h"

namespace sim {

struct Playback {
    std::vector<ScriptStep> steps;
    std::size_t step = 0;
    long passesIntoStep = 0;
};

// The keys of the next pass; none once the script has run out.
int nextPassKeys(Playback& playback);

}  // namespace sim
