#include "game/ghost.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "platform/session.h"
#include "stage/render.h"
#include "title/time_text.h"

namespace {

// Where the sprite was drawn, in stage pixels: the screen x plus the scroll
// of its own run, so that any other scroll can show it.
struct GhostPlace {
    int x;
    int y;
};

struct GhostRun {
    int stage = -1;  // stageCursor of the run; -1: no run
    std::vector<GhostPlace> places;
    bool cleared = false;
    float seconds = 0.0f;  // its stage clock when it left play
};

GhostRun ghost;

// Beside the heads-up clock, which ends near x 214.
constexpr int kRaceResultX = 230;
constexpr int kRaceResultY = 50;

GhostPlace spritePlace(const Player& player) {
    return {static_cast<int>(player.screenX) + scrollOffset(player.worldX),
            static_cast<int>(player.y)};
}

// The runs met so far while the script plays: the one going on, and the
// first one, kept in case none clears.
struct RunWatch {
    GhostRun current;
    GhostRun first;
    bool inRun = false;
    bool found = false;  // a cleared run has ended: the ghost
};

void endRun(RunWatch& watch) {
    if (!watch.inRun) return;
    watch.inRun = false;
    if (watch.current.cleared) {
        watch.first = std::move(watch.current);
        watch.found = true;
    } else if (watch.first.stage < 0) {
        watch.first = std::move(watch.current);
    }
    watch.current = GhostRun{};
}

void watchPass(RunWatch& watch, const Game& run, bool played, bool startedRun) {
    if (!played) {
        endRun(watch);
        return;
    }
    if (startedRun) {
        endRun(watch);
        if (watch.found) return;
        watch.inRun = true;
        watch.current.stage = run.stageCursor;
    }
    if (!watch.inRun) return;
    GhostRun& current = watch.current;
    current.places.push_back(spritePlace(run.player));
    current.cleared = run.player.cleared == 1;
    current.seconds = run.elapsedSeconds;
}

// Until the script runs out, leaves the loop, has given the ghost's run or
// has been watched for as long as a ghost is.
void playSteps(const script::ScriptSteps& steps, Game& run, RunWatch& watch) {
    std::int64_t watched = 0;
    for (const script::ScriptStep& step : steps) {
        platform::setOffstageActions(step.keys);
        for (long pass = 0; pass < step.passes; ++pass) {
            if (watched++ == kGhostWatchPasses) return;
            const bool played = run.state == Play;
            const bool startedRun = played && run.playFrames == 0;
            if (!runLoopPass(run)) return;
            watchPass(watch, run, played, startedRun);
            if (watch.found) return;
        }
    }
}

long long thousandths(float seconds) {
    // Far beyond any real run, and within what a long long holds.
    constexpr double kLimit = 1e15;
    return static_cast<long long>(
        std::nearbyint(std::clamp(static_cast<double>(seconds), -kLimit, kLimit) * 1000.0));
}

}  // namespace

bool prepareGhost(const script::ScriptSteps& steps, std::int64_t clockStart, const Game& game) {
    Game run = game;
    RunWatch watch;
    platform::goOffstage(clockStart);
    playSteps(steps, run, watch);
    endRun(watch);
    platform::comeBackOnstage();
    resetGameToProgramStart();
    ghost = std::move(watch.first);
    return ghost.stage >= 0;
}

void forgetGhost() { ghost = GhostRun{}; }

void drawGhost(const Game& game) {
    if (ghost.stage != game.stageCursor || ghost.places.empty()) return;
    // Drawn once the frame has been counted: its place is the one kept after
    // the ghost's frame of the same number.
    const auto frame = std::min(static_cast<std::size_t>(std::max(game.playFrames - 1, 0)),
                                ghost.places.size() - 1);
    const GhostPlace& place = ghost.places[frame];
    platform::drawImageAsGhost(place.x - scrollOffset(game.player.worldX), place.y,
                               game.player.graphic);
}

void drawRaceResult(const Game& game, platform::Colour colour) {
    if (game.player.cleared != 1 || ghost.stage != game.stageCursor || !ghost.cleared) return;
    platform::TextLine line;
    line << "ゴースト" << StageTime{ghost.seconds} << "秒 ";
    writeRaceDifference(line, game.elapsedSeconds, ghost.seconds);
    platform::drawText(kRaceResultX, kRaceResultY, line.c_str(), colour);
}

platform::TextLine& writeRaceDifference(platform::TextLine& line, float yours, float ghosts) {
    const long long difference = thousandths(yours) - thousandths(ghosts);
    const long long size = difference < 0 ? -difference : difference;
    line << (difference < 0 ? "-" : "+") << size / 1000 << ".";
    const long long fraction = size % 1000;
    if (fraction < 100) line << "0";
    if (fraction < 10) line << "0";
    return line << fraction << " s";
}
