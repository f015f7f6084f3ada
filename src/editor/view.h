// The stage as the editor's view shows it: stage columns and rows under the
// pointer, and the scroll kept within the stage.
#pragma once

#include <algorithm>

#include "editor/layout.h"
#include "platform/platform.h"
#include "stage/stage_map.h"

constexpr int clampScroll(int scroll) { return std::clamp(scroll, 0, editor_layout::kLastScroll); }

// The map's index of the cell at a stage column and row.
constexpr int stageCell(int stageColumn, int row) {
    return cellIndex(stageColumn / kScreenColumns, row, stageColumn % kScreenColumns);
}

constexpr bool isOverView(const platform::Mouse& mouse) {
    return mouse.overPicture && mouse.x < editor_layout::kViewWidth;
}

// The stage column and row under a point of the picture, held inside the
// stage for a pointer dragged past its edges.
constexpr int columnAt(int scroll, int x) {
    return std::clamp((std::clamp(x, 0, editor_layout::kViewWidth - 1) + scroll) / kTileSize, 0,
                      kStageColumns - 1);
}
constexpr int rowAt(int y) { return std::clamp(y, 0, editor_layout::kViewHeight - 1) / kTileSize; }
