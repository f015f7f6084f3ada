/*
 * Holds the one live map; startStage overwrites all of it by value, so later writeCell changes
 * leave runStages untouched.
 */
#include "stage/stage_map.h"

#include "stage/layouts.h"
#include "stage/tile_code.h"

StageMap currentMap{};

void resetStageMap() { currentMap = {}; }

std::int32_t readCell(int screen, int row, int column) {
    // Unchecked, column 20 of row 0 would give index 20, which is row 1's first cell.
    if (!isInsideStage(screen, row, column)) return Empty;
    return currentMap[cellIndex(screen, row, column)];
}

void writeCell(int screen, int row, int column, std::int32_t code) {
    if (!isInsideStage(screen, row, column)) return;
    currentMap[cellIndex(screen, row, column)] = code;
}

void startStage(int stageIndex) {
    const int builtin = stageIndex == 0 ? 0 : stageIndex == 1 ? 1 : 2;
    currentMap = runStages[builtin];
}
