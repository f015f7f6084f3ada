#include "player/contact.h"

#include <algorithm>

#include "platform/platform.h"
#include "stage/render.h"
#include "stage/stage_map.h"
#include "stage/tile_code.h"

int hitScreen = 0;
int hitRow = 0;
int hitColumn = 0;

void resetContactState() { hitScreen = hitRow = hitColumn = 0; }

namespace {

constexpr int kConveyorStep = 6;
constexpr int kWallPush = 5;
constexpr int kSpringVelocity = -30;
constexpr int kDeathPauseMs = 50;
constexpr float kRespawnY = 64.0f;

// The cell right of (screen, column) steps to column 0 of the next screen.
int rightScreen(int screen, int column) {
    return column == kScreenColumns - 1 ? screen + 1 : screen;
}
int rightColumn(int column) { return column == kScreenColumns - 1 ? 0 : column + 1; }

bool isUnder(const Player& player, int code) {
    return player.cellBelow == code || player.cellBelowRight == code;
}

bool isInRow(const Player& player, int code) {
    return player.cellAt == code || player.cellRight == code;
}

bool isFooting(int code) {
    return code == Block || code == ConveyorLeft || code == ConveyorRight || code == WarpBlock;
}

bool strikesFromBelow(int code) { return code == Block || code == HiddenBlock; }

int struckCode(int code) {
    if (code == Block) return BrokenBlock;
    if (code == HiddenBlock) return RevealedBlock;
    return code;
}

void die(Player& player) {
    platform::playSoundFile("respo.mp3");
    player.deaths += 1;
    player.velocityY = 0;
    platform::waitMs(kDeathPauseMs);
    player.y = kRespawnY;
    player.jumpCount = 1;
    player.screenX = static_cast<float>(std::min(player.startX, kScrollAnchorX));
    player.worldX = player.startX;
}

void land(Player& player) {
    if (!isFooting(player.cellBelow) && !isFooting(player.cellBelowRight)) return;
    player.y = static_cast<float>(player.row * kTileSize);
    player.velocityY = 0;
    player.jumpCount = 0;
    if (isUnder(player, WarpBlock)) player.worldX = kWarpTargetX;
    // Unscrolled, the conveyors carry the sprite; scrolled, they carry the stage.
    if (player.worldX > kScrollAnchorX) {
        if (isUnder(player, ConveyorLeft)) player.worldX -= kConveyorStep;
        if (isUnder(player, ConveyorRight)) player.worldX += kConveyorStep;
    } else {
        if (isUnder(player, ConveyorLeft)) player.screenX -= kConveyorStep;
        if (isUnder(player, ConveyorRight)) player.screenX += kConveyorStep;
    }
}

void pushOutOfWall(Player& player) {
    if (player.cellAt == Block) {
        player.worldX += kWallPush;
    } else if (player.cellRight == Block) {
        player.worldX -= kWallPush;
    }
}

void bumpHead(Player& player) {
    if (player.velocityY >= 0) return;
    if (!strikesFromBelow(player.cellRight) && !strikesFromBelow(player.cellAt)) return;
    player.cellRight = struckCode(player.cellRight);
    player.cellAt = struckCode(player.cellAt);
    player.velocityY = 0;
    player.y = static_cast<float>((player.row + 1) * kTileSize);
}

void stopAtScreenTop(Player& player) {
    if (player.y < 0.0f) {
        player.y = 0.0f;
        player.velocityY = 0;
    }
}

void passGoalLine(Player& player) {
    if (player.worldX > kGoalLineX) {
        player.cleared = 1;
        player.worldX = kGoalX;
    }
}

void bounceOnSpring(Player& player) {
    if (!isUnder(player, Spring)) return;
    platform::playSoundFile("jump01.mp3");
    player.velocityY = kSpringVelocity;
    player.jumpCount = 1;
}

}  // namespace

void sampleCells(Player& player) {
    hitScreen = player.screenIndex;
    hitRow = player.row;
    hitColumn = player.column;
    const int nextScreen = rightScreen(hitScreen, hitColumn);
    const int nextColumn = rightColumn(hitColumn);
    player.cellAt = readCell(hitScreen, hitRow, hitColumn);
    player.cellBelow = readCell(hitScreen, hitRow + 1, hitColumn);
    player.cellRight = readCell(nextScreen, hitRow, nextColumn);
    player.cellBelowRight = readCell(nextScreen, hitRow + 1, nextColumn);
}

void applyContactRules(Player& player) {
    land(player);
    pushOutOfWall(player);
    bumpHead(player);
    stopAtScreenTop(player);
    passGoalLine(player);
    bounceOnSpring(player);
    // Both deaths are counted when both fire; the second still sees the
    // cells sampled before the first respawned the player.
    if (isUnder(player, Spike) || player.y >= kFloorClampY) die(player);
    if (isInRow(player, Spike) || isInRow(player, CeilingSpike)) die(player);
}

void writeBackStruckCells(const Player& player) {
    // A frame that both breaks and reveals keeps only the break.
    int transient = BrokenBlock;
    if (player.cellRight != BrokenBlock && player.cellAt != BrokenBlock) {
        if (player.cellRight != RevealedBlock && player.cellAt != RevealedBlock) return;
        transient = RevealedBlock;
    }
    if (player.cellRight == transient) {
        writeCell(rightScreen(hitScreen, hitColumn), hitRow, rightColumn(hitColumn), transient);
    }
    if (player.cellAt == transient) writeCell(hitScreen, hitRow, hitColumn, transient);
}
