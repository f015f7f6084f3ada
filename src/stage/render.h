#pragma once

#include <span>

// The screen x the player is held at once the stage scrolls: past it, the
// stage moves instead of the player.
inline constexpr int kScrollAnchorX = 288;

// Draws currentMap scrolled for the player's worldX, but for the cells at
// `struck` (indices into the map): those the frame's rules struck show as
// nothing, so that a revealed block shows from the next frame on.
void renderStage(int worldX, std::span<const int> struck = {});

// How far the stage is scrolled left for a player at worldX.
int scrollOffset(int worldX);

// Draws the picture the stage shows for tile `code` with its top-left
// corner at (x, y); nothing for a tile drawn as nothing.
void drawTilePicture(int code, int x, int y);
