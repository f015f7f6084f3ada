/*
 * Turns the three text grids into tile maps at compile time and stops the build when a row of one
 * is faulty. The constant maps stay as they are, while the run's copy can be overwritten and later
 * put back.
 */
#include "stage/layouts.h"

#include "stage/layout_grids.h"
#include "stage/stage_credit.h"
#include "stage/stage_rows.h"

namespace {

using layout_grids::Grid;

constexpr bool isWellFormed(const Grid& grid) {
    StageMap scratch{};
    for (int row = 0; row < kStageRows; ++row) {
        if (readStageRow(grid[row], row, scratch).kind != RowFault::None) return false;
    }
    return true;
}

// Drops the faults readStageRow returns: the assertions below check the same grids.
constexpr StageMap toStageMap(const Grid& grid) {
    StageMap map{};
    for (int row = 0; row < kStageRows; ++row) readStageRow(grid[row], row, map);
    return map;
}

static_assert(isWellFormed(layout_grids::kStage1), "stage 1 must be 15 rows of 140 tiles");
static_assert(isWellFormed(layout_grids::kStage2), "stage 2 must be 15 rows of 140 tiles");
static_assert(isWellFormed(layout_grids::kStage3), "stage 3 must be 15 rows of 140 tiles");

constexpr std::array<StageMap, kStageCount> kBuiltinStages = {
    toStageMap(layout_grids::kStage1),
    toStageMap(layout_grids::kStage2),
    toStageMap(layout_grids::kStage3),
};

}  // namespace

const std::array<StageMap, kStageCount> builtinStages = kBuiltinStages;

// Constant-initialised, so it holds the built-in stages before any code runs.
std::array<StageMap, kStageCount> runStages = kBuiltinStages;

void useBuiltinStages() {
    runStages = kBuiltinStages;
    // Cleared with the maps, or a built-in stage would show the credit of a link's stage.
    runStageCredits = {};
}
