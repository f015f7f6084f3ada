#pragma once

// Draws currentMap scrolled for the player's worldX, and completes the two
// transient codes the contact rules leave behind: a RevealedBlock becomes a
// Block (drawn from the next frame), a BrokenBlock is heard and emptied.
void renderStage(int worldX);

// How far the stage is scrolled left for a player at worldX.
int scrollOffset(int worldX);
