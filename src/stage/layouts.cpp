#include "stage/layouts.h"

#include "stage/layout_grids.h"
#include "stage/tile_code.h"

namespace {

using layout_grids::Grid;

// -1 for a character that names no tile.
constexpr int codeOfCharacter(char character) {
    switch (character) {
        case '#':
            return Block;
        case '.':
            return Empty;
        case '^':
            return Spike;
        case 'v':
            return CeilingSpike;
        case 'o':
            return Ball;
        case 'x':
            return FakeBlock;
        case 'I':
            return Pole;
        case 'L':
            return ConveyorLeft;
        case 'R':
            return ConveyorRight;
        case 'h':
            return HiddenBlock;
        case 'F':
            return Flag;
        case 'W':
            return WarpBlock;
        case 'S':
            return Spring;
        default:
            return -1;
    }
}

constexpr bool isWellFormed(const Grid& grid) {
    for (std::string_view row : grid) {
        if (row.size() != static_cast<std::size_t>(kStageColumns)) return false;
        for (char character : row) {
            if (codeOfCharacter(character) < 0) return false;
        }
    }
    return true;
}

constexpr StageMap toStageMap(const Grid& grid) {
    StageMap map{};
    for (int row = 0; row < kStageRows; ++row) {
        for (int stageColumn = 0; stageColumn < kStageColumns; ++stageColumn) {
            const int screen = stageColumn / kScreenColumns;
            const int column = stageColumn % kScreenColumns;
            map[cellIndex(screen, row, column)] = codeOfCharacter(grid[row][stageColumn]);
        }
    }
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
