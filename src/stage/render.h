#pragma once

// The screen x the player is held at once the stage scrolls: past it, the
// stage moves instead of the player.
inline constexpr int kScrollAnchorX = 288;

// Draws currentMap scrolled for the player's worldX. The transient codes of
// cells struck this frame have no image: a revealed block shows from the
// next frame, once the rules have settled it.
void renderStage(int worldX);

// How far the stage is scrolled left for a player at worldX.
int scrollOffset(int worldX);

// Draws the picture the stage shows for tile `code` with its top-left
// corner at (x, y); nothing for a tile drawn as nothing.
void drawTilePicture(int code, int x, int y);
