#pragma once

#include <array>

#include "stage/stage_map.h"

// The three stages as shipped; stage index 0 is stage 1. Never written.
extern const std::array<StageMap, kStageCount> builtinStages;
