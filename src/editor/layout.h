// Where the editor puts things in the 640x480 picture: the stage on the
// left at play scale, 16 columns of it at a time and all 15 rows, and a
// panel on the right with the palette, what is under the pointer, the file
// and the keys.
#pragma once

#include "platform/platform.h"
#include "player/contact.h"
#include "stage/stage_map.h"

namespace editor_layout {

inline constexpr int kViewWidth = 16 * kTileSize;
inline constexpr int kViewHeight = kStageRows * kTileSize;
inline constexpr int kStageWidth = kStageColumns * kTileSize;
inline constexpr int kLastScroll = kStageWidth - kViewWidth;

inline constexpr int kPanelX = kViewWidth;
inline constexpr int kPanelWidth = platform::kScreenWidth - kViewWidth;

// The palette: 4 tiles a row from the panel's top, then the two tools.
inline constexpr int kPaletteColumns = kPanelWidth / kTileSize;
inline constexpr int kPenSlot = 13;
inline constexpr int kRectangleSlot = 14;
inline constexpr int kShareSlot = 15;  // the share button (L)
inline constexpr int kPaletteSlots = 16;
inline constexpr int kPaletteBottom = kPaletteSlots / kPaletteColumns * kTileSize;

inline constexpr int kLineHeight = 18;
// The lines under the palette.
inline constexpr int kChosenY = kPaletteBottom + 6;
inline constexpr int kToolY = kChosenY + kLineHeight;
inline constexpr int kHoverY = kToolY + kLineHeight + 8;
inline constexpr int kPlaceY = kHoverY + kLineHeight;
inline constexpr int kSavedY = kPlaceY + kLineHeight + 8;
inline constexpr int kFileY = kSavedY + kLineHeight;
inline constexpr int kTitleY = kFileY + kLineHeight;
inline constexpr int kKeysY = kTitleY + kLineHeight + 8;

// What the play screen's heads-up text covers: the position readout from
// y 32, the death count and the clock down to y 66.
inline constexpr int kHeadsUpTop = 32;
inline constexpr int kHeadsUpBottom = 66;

// The line the chick's left edge must pass to clear the stage.
inline constexpr int kGoalLine = kGoalLineX + 1;

}  // namespace editor_layout
