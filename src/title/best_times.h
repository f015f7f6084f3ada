// The best three clears of each stage, kept for the life of the process.
#pragma once

#include <array>

inline constexpr int kRanks = 3;
inline constexpr float kUnsetTime = 999.999f;
inline constexpr int kUnsetDeaths = 99;

using StageTimes = std::array<float, kRanks>;
using StageDeaths = std::array<int, kRanks>;

extern std::array<StageTimes, 3> bestTimes;
extern std::array<StageDeaths, 3> bestDeaths;

// Inserts a clear above the first rank whose time is greater; an equal time
// ranks below the stored one, and a clear slower than every rank is dropped.
void recordClear(int stageIndex, float seconds, int deaths);

// Back to the placeholder table of a fresh start.
void resetBestTimes();
