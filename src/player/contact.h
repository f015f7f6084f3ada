// The whole of the game's collision handling: four sampled cells around the
// player, a fixed list of rules over their codes, and the struck cells
// written back into the live map.
#pragma once

#include <array>

#include "player/player.h"

inline constexpr int kWarpTargetX = 3262;
inline constexpr int kGoalLineX = 4430;
inline constexpr int kGoalX = 4448;
// How far one frame of the rules may move the player past the motion's
// clamps: a conveyor carries the sprite, a wall pushes the stage.
inline constexpr int kConveyorStep = 6;
inline constexpr int kWallPush = 5;
// A spike below and one beside count as two deaths in one frame.
inline constexpr int kMostDeathsPerFrame = 2;
// The picture stands still this long after each death, the clock running on.
inline constexpr int kDeathPauseMs = 50;

// The cells of currentMap a frame's write-back stored a transient code into,
// as indices into the map: at most the sampled cell and the one right of it.
struct StruckCells {
    int count = 0;
    std::array<int, 2> index{};
};

// Reads the player's own cell, the one to its right and the two below them.
void sampleCells(Player& player);
// Landing, walls, head bumps, screen top, goal, springs and deaths, in order.
// Returns how many deaths the frame had; their pauses are the loop's to take.
int applyContactRules(Player& player);
// Stores blocks struck this frame into currentMap, as transient codes that
// last until settleStruckCells().
StruckCells writeBackStruckCells(const Player& player);
// Completes the transient codes of the struck cells: a revealed block turns
// solid, a broken one is heard and emptied.
void settleStruckCells(const StruckCells& struck);
