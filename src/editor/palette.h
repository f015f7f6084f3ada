// The tiles a designer paints with, in the palette's order: the ones a trap
// is made of first, the scenery last. Tiles that look alike in play (the
// three kinds of block, and the hidden block, which looks like nothing)
// carry a mark in the editor so that the designer can tell them apart.
#pragma once

#include <array>

#include "stage/tile_code.h"

struct PaletteTile {
    int code;
    const char* name;
    const char* mark;  // drawn over the tile in the editor; nullptr for none
};

inline constexpr std::array<PaletteTile, 13> kPalette = {{
    {Block, "ブロック", nullptr},
    {Empty, "空白", nullptr},
    {Spike, "トゲ", nullptr},
    {CeilingSpike, "天井トゲ", nullptr},
    {FakeBlock, "偽ブロック", "偽"},
    {HiddenBlock, "隠しブロック", "隠"},
    {Spring, "バネ", nullptr},
    {ConveyorLeft, "左コンベア", nullptr},
    {ConveyorRight, "右コンベア", nullptr},
    {WarpBlock, "ワープ", "ワ"},
    // Not "ボール" and "ポール": at the panel's size the two marks that tell
    // them apart are a dot or two.
    {Ball, "玉", nullptr},
    {Pole, "旗ざお", nullptr},
    {Flag, "旗", nullptr},
}};

inline constexpr int kPaletteSize = static_cast<int>(kPalette.size());

// The palette entry of a tile code, or -1 for a code no stage is made with.
constexpr int paletteIndexOf(int code) {
    for (int index = 0; index < kPaletteSize; ++index) {
        if (kPalette[index].code == code) return index;
    }
    return -1;
}
