// A lower bound on the play frames a clear still needs from a state, so that
// a search which knows a clear of F frames can drop every state that cannot
// beat it, and can say how far from the fewest possible its clear may be.
#pragma once

#include <vector>

#include "stage/stage_map.h"

namespace solve {

// For each worldX a frame may start at (0 to kGoalLineX), the fewest frames,
// counting the clearing one, in which any play from there can clear.
using ClearBound = std::vector<int>;

// The bound for `map` with deaths returning to worldX `startX`, worked out
// once per stage (lower_bound.cpp says which rules it relaxes, and how).
ClearBound computeClearBound(const StageMap& map, int startX);

// The bound at a state whose frame ended at `worldX`.
int boundAt(const ClearBound& bound, int worldX);

}  // namespace solve
