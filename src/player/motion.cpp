#include "platform/clock_arithmetic.h"
#include "platform/platform.h"
#include "platform/text_line.h"
#include "player/player.h"
#include "stage/render.h"
#include "stage/stage_map.h"

namespace {

constexpr int kWalkStep = 5;
constexpr int kJumpVelocity = -15;
// Added to velocityY whenever the player moves vertically.
constexpr int kGravity = 1;

void walk(Player& player, int held) {
    if (held & platform::RunRight) {
        player.worldX += kWalkStep;
        player.screenX += kWalkStep;
    }
    if (held & platform::RunLeft) {
        player.worldX -= kWalkStep;
        player.screenX -= kWalkStep;
    }
}

// No edge detection: a held key jumps again once the repeat time has passed.
// A lastJumpTime of 0 stands for no jump since the last landing; read as a
// clock reading it would hold back a jump for the first 200 ms after every
// wrap of the clock.
void jump(Player& player, const FrameCommand& command) {
    if (player.jumpCount == kMaxJumps || !(command.held & platform::Jump)) return;
    if (player.lastJumpTime != 0 &&
        platform::clockDifference(command.clockMs, player.lastJumpTime) < kJumpRepeatMs) {
        return;
    }
    platform::playSoundFile("jump01.mp3");
    player.lastJumpTime = command.clockMs;
    player.jumpCount += 1;
    player.velocityY = kJumpVelocity;
}

void keepOnScreen(Player& player) {
    if (player.worldX < 0) player.worldX = 0;
    if (player.screenX < 0.0f) {
        player.screenX = 0.0f;
    } else if (player.worldX > kScrollAnchorX && player.screenX == kScrollAnchorX - kWalkStep) {
        // A left step while scrolled moves the stage, not the sprite.
        player.screenX += kWalkStep;
    } else if (player.screenX > kScrollAnchorX) {
        player.screenX = kScrollAnchorX;
    }
}

// Standing is re-tested every frame: the player sinks a pixel and the
// landing rule puts it back on its tile.
void fall(Player& player) {
    if (player.jumpCount >= 1) {
        player.velocityY += kGravity;
        player.y += static_cast<float>(player.velocityY);
        // The row truncated to whole pixels, then compared with the float clamp.
        if (static_cast<float>(static_cast<int>(player.y)) > kFloorClampY) {
            player.jumpCount = 0;
            player.y = kFloorClampY;
            player.lastJumpTime = 0;
        }
    } else if (player.y < platform::kScreenHeight) {
        player.velocityY += kGravity;
        player.jumpCount = 1;
        player.y += static_cast<float>(player.velocityY);
    }
}

void locateTile(Player& player) {
    int stageColumn;
    if (player.worldX > kScrollAnchorX) {
        player.screenIndex = player.worldX / platform::kScreenWidth;
        stageColumn = player.worldX / kTileSize;
    } else {
        player.screenIndex = static_cast<int>(player.screenX / platform::kScreenWidth);
        stageColumn = static_cast<int>(player.screenX * 0.03125f);
    }
    player.column = stageColumn % kScreenColumns;
    player.row = static_cast<int>(player.y * 0.03125f);
}

}  // namespace

Player constructPlayer() {
    Player player{};
    player.graphic = platform::loadImage("player.png");
    player.screenX = 0.0f;
    player.y = 64.0f;
    player.jumpCount = kMaxJumps;
    player.cleared = 0;
    player.velocityY = 0;
    player.lastJumpTime = 0;
    player.worldX = 0;
    player.deaths = 0;
    return player;
}

void updatePlayerMotion(Player& player, const FrameCommand& command) {
    walk(player, command.held);
    jump(player, command);
    keepOnScreen(player);
    fall(player);
    locateTile(player);
}

void drawPositionReadout(const Player& player) {
    platform::TextLine position;
    position << "x=" << player.column << ", y=" << player.row << ", t=" << player.screenIndex;
    platform::drawText(0, 32, position.c_str(), platform::colour(255, 255, 255));
}
