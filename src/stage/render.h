#pragma once

// Draws currentMap scrolled for the player's worldX. The transient codes of
// cells struck this frame have no image: a revealed block shows from the
// next frame, once the rules have settled it.
void renderStage(int worldX);

// How far the stage is scrolled left for a player at worldX.
int scrollOffset(int worldX);
