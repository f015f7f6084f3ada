#pragma once

#include <array>

#include "stage/stage_map.h"

// The three stages as shipped; stage index 0 is stage 1. Never written.
extern const std::array<StageMap, kStageCount> builtinStages;

// The three stages this run plays, which startStage copies from: the
// built-in ones, unless a stage file given at start replaced one of them.
extern std::array<StageMap, kStageCount> runStages;

// Puts the built-in stages back into runStages, for tools and tests that run
// many games in one process.
void useBuiltinStages();
