#include "title/best_times_csv.h"

#include "stage/stage_map.h"
#include "title/best_times.h"

void printBestTimes(std::FILE* out) {
    for (int stage = 0; stage < kStageCount; ++stage) {
        for (int rank = 0; rank < kRanks; ++rank) {
            std::fprintf(out, "%d,%d,%.3f,%d\n", stage + 1, rank + 1,
                         static_cast<double>(bestTimes[stage][rank]), bestDeaths[stage][rank]);
        }
    }
}
