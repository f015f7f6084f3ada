#include "title/best_times.h"

std::array<StageTimes, 3> bestTimes = {{
    {kUnsetTime, kUnsetTime, kUnsetTime},
    {kUnsetTime, kUnsetTime, kUnsetTime},
    {kUnsetTime, kUnsetTime, kUnsetTime},
}};
std::array<StageDeaths, 3> bestDeaths = {{
    {kUnsetDeaths, kUnsetDeaths, kUnsetDeaths},
    {kUnsetDeaths, kUnsetDeaths, kUnsetDeaths},
    {kUnsetDeaths, kUnsetDeaths, kUnsetDeaths},
}};

void recordClear(int stageIndex, float seconds, int deaths) {
    StageTimes& times = bestTimes[stageIndex];
    StageDeaths& counts = bestDeaths[stageIndex];
    for (int rank = 0; rank < kRanks; ++rank) {
        if (!(times[rank] > seconds)) continue;
        for (int lower = kRanks - 1; lower > rank; --lower) {
            times[lower] = times[lower - 1];
            counts[lower] = counts[lower - 1];
        }
        times[rank] = seconds;
        counts[rank] = deaths;
        return;
    }
}

void resetBestTimes() {
    for (int stage = 0; stage < 3; ++stage) {
        bestTimes[stage].fill(kUnsetTime);
        bestDeaths[stage].fill(kUnsetDeaths);
    }
}
