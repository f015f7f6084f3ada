// The whole of the game's collision handling: four sampled cells around the
// player, a fixed list of rules over their codes, and the struck cells
// written back into the live map.
#pragma once

#include "player/player.h"

// The cell sampled this frame, kept for the write-back later in the frame.
extern int hitScreen;
extern int hitRow;
extern int hitColumn;

// Back to the cell (0, 0, 0) of a fresh start.
void resetContactState();

inline constexpr int kWarpTargetX = 3262;
inline constexpr int kGoalLineX = 4430;
inline constexpr int kGoalX = 4448;

// Reads the player's own cell, the one to its right and the two below them.
void sampleCells(Player& player);
// Landing, walls, head bumps, screen top, goal, springs and deaths, in order.
void applyContactRules(Player& player);
// Stores blocks struck this frame into currentMap for the renderer to finish.
void writeBackStruckCells(const Player& player);
