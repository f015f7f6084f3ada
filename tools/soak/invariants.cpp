/*
 * Checks each loop pass against the state remembered from the pass before and returns the first
 * broken rule as text. startWatch takes the first snapshot; after that checkPass must follow every
 * pass, because counters such as playFrames are compared with their previous values. It runs the
 * checks common to both states first, then those for the title or for play, and finally moves the
 * snapshot on. Besides the game, the checks read the global currentMap, the platform clock and the
 * sounds recorded for the pass, so those records must not be cleared in between.
 */
#include "soak/invariants.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "player/contact.h"
#include "sim/program_start.h"
#include "stage/layouts.h"
#include "stage/render.h"
#include "stage/tile_code.h"
#include "title/best_times.h"
#include "title/title_frame.h"

namespace soak {
namespace {

// A sound played under a name not listed here fails the check, so a new sound has to be added.
constexpr std::string_view kKnownSounds[] = {"jump01.mp3", "respo.mp3", "block.mp3", "clear.mp3",
                                             "op.mp3"};

std::string describe(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string describe(const char* pattern, ...) {
    // Longer messages are cut to 199 characters and stay terminated.
    char text[200];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

// Play only ever breaks blocks and reveals hidden ones, and the frame step
// settles both before the pass ends.
bool cellMayHold(std::int32_t shipped, std::int32_t code) {
    if (code == shipped) return true;
    if (shipped == Block) return code == Empty;
    if (shipped == HiddenBlock) return code == Block || code == Empty;
    return false;
}

std::string checkMapAgainstStage(int stage) {
    // `stage` counts from 0 here, while messages show it from 1.
    const StageMap& shipped = builtinStages[stage];
    for (int cell = 0; cell < kStageCells; ++cell) {
        if (!cellMayHold(shipped[cell], currentMap[cell])) {
            return describe("currentMap cell %d holds %d where stage %d has %d", cell,
                            currentMap[cell], stage + 1, shipped[cell]);
        }
    }
    return {};
}

// Floats are compared exactly, as a title pass should not write them at all. The clear flag is
// left out because checkTitlePass requires it to be 0 whatever it was before.
bool samePlayer(const Player& before, const Player& after) {
    return before.worldX == after.worldX && before.screenX == after.screenX &&
           before.y == after.y && before.jumpCount == after.jumpCount &&
           before.velocityY == after.velocityY && before.deaths == after.deaths;
}

std::string checkTitlePass(const Watch& watch, const Game& game) {
    if (game.playFrames != 0)
        return "a title pass left playFrames at " + std::to_string(game.playFrames);
    if (game.player.cleared != 0) return "a title pass left the clear flag set";
    if (!samePlayer(watch.player, game.player)) return "a title pass moved the player";
    if (currentMap != watch.map) return "a title pass changed currentMap";
    return {};
}

std::string checkPlayPass(Watch& watch, const Game& game, bool clockWrapped) {
    const Player& player = game.player;
    // A remembered playFrames of 0 marks the first play pass of a run. The stage is noted now,
    // before the map check at the end needs it.
    const bool started = watch.playFrames == 0;
    if (started) watch.loadedStage = game.stageCursor;
    if (game.stageCursor != watch.stageCursor) return "the stage cursor moved during play";
    // Holds for the pass that leaves play as well, since the choice of this check depends on the
    // state before the pass.
    if (game.playFrames != watch.playFrames + 1) {
        return describe("playFrames went from %d to %d", watch.playFrames, game.playFrames);
    }
    if (player.y < 0.0f || player.y >= kFloorClampY)
        return describe("y is %g after a play frame", static_cast<double>(player.y));
    // The contact rules may carry the player past the motion's clamps.
    constexpr auto kConveyorReach = static_cast<float>(kConveyorStep);
    if (player.screenX < -kConveyorReach || player.screenX > kScrollAnchorX + kConveyorReach) {
        return describe("screenX is %g", static_cast<double>(player.screenX));
    }
    if (player.worldX < -kWallPush || player.worldX > kGoalX)
        return describe("worldX is %d", player.worldX);
    if (player.jumpCount < 0 || player.jumpCount > kMaxJumps)
        return describe("jumpCount is %d", player.jumpCount);
    if (player.cleared != 0 && player.cleared != 1)
        return describe("cleared is %d", player.cleared);
    if (player.column < 0 || player.column >= kScreenColumns)
        return describe("column is %d", player.column);
    if (player.screenIndex < 0 || player.screenIndex >= kStageScreens) {
        return describe("screenIndex is %d", player.screenIndex);
    }
    // A new run counts from 0, not from the watch, which may still hold the previous run's total:
    // after a run with 7 deaths, a first pass with 0 is fine.
    const int deathsBefore = started ? 0 : watch.deaths;
    if (player.deaths < deathsBefore || player.deaths > deathsBefore + kMostDeathsPerFrame) {
        return describe("deaths went from %d to %d in one frame", deathsBefore, player.deaths);
    }
    // The stage clock runs on the 31-bit platform clock, so it steps back
    // only on the pass where that clock wraps.
    const float elapsedBefore = started ? 0.0f : watch.elapsedSeconds;
    if (!clockWrapped && game.elapsedSeconds < elapsedBefore) {
        return describe("the stage clock went back from %g to %g",
                        static_cast<double>(elapsedBefore),
                        static_cast<double>(game.elapsedSeconds));
    }
    return checkMapAgainstStage(watch.loadedStage);
}

std::string checkAnyPass(const Game& game) {
    if (game.state != Title && game.state != Play)
        return describe("gameState is %d", static_cast<int>(game.state));
    // Checked before any play check, which uses the cursor as an index into the built-in stages.
    if (game.stageCursor < 0 || game.stageCursor >= kStageCount) {
        return describe("stageCursor is %d", game.stageCursor);
    }
    for (int stage = 0; stage < kStageCount; ++stage) {
        for (int rank = 0; rank < kRanks; ++rank) {
            // A rank holds either both placeholders or a real clear: a time below kUnsetTime with
            // no negative death count. A placeholder time beside a real death count is broken.
            const float time = game.best.times[stage][rank];
            const int deaths = game.best.deaths[stage][rank];
            // A clear is only taken when faster than the placeholder.
            const bool valid =
                time == kUnsetTime ? deaths == kUnsetDeaths : time < kUnsetTime && deaths >= 0;
            if (!valid) {
                return describe("best times: stage %d rank %d holds %g s, %d deaths", stage + 1,
                                rank + 1, static_cast<double>(time), deaths);
            }
            // Equal times may stand next to each other: 40.5 above 40.5 holds, 41.0 above 40.5
            // does not. Unset ranks hold the largest time allowed, so they have to come last.
            if (rank > 0 && game.best.times[stage][rank - 1] > time) {
                return describe("best times: stage %d rank %d is faster than the rank above",
                                stage + 1, rank + 1);
            }
        }
    }
    for (const std::string& sound : headless::soundsPlayed()) {
        bool known = false;
        for (std::string_view name : kKnownSounds) known = known || sound == name;
        if (!known) return "an unknown sound was played: " + sound;
    }
    return {};
}

// Leaves loadedStage alone, which changes only on the first play pass of a run.
void advance(Watch& watch, const Game& game, int clockMs) {
    watch.state = game.state;
    watch.stageCursor = game.stageCursor;
    watch.playFrames = game.playFrames;
    watch.deaths = game.player.deaths;
    watch.elapsedSeconds = game.elapsedSeconds;
    watch.clockMs = clockMs;
    watch.player = game.player;
    watch.map = currentMap;
}

}  // namespace

void resetGame(std::int64_t clockStart) {
    // The reset comes first, so that switching recording off is the last word on it.
    sim::resetToProgramStart(clockStart);
    headless::setRecordDrawing(false);
}

Watch startWatch(const Game& game) {
    Watch watch{};
    watch.loadedStage = -1;
    advance(watch, game, platform::clockMs());
    return watch;
}

std::string checkPass(Watch& watch, const Game& game) {
    // Read once, so that the wrap test and the stored value agree. A reading below the last one
    // counts as a wrap.
    const int clockMs = platform::clockMs();
    const bool clockWrapped = clockMs < watch.clockMs;
    std::string broken = checkAnyPass(game);
    if (broken.empty()) {
        // The remembered state tells which frame just ran; game.state may already be the next one.
        // The pass that starts a stage is thus still checked as a title pass.
        broken = watch.state == Title ? checkTitlePass(watch, game)
                                      : checkPlayPass(watch, game, clockWrapped);
    }
    // Moves on even when a rule broke, so a caller that continues compares the next pass with this
    // one.
    advance(watch, game, clockMs);
    return broken;
}

}  // namespace soak
