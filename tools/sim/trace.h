// One CSV line per loop pass, for checking the rules frame by frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "game/game.h"
#include "stage/stage_map.h"

namespace sim {

inline constexpr const char* kTraceHeader =
    "pass,state,stage,worldX,screenX,y,velocityY,jumpCount,deaths,cleared,elapsed,map,sounds";

// FNV-1a over the map's cells as little-endian 32-bit codes in element order.
std::uint32_t hashMap(const StageMap& map);

// The header line, without newline; `withDraws` adds the `draws` column.
std::string traceHeader(bool withDraws);

// The line for `pass` (1-based) after its state keys, without newline.
// `withDraws` adds the CRC of the pass's draw records (draw_records.h), which
// needs the headless platform recording drawing.
std::string traceLine(long pass, const Game& game, bool withDraws = false);

}  // namespace sim
