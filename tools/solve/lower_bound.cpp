// The bound is the exact answer of a relaxed game: one whose player can do
// everything the real one can in a frame, and more, so that no real clear is
// faster than the relaxed one. The relaxed player is its worldX, the row the
// top of its sprite ended the frame in (y / 32), how many rows its rise may
// still climb, its jump count, and the stage's cells as first drawn.
//
// Rows, not heights: a live player ends a frame with y in 0 to 447 (448 is a
// death; above 0 the screen top stops it). Falling starts from rest at y >= 0
// and gains 1 a frame, so a player still alive falls at most 30 pixels in a
// frame; rising is at most 29 (a spring's -30, less a frame of gravity). So
// the row the motion puts the player in is at most one from the row it ended
// the last frame in; landing keeps that row, a bump moves it one down, a
// death puts it in row 2 (y 64). A jump (-15) rises 14 + 13 + ... + 1 = 105
// pixels at most, so from anywhere in a row it reaches at most 4 rows up;
// a spring (-30) may reach any row.
//
// A frame of the relaxed game, from (worldX, row r, rise, jump count):
// - Walking moves worldX by 5 either way or not at all (never below 0).
// - A jump is possible while the jump count is below 2; it adds 1 to it and
//   starts a rise of 4 rows. Falling, even the pixel a standing player sinks,
//   makes the count at least 1; landing makes it 0, a spring 1. The jump's
//   200 ms repeat time is ignored.
// - A frame moves up if it jumps, or, with a rise in hand, if the relaxed
//   player chooses: then the row is r - 1 (while the rise has rows left) or
//   r; otherwise r or r + 1. A frame that does not move up ends the rise.
// - The cells read are the player's column (worldX / 32 once worldX > 288;
//   before that screenX places the player, and any of columns 0 to 9 may be
//   read) and the next, in that row and the row below. (The tiles named
//   below are those stage/tiles.h gives each property today: the bound
//   reads the properties, never the codes.) A Block may since
//   have been broken and a HiddenBlock revealed, so each rule either could
//   fire is the relaxed player's to take or leave:
//   * Landing, when a Block, HiddenBlock, conveyor or warp block is below:
//     the row is kept, the rise ends; a right conveyor adds 6 to worldX once
//     worldX > 288 (a left one is ignored), a warp block sends worldX to
//     3262 first.
//   * The wall push: +5 when the player's own cell is a Block or HiddenBlock.
//     The other push, -5 when the cell right of it is a Block, is ignored.
//   * A bump, in a frame moving up and not landing, with a Block or
//     HiddenBlock in the row: the rise ends and the player ends one row
//     lower.
//   * A spring below starts a rise that may reach any row and sets the jump
//     count to 1 (more than the relaxed player had, whatever it had).
//   FakeBlock, Ball, Pole and Flag fire no rule.
// - Row 0, when sealed (every cell a Block, HiddenBlock, Spike or
//   CeilingSpike, and nothing in row 1 to land on or bounce from), gives a
//   push only with a bump from column 12 on, and may be bumped anywhere.
//   Why: a player reaches row 0 only moving up, and moving up into a Block
//   bumps it; one that got in through broken blocks stays fewer than 8
//   frames, falling, with nothing to land on. Walking into a Block to its
//   right pushes it back by as much as it walked; walking left into one
//   pushes it out again, so a player inside a row 0 block there never gets
//   further right than walking every frame would have taken it: the relaxed
//   player, walking right and reading cells that neither land nor bounce it,
//   keeps up with it. The exception is a player that got into row 0
//   unscrolled (where screenX places it and walls do not hold it): at 10
//   pixels a frame for at most 7 frames from worldX 298 at the latest, it
//   is out of the blocks before column 12.
// - The goal line is passed when worldX ends the frame above 4430. A frame
//   in row 14 (y >= 448) ends in a death, though its goal line, checked
//   first, counts. Spikes are ignored. A death, which the relaxed player may
//   take in any frame, restarts it at the start's worldX in row 2, not
//   rising, with a jump count of 1.
// - The relaxed player may end a frame at any worldX below the most these
//   allow: whatever the real one does, it ends no further right.
// Each relaxed choice only adds moves; and a rise with more rows, or a lower
// jump count, the rest the same, can do whatever one with fewer rows or a
// higher count can, which is why a spring may stand for what it replaces.
//
// The relaxed game's fewest frames to pass the goal line are found backward
// from it, level by level: a state needs L + 1 frames when one frame takes it
// to where, among states needing at most L, the leftmost one with the same
// row, rise and jump count lies at or below the worldX it may end at. A real
// state at worldX x needs no fewer frames than the least of the relaxed
// states at x.
#include "solve/lower_bound.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "player/contact.h"
#include "stage/render.h"
#include "stage/tiles.h"

namespace solve {
namespace {

constexpr int kWalk = 5;
// The rows a live player ends a frame in: row 14 is y >= 448, a death.
constexpr int kLiveRows = kStageRows - 1;
constexpr int kJumpCounts = kMaxJumps + 1;
// A jump's rise: velocity -15, then gravity 1 a frame, so 14 + 13 + ... + 1
// = 105 pixels at most, which from anywhere in a row reaches 4 rows up.
constexpr int kJumpRows = 4;
// A spring's rise (velocity -30: 435 pixels) reaches any row.
constexpr int kSpringRows = kLiveRows;
// Rise states: 0 not moving up, 1 + rows still to climb for a jump, and one
// for a spring's.
constexpr int kRises = kJumpRows + 3;
constexpr int kSpringRise = kRises - 1;
constexpr int kVerticals = kLiveRows * kRises * kJumpCounts;
constexpr int kRespawnRow = 2;
// Columns the unscrolled player may read: screenX / 32 is at most 9.
constexpr int kUnscrolledColumns = kScrollAnchorX / kTileSize + 1;
// From this column on, a sealed row 0 gives a push only in a bump: before
// it, a player that got into row 0 unscrolled (where the rules read screenX's
// column and walls do not hold it) may still be inside its blocks (seven
// frames at most, 10 pixels a frame, from worldX 298 at the latest).
constexpr int kSealedFromColumn = 12;
// The cells read once unscrolled, stood for by one more column key.
constexpr int kUnscrolledKey = kStageColumns;
// The most a frame moves worldX right but for the warp.
constexpr int kMostGain = kWalk + kConveyorStep + kWallPush;
constexpr int kWarpReach = kWarpTargetX + kConveyorStep + kWallPush;
constexpr std::uint16_t kOpen = UINT16_MAX;
constexpr int kUnreached = INT_MAX / 4;

// Everything of the relaxed player but its worldX, as one index.
struct Vertical {
    int row = 0;
    int rise = 0;  // 0 not moving up; else 1 + the rows it may still climb
    // (kSpringRise: any)
    int jumps = 0;  // the jump count: 0 landed, 2 no jump until landing
};

int indexOf(const Vertical& vertical) {
    return (vertical.row * kRises + vertical.rise) * kJumpCounts + vertical.jumps;
}

Vertical verticalAt(int index) {
    Vertical vertical;
    vertical.jumps = index % kJumpCounts;
    index /= kJumpCounts;
    vertical.rise = index % kRises;
    vertical.row = index / kRises;
    return vertical;
}

// As readCell reads the live map: outside the stage every cell is Empty.
std::int32_t cellOf(const StageMap& map, int stageColumn, int row) {
    const int screen = stageColumn / kScreenColumns;
    const int column = stageColumn % kScreenColumns;
    if (!isInsideStage(screen, row, column)) return Empty;
    return map[static_cast<std::size_t>(cellIndex(screen, row, column))];
}

// The bound reads each tile through the table's properties, so it must
// know them all: a property added to Tile breaks this binding, and then
// belongs in the relaxed game (or in the list of those it may ignore, with
// the reason). Each one here:
// - footing, hit (with the `becomes` of what it leaves), springs, warps:
//   modelled
//   (mayHave, flagsOfColumn);
// - wall: the push out of the player's own cell is modelled, the one out of
//   the cell right of it, which only moves the player left, is ignored;
// - conveyor: one carrying right is modelled, one carrying left is ignored;
// - killsBelow, killsInRow: ignored, as the relaxed player may die in any
//   frame; they seal row 0 (rowZeroSealed);
// - code, letter, name, picture, the palette's: not rules.
constexpr bool boundModels(const Tile& tile) {
    [[maybe_unused]] const auto& [code, letter, name, picture, paletteSlot, paletteName,
                                  paletteMark, footing, wall, hit, becomes, killsBelow, killsInRow,
                                  springs, warps, conveyor] = tile;
    const bool knownHit =
        hit == HitFromBelow::Nothing || hit == HitFromBelow::Breaks || hit == HitFromBelow::Reveals;
    // A conveyor carries kConveyorStep a frame, which kMostGain counts once.
    return knownHit && conveyor >= -1 && conveyor <= 1;
}

constexpr bool boundModelsEveryTile() {
    for (const Tile& tile : kTiles) {
        if (!boundModels(tile)) return false;
    }
    return true;
}
static_assert(boundModelsEveryTile(), "a tile has a property the lower bound does not model");

// Whether a cell that starts the stage as `code` may have the property
// `has` when a frame reads it: cells change only by a bump from below (a
// broken block is gone once drawn, a hidden one becomes a Block), so what
// the cell may be is its code and what bumps leave of it.
template <typename Has>
bool mayHave(std::int32_t code, Has&& has) {
    for (std::size_t step = 0; step <= kTiles.size(); ++step) {
        if (has(tileOf(code))) return true;
        const int next = tileOf(struckCode(code)).becomes;
        if (next == code) return false;
        code = next;
    }
    return false;
}

bool mayBeWall(std::int32_t code) {
    return mayHave(code, [](const Tile& tile) { return tile.wall; });
}

bool mayStrike(std::int32_t code) {
    return mayHave(code, [](const Tile& tile) { return tile.hit != HitFromBelow::Nothing; });
}

bool mayBeFooting(std::int32_t code) {
    return mayHave(code, [](const Tile& tile) { return tile.footing; });
}

bool mayCarryRight(std::int32_t code) {
    return mayHave(code, [](const Tile& tile) { return tile.conveyor > 0; });
}

bool mayWarp(std::int32_t code) {
    return mayHave(code, [](const Tile& tile) { return tile.warps; });
}

bool maySpring(std::int32_t code) {
    return mayHave(code, [](const Tile& tile) { return tile.springs; });
}

// What the cells a frame reads in one row may do, for a column key.
enum CellFlag : std::uint8_t {
    kOwnBlock = 1,  // the player's own cell may be a Block: a push
    kStrikes = 2,   // the row may hold a Block: a bump
    kFooting = 4,   // the row below may be stood on: landing
    kRightConveyor = 8,
    kWarp = 16,
    kSpring = 32,
};

using RowFlags = std::array<std::uint8_t, kStageRows>;

RowFlags flagsOfColumn(const StageMap& map, int column) {
    RowFlags flags{};
    for (int row = 0; row < kStageRows; ++row) {
        std::uint8_t flag = 0;
        if (mayBeWall(cellOf(map, column, row))) flag |= kOwnBlock;
        for (int read = column; read <= column + 1; ++read) {
            if (mayStrike(cellOf(map, read, row))) flag |= kStrikes;
            const std::int32_t below = cellOf(map, read, row + 1);
            if (mayBeFooting(below)) flag |= kFooting;
            if (mayCarryRight(below)) flag |= kRightConveyor;
            if (mayWarp(below)) flag |= kWarp;
            if (maySpring(below)) flag |= kSpring;
        }
        flags[static_cast<std::size_t>(row)] = flag;
    }
    return flags;
}

struct Relaxed {
    std::vector<RowFlags> flags;  // by column key: a stage column, or kUnscrolledKey
    bool sealed = false;          // row 0 sealed (see rowZeroSealed)
};

// Row 0 sealed: every cell one that a head bumps (a Block, HiddenBlock) or
// that kills in the player's row (Spike, CeilingSpike), and nothing in row
// 1 a player in row 0 could land on or bounce from.
bool rowZeroSealed(const StageMap& map) {
    for (int column = 0; column < kStageColumns; ++column) {
        const Tile& top = tileOf(cellOf(map, column, 0));
        if (top.hit == HitFromBelow::Nothing && !top.killsInRow) return false;
        const std::int32_t below = cellOf(map, column, 1);
        if (mayBeFooting(below) || maySpring(below)) return false;
    }
    return true;
}

Relaxed relaxedCells(const StageMap& map) {
    Relaxed relaxed;
    relaxed.sealed = rowZeroSealed(map);
    relaxed.flags.resize(kStageColumns + 1);
    for (int column = 0; column < kStageColumns; ++column) {
        relaxed.flags[static_cast<std::size_t>(column)] = flagsOfColumn(map, column);
    }
    RowFlags& unscrolled = relaxed.flags[kUnscrolledKey];
    for (int column = 0; column < kUnscrolledColumns; ++column) {
        for (int row = 0; row < kStageRows; ++row) {
            unscrolled[static_cast<std::size_t>(row)] |=
                relaxed.flags[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
        }
    }
    return relaxed;
}

const RowFlags& rowFlagsAt(const Relaxed& relaxed, int walkedX) {
    const int key = walkedX > kScrollAnchorX ? walkedX / kTileSize : kUnscrolledKey;
    return relaxed.flags[static_cast<std::size_t>(std::min(key, kUnscrolledKey))];
}

// Calls `move(endX, endVertical)` for each end of a frame from (x,
// vertical), the furthest worldX of each way; stops and returns true once a
// call does, or once the goal line may be passed.
template <typename Move>
bool anyMove(const Relaxed& relaxed, int x, int vertical, Move&& move) {
    const Vertical from = verticalAt(vertical);
    const int row = from.row;
    const bool canJump = from.jumps < kMaxJumps;
    for (int walk = -kWalk; walk <= kWalk; walk += kWalk) {
        const int walkedX = std::max(0, x + walk);
        const RowFlags& flags = rowFlagsAt(relaxed, walkedX);
        for (int jumped = 0; jumped <= (canJump ? 1 : 0); ++jumped) {
            // A jump counts; falling, even a pixel from standing, counts as one.
            const int airJumps = std::max(from.jumps + jumped, 1);
            // The rows the rise in hand may still climb; -1: not moving up.
            const int risingRows = jumped != 0                ? kJumpRows
                                   : from.rise == kSpringRise ? kSpringRows
                                                              : from.rise - 1;
            for (int up = jumped; up <= (risingRows >= 0 ? 1 : 0); ++up) {
                const int firstRow = up != 0 ? std::max(0, row - (risingRows > 0 ? 1 : 0)) : row;
                const int lastRow = up != 0 ? row : row + 1;
                for (int motionRow = firstRow; motionRow <= lastRow; ++motionRow) {
                    int riseLeft = 0;
                    if (up != 0) {
                        riseLeft = jumped == 0 && from.rise == kSpringRise
                                       ? kSpringRise
                                       : 1 + risingRows - (row - motionRow);
                    }
                    const std::uint8_t flag = flags[static_cast<std::size_t>(motionRow)];
                    // In a sealed row 0 a push comes only with a bump, which may
                    // come anywhere (lower_bound.cpp's head says why).
                    const bool bumpOnly = relaxed.sealed && motionRow == 0 &&
                                          walkedX > kScrollAnchorX &&
                                          walkedX / kTileSize >= kSealedFromColumn;
                    const int push = (flag & kOwnBlock) != 0 ? kWallPush : 0;
                    const int freePush = bumpOnly ? 0 : push;
                    const bool spring = (flag & kSpring) != 0;
                    // A spring sets the jump count to 1 and starts a rise, which
                    // leaves the relaxed player at least the moves it had.
                    const auto end = [&](int endRow, int rise, int jumps) {
                        return indexOf({endRow, spring ? kSpringRise : rise,
                                        spring ? std::min(jumps, 1) : jumps});
                    };
                    const bool dies = motionRow >= kLiveRows;
                    // Not landing: the row is kept, or a bump moves it down.
                    const int keptX = walkedX + freePush;
                    if (keptX > kGoalLineX) return true;
                    if (!dies && move(keptX, end(motionRow, riseLeft, airJumps))) return true;
                    if (up != 0 && ((flag & kStrikes) != 0 || bumpOnly)) {
                        if (walkedX + push > kGoalLineX) return true;
                        if (motionRow + 1 < kLiveRows &&
                            move(walkedX + push, end(motionRow + 1, 0, airJumps)))
                            return true;
                    }
                    if ((flag & kFooting) == 0) continue;
                    const int conveyor = (flag & kRightConveyor) != 0 ? kConveyorStep : 0;
                    int landedX = walkedX + (walkedX > kScrollAnchorX ? conveyor : 0);
                    if ((flag & kWarp) != 0) landedX = std::max(landedX, kWarpTargetX + conveyor);
                    landedX += freePush;
                    if (landedX > kGoalLineX) return true;
                    if (!dies && move(landedX, end(motionRow, 0, 0))) return true;
                }
            }
        }
    }
    return false;
}

}  // namespace

ClearBound computeClearBound(const StageMap& map, int startX) {
    const Relaxed relaxed = relaxedCells(map);
    const int positions = kGoalLineX + 1;
    const auto index = [](int x, int vertical) {
        return static_cast<std::size_t>(x) * kVerticals + static_cast<std::size_t>(vertical);
    };
    std::vector<std::uint16_t> frames(static_cast<std::size_t>(positions) * kVerticals, kOpen);

    // A frame from x reads the cells of x - 5 to x + 5; any of those may warp.
    std::vector<bool> warpNear(static_cast<std::size_t>(positions), false);
    for (int x = 0; x < positions; ++x) {
        for (int walk = -kWalk; walk <= kWalk; walk += kWalk) {
            for (const std::uint8_t flag : rowFlagsAt(relaxed, std::max(0, x + walk))) {
                if ((flag & kWarp) != 0) warpNear[static_cast<std::size_t>(x)] = true;
            }
        }
    }

    // The states still open, by worldX, and those that may warp, which the
    // level's frontier does not limit.
    std::vector<std::uint32_t> open;
    std::vector<std::uint32_t> openWarp;
    std::array<int, kVerticals> leftmost{};
    leftmost.fill(positions);
    const auto settle = [&](int x, int vertical, int level) {
        frames[index(x, vertical)] = static_cast<std::uint16_t>(level);
    };
    for (int x = 0; x < positions; ++x) {
        for (int vertical = 0; vertical < kVerticals; ++vertical) {
            if (anyMove(relaxed, x, vertical, [](int, int) { return false; })) {
                settle(x, vertical, 1);
                int& least = leftmost[static_cast<std::size_t>(vertical)];
                least = std::min(least, x);
            } else {
                const auto at = static_cast<std::uint32_t>(index(x, vertical));
                (warpNear[static_cast<std::size_t>(x)] ? openWarp : open).push_back(at);
            }
        }
    }

    const int respawn = indexOf({kRespawnRow, 0, 1});
    std::array<int, kVerticals> nextLeftmost = leftmost;
    for (int level = 1; !open.empty() || !openWarp.empty(); ++level) {
        if (level + 1 >= kOpen) break;
        const bool deathReaches = startX >= leftmost[static_cast<std::size_t>(respawn)];
        const int frontier = *std::min_element(leftmost.begin(), leftmost.end());
        bool settledAny = false;
        const auto tryState = [&](std::uint32_t at) {
            const int x = static_cast<int>(at / kVerticals);
            const int vertical = static_cast<int>(at % kVerticals);
            const bool reaches =
                deathReaches || anyMove(relaxed, x, vertical, [&](int endX, int endVertical) {
                    return endX >= leftmost[static_cast<std::size_t>(endVertical)];
                });
            if (!reaches) return false;
            settle(x, vertical, level + 1);
            int& least = nextLeftmost[static_cast<std::size_t>(vertical)];
            least = std::min(least, x);
            settledAny = true;
            return true;
        };
        // Left of the frontier by more than a frame's gain, no state can
        // reach one settled so far (but by a death).
        std::size_t first = open.size();
        while (first > 0 &&
               (deathReaches ||
                static_cast<int>(open[first - 1] / kVerticals) + kMostGain >= frontier)) {
            --first;
        }
        std::size_t kept = first;
        for (std::size_t at = first; at < open.size(); ++at) {
            if (!tryState(open[at])) open[kept++] = open[at];
        }
        open.resize(kept);
        // A warp ends a frame at most at kWarpReach.
        const bool warpReaches = deathReaches || frontier <= kWarpReach;
        std::size_t keptWarp = 0;
        for (const std::uint32_t at : openWarp) {
            const bool near = static_cast<int>(at / kVerticals) + kMostGain >= frontier;
            if (!(warpReaches || near) || !tryState(at)) openWarp[keptWarp++] = at;
        }
        openWarp.resize(keptWarp);
        if (!settledAny) break;  // the rest can never pass the goal line
        leftmost = nextLeftmost;
    }

    ClearBound bound(static_cast<std::size_t>(positions), 0);
    for (int x = 0; x < positions; ++x) {
        int least = kOpen;
        for (int vertical = 0; vertical < kVerticals; ++vertical) {
            least = std::min<int>(least, frames[index(x, vertical)]);
        }
        bound[static_cast<std::size_t>(x)] = least == kOpen ? kUnreached : least;
    }
    return bound;
}

int boundAt(const ClearBound& bound, int worldX) {
    const int last = static_cast<int>(bound.size()) - 1;
    return bound[static_cast<std::size_t>(std::clamp(worldX, 0, last))];
}

}  // namespace solve
