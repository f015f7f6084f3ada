/*
 * Inserts a clear into one stage's ascending times, moving its death count in step.
 */
#include "title/best_times.h"

void recordClear(BestTimes& best, int stageIndex, float seconds, int deaths) {
    StageTimes& times = best.times[stageIndex];
    StageDeaths& counts = best.deaths[stageIndex];
    for (int rank = 0; rank < kRanks; ++rank) {
        if (!(times[rank] > seconds)) continue;
        // From the bottom up, so no rank is overwritten before it is copied down.
        for (int lower = kRanks - 1; lower > rank; --lower) {
            times[lower] = times[lower - 1];
            counts[lower] = counts[lower - 1];
        }
        times[rank] = seconds;
        counts[rank] = deaths;
        return;
    }
}
