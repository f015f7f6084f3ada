/*
 * Turns what a loop pass left behind into one CSV line. Besides the game it is given, the line
 * reads the global currentMap and the headless platform's records, so it must be built before
 * those are cleared for the next pass. Its fields follow the order of kTraceHeader, and header and
 * lines need the same `withDraws`.
 */
#include "sim/trace.h"

#include "platform/headless/headless.h"
#include "sim/draw_records.h"

namespace sim {

std::uint32_t hashMap(const StageMap& map) {
    std::uint32_t hash = 2166136261u;
    for (std::int32_t code : map) {
        // Unsigned, so that negative codes shift predictably too.
        const auto bits = static_cast<std::uint32_t>(code);
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 16777619u;
        }
    }
    return hash;
}

std::string traceHeader(bool withDraws) {
    return std::string(kTraceHeader) + (withDraws ? ",draws" : "");
}

std::string traceLine(long pass, const Game& game, bool withDraws) {
    const Player& player = game.player;
    // Joined with '+' to stay one field: jump01.mp3+block.mp3. A silent pass leaves it empty.
    std::string sounds;
    for (const std::string& sound : headless::soundsPlayed()) {
        if (!sounds.empty()) sounds += '+';
        sounds += sound;
    }
    char fields[512];
    std::snprintf(fields, sizeof fields, "%ld,%d,%d,%d,%.1f,%.1f,%d,%d,%d,%d,%.9g,%08x,", pass,
                  static_cast<int>(game.state), game.stageCursor, player.worldX,
                  static_cast<double>(player.screenX), static_cast<double>(player.y),
                  player.velocityY, player.jumpCount, player.deaths, player.cleared,
                  static_cast<double>(game.elapsedSeconds), hashMap(currentMap));
    std::string line = fields + sounds;
    if (withDraws) {
        char crc[16];
        std::snprintf(crc, sizeof crc, ",%08x", drawRecordsCrc(drawRecords()));
        line += crc;
    }
    return line;
}

}  // namespace sim
