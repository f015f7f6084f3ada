// What each cell of a stage holds. The codes are plain integers on purpose:
// the maps store them as such and the rules compare them against fixed sets.
#pragma once

#include <cstdint>

enum TileCode : std::int32_t {
    Block = 0,
    Empty = 1,
    Spike = 2,
    CeilingSpike = 3,
    Ball = 4,
    FakeBlock = 5,
    Pole = 6,
    ConveyorLeft = 7,
    ConveyorRight = 8,
    HiddenBlock = 9,
    BrokenBlock = 10,  // transient: once drawn, the rules sound it and empty it
    Flag = 11,
    WarpBlock = 12,
    Spring = 13,
    RevealedBlock = 100,  // transient: once drawn, the rules make it a Block
};
