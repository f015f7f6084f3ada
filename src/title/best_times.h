// The best three clears of each stage, kept for the life of the game.
#pragma once

#include <array>

inline constexpr int kRanks = 3;
inline constexpr float kUnsetTime = 999.999f;
inline constexpr int kUnsetDeaths = 99;

using StageTimes = std::array<float, kRanks>;
using StageDeaths = std::array<int, kRanks>;

// Made as the placeholder table of a fresh start.
struct BestTimes {
    std::array<StageTimes, 3> times = {{
        {kUnsetTime, kUnsetTime, kUnsetTime},
        {kUnsetTime, kUnsetTime, kUnsetTime},
        {kUnsetTime, kUnsetTime, kUnsetTime},
    }};
    std::array<StageDeaths, 3> deaths = {{
        {kUnsetDeaths, kUnsetDeaths, kUnsetDeaths},
        {kUnsetDeaths, kUnsetDeaths, kUnsetDeaths},
        {kUnsetDeaths, kUnsetDeaths, kUnsetDeaths},
    }};
};

// Inserts a clear above the first rank whose time is greater; an equal time
// ranks below the stored one, and a clear slower than every rank is dropped.
void recordClear(BestTimes& best, int stageIndex, float seconds, int deaths);
