// How a stage is written down: one letter per tile, one row of 140 letters
// per line from the top. The built-in grids (read at compile time) and the
// stage files players write (read at start) both go through these functions,
// so a letter means the same tile in both. The letters themselves are
// stage/tiles.h's.
#pragma once

#include <cstdint>
#include <string_view>

#include "stage/stage_map.h"
#include "stage/tiles.h"

// What is wrong with a row, if anything: for a wrong length `column` is the
// row's length, for a letter that is no tile its 0-based column. Rows are
// never longer than a stage file, so the length fits.
struct RowFault {
    enum Kind { None, WrongLength, NotATile } kind = None;
    int column = 0;
};

// Stores the letters of stage row `row` (0 at the top) into `map`, or, when
// the row is not exactly 140 tile letters, says why and stores nothing.
constexpr RowFault readStageRow(std::string_view letters, int row, StageMap& map) {
    if (letters.size() != static_cast<std::size_t>(kStageColumns)) {
        return {RowFault::WrongLength, static_cast<int>(letters.size())};
    }
    for (int stageColumn = 0; stageColumn < kStageColumns; ++stageColumn) {
        if (tileCodeOfLetter(letters[stageColumn]) < 0) return {RowFault::NotATile, stageColumn};
    }
    for (int stageColumn = 0; stageColumn < kStageColumns; ++stageColumn) {
        const int screen = stageColumn / kScreenColumns;
        const int column = stageColumn % kScreenColumns;
        map[cellIndex(screen, row, column)] = tileCodeOfLetter(letters[stageColumn]);
    }
    return {};
}
