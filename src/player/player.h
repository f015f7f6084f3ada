// The one player of a run. Motion is in whole pixels per frame; the rules
// treat the sprite as one 32 x 32 tile and look only at four cells around it.
#pragma once

#include "player/frame_command.h"

struct Player {
    int screenIndex;     // screen (0-6) of the player's cell
    int row;             // tile row of the top edge
    int column;          // tile column within the screen (0-19)
    int cellRight;       // code right of the player's cell, same row
    int cellAt;          // code of the player's own cell
    int cellBelowRight;  // code below cellRight
    int cellBelow;       // code below cellAt
    int graphic;         // image handle of the sprite
    float screenX;       // where the sprite is drawn
    float y;             // top edge, in stage and screen pixels alike
    int jumpCount;       // 0 standing, 1 after one jump or falling, 2 after two
    int cleared;         // 1 once the goal line has been passed
    int velocityY;       // negative upwards
    int lastJumpTime;    // clock reading of the last accepted jump
    int worldX;          // x in the 4480-pixel stage
    int deaths;          // deaths since the stage started
    int startX;          // worldX a run starts at and a death returns to; 0 but in practice
};

inline constexpr float kFloorClampY = 448.0f;
inline constexpr int kMaxJumps = 2;
// A held jump key jumps again once this long has passed since the last jump.
inline constexpr int kJumpRepeatMs = 200;

// Loads the sprite and sets the fields the first frames read.
Player constructPlayer();

// One frame of walking, jumping and falling; also turns the position into
// tile coordinates for the contact rules.
void updatePlayerMotion(Player& player, const FrameCommand& command);

// The tile coordinates as a line of text at the top left.
void drawPositionReadout(const Player& player);
