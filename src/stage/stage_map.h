// A stage is 7 screens of 15 rows by 20 columns, stored screen-major so that
// the cell (screen s, row r, column c) is element s * 300 + r * 20 + c.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kStageScreens = 7;
inline constexpr int kStageRows = 15;
inline constexpr int kScreenColumns = 20;
inline constexpr int kStageColumns = kStageScreens * kScreenColumns;
inline constexpr int kCellsPerScreen = kStageRows * kScreenColumns;
inline constexpr int kStageCells = kStageScreens * kCellsPerScreen;
inline constexpr int kTileSize = 32;
inline constexpr int kStageCount = 3;

using StageMap = std::array<std::int32_t, kStageCells>;

constexpr int cellIndex(int screen, int row, int column) {
    return screen * kCellsPerScreen + row * kScreenColumns + column;
}

constexpr bool isInsideStage(int screen, int row, int column) {
    return screen >= 0 && screen < kStageScreens && row >= 0 && row < kStageRows && column >= 0 &&
           column < kScreenColumns;
}

// The live map that play reads and changes.
extern StageMap currentMap;

// Back to the all-Empty map of a fresh start, before any stage is copied in.
void resetStageMap();

// Cells outside the stage read as Empty and swallow stores, so no rule can
// ever reach past the map, whatever position the player is in.
std::int32_t readCell(int screen, int row, int column);
void writeCell(int screen, int row, int column, std::int32_t code);

// Cells by their index (cellIndex), as the rules report the cells they
// struck: for tools that keep many maps as changes to one stage and switch
// the live map between them.
inline std::int32_t readCellAt(int index) { return currentMap[index]; }
inline void writeCellAt(int index, std::int32_t code) { currentMap[index] = code; }

// Copies the run's stage `stageIndex` (0 stage 1, 1 stage 2, anything else
// stage 3) into currentMap: the built-in one unless a stage file replaced it.
void startStage(int stageIndex);
