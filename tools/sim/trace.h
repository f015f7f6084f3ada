// One CSV line per loop pass, for checking the rules frame by frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "main/game.h"
#include "stage/stage_map.h"

namespace sim {

inline constexpr const char* kTraceHeader =
    "pass,state,stage,worldX,screenX,y,velocityY,jumpCount,deaths,cleared,elapsed,map,sounds";

// FNV-1a over the map's cells as little-endian 32-bit codes in element order.
std::uint32_t hashMap(const StageMap& map);

// The line for `pass` (1-based) after its state keys, without newline.
std::string traceLine(long pass, const Game& game);

}  // namespace sim
