/*
 * Prints every rank, placeholders included, so the line count is fixed; stage and rank are stored
 * from zero, printed from one.
 */
#include "title/best_times_csv.h"

#include "stage/stage_map.h"
#include "title/best_times.h"

void printBestTimes(std::FILE* out, const BestTimes& best) {
    for (int stage = 0; stage < kStageCount; ++stage) {
        for (int rank = 0; rank < kRanks; ++rank) {
            std::fprintf(out, "%d,%d,%.3f,%d\n", stage + 1, rank + 1,
                         static_cast<double>(best.times[stage][rank]), best.deaths[stage][rank]);
        }
    }
}
