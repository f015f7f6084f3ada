#include "player/contact.h"

#include <algorithm>

#include "platform/platform.h"
#include "stage/render.h"
#include "stage/stage_map.h"
#include "stage/tiles.h"

namespace {

constexpr int kSpringVelocity = -30;
constexpr float kRespawnY = 64.0f;

// The cell right of (screen, column) steps to column 0 of the next screen.
int rightScreen(int screen, int column) {
    return column == kScreenColumns - 1 ? screen + 1 : screen;
}
int rightColumn(int column) { return column == kScreenColumns - 1 ? 0 : column + 1; }

// Whether either cell below the player, or either in its row, is a tile
// with the property `has` (a member of Tile, such as &Tile::springs).
bool isUnder(const Player& player, bool Tile::*has) {
    return tileOf(player.cellBelow).*has || tileOf(player.cellBelowRight).*has;
}

bool isInRow(const Player& player, bool Tile::*has) {
    return tileOf(player.cellAt).*has || tileOf(player.cellRight).*has;
}

bool isUnderConveyor(const Player& player, int direction) {
    return tileOf(player.cellBelow).conveyor == direction ||
           tileOf(player.cellBelowRight).conveyor == direction;
}

bool isFooting(int code) { return tileOf(code).footing; }

bool strikesFromBelow(int code) { return tileOf(code).hit != HitFromBelow::Nothing; }

void die(Player& player) {
    platform::playSoundFile("respo.mp3");
    player.deaths += 1;
    player.velocityY = 0;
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
    if (isUnder(player, &Tile::warps)) player.worldX = kWarpTargetX;
    // Unscrolled, the conveyors carry the sprite; scrolled, they carry the stage.
    if (player.worldX > kScrollAnchorX) {
        if (isUnderConveyor(player, kCarriesLeft)) player.worldX -= kConveyorStep;
        if (isUnderConveyor(player, kCarriesRight)) player.worldX += kConveyorStep;
    } else {
        if (isUnderConveyor(player, kCarriesLeft)) player.screenX -= kConveyorStep;
        if (isUnderConveyor(player, kCarriesRight)) player.screenX += kConveyorStep;
    }
}

void pushOutOfWall(Player& player) {
    if (tileOf(player.cellAt).wall) {
        player.worldX += kWallPush;
    } else if (tileOf(player.cellRight).wall) {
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

// A store past the map's edge is swallowed, and then nothing was struck.
void store(StruckCells& struck, int screen, int row, int column, int code) {
    if (!isInsideStage(screen, row, column)) return;
    writeCell(screen, row, column, code);
    struck.index[struck.count++] = cellIndex(screen, row, column);
}

void bounceOnSpring(Player& player) {
    if (!isUnder(player, &Tile::springs)) return;
    platform::playSoundFile("jump01.mp3");
    player.velocityY = kSpringVelocity;
    player.jumpCount = 1;
}

}  // namespace

void sampleCells(Player& player) {
    const int screen = player.screenIndex;
    const int row = player.row;
    const int column = player.column;
    const int nextScreen = rightScreen(screen, column);
    const int nextColumn = rightColumn(column);
    player.cellAt = readCell(screen, row, column);
    player.cellBelow = readCell(screen, row + 1, column);
    player.cellRight = readCell(nextScreen, row, nextColumn);
    player.cellBelowRight = readCell(nextScreen, row + 1, nextColumn);
}

int applyContactRules(Player& player) {
    const int deathsBefore = player.deaths;
    land(player);
    pushOutOfWall(player);
    bumpHead(player);
    stopAtScreenTop(player);
    passGoalLine(player);
    bounceOnSpring(player);
    // Both deaths are counted when both fire; the second still sees the
    // cells sampled before the first respawned the player.
    if (isUnder(player, &Tile::killsBelow) || player.y >= kFloorClampY) die(player);
    if (isInRow(player, &Tile::killsInRow)) die(player);
    return player.deaths - deathsBefore;
}

// The rules never move the player's cell, so the cells sampled are still
// the player's own and the one right of it.
StruckCells writeBackStruckCells(const Player& player) {
    StruckCells struck;
    // A frame that both breaks and reveals keeps only the break.
    int transient = BrokenBlock;
    if (player.cellRight != BrokenBlock && player.cellAt != BrokenBlock) {
        if (player.cellRight != RevealedBlock && player.cellAt != RevealedBlock) return struck;
        transient = RevealedBlock;
    }
    const int screen = player.screenIndex;
    const int row = player.row;
    const int column = player.column;
    if (player.cellRight == transient) {
        store(struck, rightScreen(screen, column), row, rightColumn(column), transient);
    }
    if (player.cellAt == transient) store(struck, screen, row, column, transient);
    return struck;
}

void settleStruckCells(const StruckCells& struck) {
    for (int cell = 0; cell < struck.count; ++cell) {
        std::int32_t& code = currentMap[struck.index[cell]];
        if (code == RevealedBlock) {
            code = Block;
        } else if (code == BrokenBlock) {
            platform::playSoundFile("block.mp3");
            code = Empty;
        }
    }
}
