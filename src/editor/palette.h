// The tiles a designer paints with, in the palette's order: the ones a trap
// is made of first, the scenery last. Tiles that look alike in play (the
// three kinds of block, and the hidden block, which looks like nothing)
// carry a mark in the editor so that the designer can tell them apart.
#pragma once

#include <array>
#include <cstddef>

#include "stage/tiles.h"

struct PaletteTile {
    int code = Empty;
    const char* name = nullptr;
    const char* mark = nullptr;  // drawn over the tile in the editor; nullptr for none
};

inline constexpr std::size_t kPaintedTiles = [] {
    std::size_t painted = 0;
    for (const Tile& tile : kTiles) painted += tile.paletteSlot >= 0 ? 1 : 0;
    return painted;
}();

// The tiles with a palette slot, in slot order (stage/tiles.h names them
// and places them).
inline constexpr std::array<PaletteTile, kPaintedTiles> kPalette = [] {
    std::array<PaletteTile, kPaintedTiles> palette{};
    for (const Tile& tile : kTiles) {
        if (tile.paletteSlot < 0) continue;
        palette[static_cast<std::size_t>(tile.paletteSlot)] = {tile.code, tile.paletteName,
                                                               tile.paletteMark};
    }
    return palette;
}();

inline constexpr int kPaletteSize = static_cast<int>(kPalette.size());

// The palette entry of a tile code, or -1 for a code no stage is made with.
constexpr int paletteIndexOf(int code) {
    for (int index = 0; index < kPaletteSize; ++index) {
        if (kPalette[index].code == code) return index;
    }
    return -1;
}
