// The bound is the exact answer of a relaxed game: one whose player can do
// everything the real one can in a frame, and more, so that no real clear is
// faster than the relaxed one. The relaxed player is only its worldX, two
// counters standing for its jumps, and the stage's cells read column by
// column, never changed:
//
// - worldX, not screenX, is what the goal line reads, and only the motion
//   and the contact rules move it: walking by 5 either way (or not at all),
//   a right conveyor under the player by +6 (only once worldX > 288: before
//   that a conveyor carries the sprite, not the stage), a wall by +5 when the
//   player's own cell is a Block (the other wall push is -5), the warp block
//   to 3262 (then conveyor and wall as above), a death to the start. The
//   relaxed player may instead end its frame at any worldX below the most
//   these allow: whatever the real one does, it ends no further right.
// - The cells a frame reads are those of the column the motion put the
//   player in and the next: worldX / 32 once worldX > 288, before that any
//   of columns 0 to 9 (screenX, at most 288, places the player then), and
//   any row: a right conveyor, spring or warp block in rows 1 to 14 of them
//   counts as under the player. A Block or HiddenBlock (which a bump turns
//   into a Block) in rows 1 to 13 of the player's column counts as its own
//   cell. Row 14 does only in the frame that passes the goal line: a player
//   whose cell is in row 14 has y >= 448 and dies in that frame, so its push
//   only precedes a death, unless the goal line, which the rules check
//   first, is passed with it.
// - Row 0 is different when it is sealed: every row 0 cell a Block, Spike or
//   CeilingSpike, and no right conveyor or warp block in row 1. A player
//   reaches row 0 only moving up, and moving up into a Block bumps it, which
//   stops the rise (velocity 0, y 32); staying in row 0 while not rising
//   needs a row 0 cell it survives in that is not a Block, and entering a
//   Block beside it then needs more than walking speed, since walking into
//   a wall is pushed back by as much. So in a sealed row 0 a Block is the
//   player's cell only in a bump, and a bump needs an upward velocity: a
//   jump (at least 12 frames after the last, the jump's repeat time of 200
//   ms at 16, 17, 17 ms a frame) or a spring; the relaxed player keeps such
//   a velocity until it bumps. Columns 0 to 10, where the column read jumps
//   from screenX's to worldX's when the stage starts to scroll, and an
//   unsealed row 0 count like rows 1 to 13.
// - Jump counts, landing, gravity, heights, spikes, the map's changes and
//   the clock are ignored: each only takes moves away. A death restarts the
//   relaxed player with a jump and an upward velocity at hand.
//
// The relaxed game's fewest frames to pass the goal line are found backward
// from it, level by level: a state needs L + 1 frames when one frame takes it
// to where, among states needing at most L, the leftmost one with the jump
// counters it would have lies at or below the worldX it may end at.
#include "solve/lower_bound.h"

#include <algorithm>
#include <array>
#include <climits>

#include "player/contact.h"
#include "stage/render.h"
#include "stage/tile_code.h"

namespace solve {
namespace {

constexpr int kWalk = 5;
constexpr int kConveyor = kConveyorStep;
constexpr int kPush = kWallPush;
constexpr int kJumpRepeatFrames = 12;
// Jump counters: frames since the last jump, 1 to 12 (12: a jump may come),
// and whether an upward velocity is at hand.
constexpr int kCounters = kJumpRepeatFrames * 2;
constexpr int kReady = kCounters - 1;  // 12 frames and rising
// Columns the unscrolled player may read: screenX / 32 is at most 9.
constexpr int kUnscrolledColumns = kScrollAnchorX / kTileSize + 1;
// Columns where the column read may jump as the stage starts to scroll.
constexpr int kScrollStartColumns = kUnscrolledColumns + 1;
constexpr int kFloorRow = kStageRows - 1;
constexpr int kUnreached = INT_MAX / 4;

int counters(int sinceJump, bool rising) { return (sinceJump - 1) * 2 + (rising ? 1 : 0); }

// As readCell reads the live map: outside the stage every cell is Empty.
std::int32_t cellOf(const StageMap& map, int stageColumn, int row) {
    const int screen = stageColumn / kScreenColumns;
    const int column = stageColumn % kScreenColumns;
    if (!isInsideStage(screen, row, column)) return Empty;
    return map[static_cast<std::size_t>(cellIndex(screen, row, column))];
}

// What the cells one frame may read allow, for one position after walking.
struct Reach {
    bool push = false;         // a wall push from a Block in rows 1 to 13 (or an open row 0)
    bool lastPush = false;     // a wall push from a Block in any row, with the goal line passed
    bool bumpPush = false;     // a wall push from a Block of a sealed row 0, in a bump
    bool conveyor = false;     // a right conveyor moving worldX
    bool anyConveyor = false;  // a right conveyor, which moves worldX after a warp
    bool spring = false;
    bool warp = false;
};

bool isBlockLike(std::int32_t code) { return code == Block || code == HiddenBlock; }

bool rowZeroSealed(const StageMap& map) {
    for (int column = 0; column < kStageColumns; ++column) {
        const std::int32_t top = cellOf(map, column, 0);
        if (top != Block && top != Spike && top != CeilingSpike) return false;
        const std::int32_t below = cellOf(map, column, 1);
        if (below == ConveyorRight || below == WarpBlock) return false;
    }
    return true;
}

Reach reachAfterWalk(const StageMap& map, bool sealed, int walkedX) {
    const bool scrolled = walkedX > kScrollAnchorX;
    const int firstColumn = scrolled ? walkedX / kTileSize : 0;
    const int lastColumn = scrolled ? firstColumn : kUnscrolledColumns - 1;
    Reach reach;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        for (int row = 0; row < kFloorRow; ++row) {
            if (!isBlockLike(cellOf(map, column, row))) continue;
            reach.lastPush = true;
            if (row == 0 && sealed && column >= kScrollStartColumns) {
                reach.bumpPush = true;
            } else {
                reach.push = true;
            }
        }
        if (isBlockLike(cellOf(map, column, kFloorRow))) reach.lastPush = true;
        for (int under = column; under <= column + 1; ++under) {
            for (int row = 1; row < kStageRows; ++row) {
                const std::int32_t code = cellOf(map, under, row);
                reach.anyConveyor = reach.anyConveyor || code == ConveyorRight;
                reach.spring = reach.spring || code == Spring;
                reach.warp = reach.warp || code == WarpBlock;
            }
        }
    }
    reach.conveyor = scrolled && reach.anyConveyor;
    return reach;
}

// Where one frame may take a state: the furthest worldX for each jump
// counters it may end with, -1 for those it cannot.
struct Moves {
    std::array<int, kCounters> furthest{};
    bool clears = false;  // the goal line may be passed in the frame
};

void addMove(Moves& moves, int endX, int endCounters) {
    moves.furthest[endCounters] = std::max(moves.furthest[endCounters], endX);
}

Moves movesFrom(const std::array<Reach, 3>& reaches, const std::array<int, 3>& walked, int state) {
    Moves moves;
    moves.furthest.fill(-1);
    const int sinceJump = state / 2 + 1;
    const bool rising = (state % 2) != 0;
    for (int option = 0; option < 3; ++option) {
        const Reach& reach = reaches[option];
        const int carried = walked[option] + (reach.conveyor ? kConveyor : 0);
        if (carried + (reach.lastPush ? kPush : 0) > kGoalLineX) moves.clears = true;
        for (int jumped = 0; jumped <= (sinceJump == kJumpRepeatFrames ? 1 : 0); ++jumped) {
            const bool risingNow = rising || jumped != 0;
            const int nextSince = jumped != 0 ? 1 : std::min(sinceJump + 1, kJumpRepeatFrames);
            const auto land = [&](int pushed, bool risingAfter) {
                int endX = carried + pushed;
                if (reach.warp) {
                    const int warped = kWarpTargetX + (reach.anyConveyor ? kConveyor : 0);
                    endX = std::max(endX, warped + pushed);
                }
                addMove(moves, endX, counters(nextSince, reach.spring || risingAfter));
            };
            land(reach.push ? kPush : 0, risingNow);
            if (reach.bumpPush && risingNow) land(kPush, false);
        }
    }
    return moves;
}

}  // namespace

ClearBound computeClearBound(const StageMap& map, int startX) {
    const bool sealed = rowZeroSealed(map);
    const int positions = kGoalLineX + 1;
    std::vector<Moves> moves(static_cast<std::size_t>(positions) * kCounters);
    for (int x = 0; x < positions; ++x) {
        std::array<int, 3> walked{std::max(0, x - kWalk), x, x + kWalk};
        std::array<Reach, 3> reaches{};
        for (int option = 0; option < 3; ++option) {
            reaches[option] = reachAfterWalk(map, sealed, walked[option]);
        }
        for (int state = 0; state < kCounters; ++state) {
            moves[static_cast<std::size_t>(x) * kCounters + state] =
                movesFrom(reaches, walked, state);
        }
    }

    std::vector<int> frames(moves.size(), kUnreached);
    std::vector<std::size_t> open;
    open.reserve(moves.size());
    for (std::size_t at = 0; at < moves.size(); ++at) {
        const auto& furthest = moves[at].furthest;
        if (moves[at].clears || *std::max_element(furthest.begin(), furthest.end()) > kGoalLineX) {
            frames[at] = 1;
        } else {
            open.push_back(at);
        }
    }
    // leftmost[c]: the least worldX of a state with counters c settled so far.
    std::array<int, kCounters> leftmost{};
    for (int level = 1; !open.empty(); ++level) {
        leftmost.fill(INT_MAX);
        for (std::size_t at = 0; at < frames.size(); ++at) {
            if (frames[at] > level) continue;
            const int state = static_cast<int>(at % kCounters);
            leftmost[state] = std::min(leftmost[state], static_cast<int>(at / kCounters));
        }
        const bool deathReaches = startX >= leftmost[kReady];
        std::size_t kept = 0;
        for (const std::size_t at : open) {
            bool reaches = deathReaches;
            for (int state = 0; state < kCounters && !reaches; ++state) {
                reaches = moves[at].furthest[state] >= leftmost[state];
            }
            if (reaches) {
                frames[at] = level + 1;
            } else {
                open[kept++] = at;
            }
        }
        if (kept == open.size()) break;  // the rest can never pass the goal line
        open.resize(kept);
    }

    ClearBound bound(static_cast<std::size_t>(positions));
    for (int x = 0; x < positions; ++x) {
        bound[static_cast<std::size_t>(x)] =
            frames[static_cast<std::size_t>(x) * kCounters + kReady];
    }
    return bound;
}

int boundAt(const ClearBound& bound, int worldX) {
    const int last = static_cast<int>(bound.size()) - 1;
    return bound[static_cast<std::size_t>(std::clamp(worldX, 0, last))];
}

}  // namespace solve
