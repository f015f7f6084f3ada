// pyoko-soak: plays the real frame loop on the headless platform for a long
// time with seeded random keys, the way a restless player would: mostly
// running right and jumping, sometimes backing off, now and then giving up
// to the title and picking another stage. Every pass is checked against what
// the game guarantees; the first broken promise stops the run with the seed
// and pass that reproduce it.
//
// Random keys alone rarely get past the first traps, so most runs first
// replay the keys of the furthest run so far on that stage and only then
// improvise, the way a player learns a stage: the far end, the warp and the
// clear sequence get soaked too.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/option_values.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/program_signals.h"
#include "soak/invariants.h"
#include "stage/stage_map.h"
#include "title/best_times.h"

namespace {

using headless::HeldBackspace;
using headless::HeldLeft;
using headless::HeldRight;
using headless::HeldSpace;

struct Options {
    long long passes = 100000;
    std::uint64_t seed = 1;
};

// splitmix64: tiny, and the same sequence on every compiler and library.
struct Random {
    std::uint64_t state;
};

std::uint64_t next(Random& random) {
    std::uint64_t z = (random.state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int below(Random& random, int bound) { return static_cast<int>(next(random) % bound); }

struct WeightedKeys {
    int weight;
    int keys;
};

// Play keys, weighted towards making progress through the stage.
constexpr std::array<WeightedKeys, 8> kPlayKeys = {{
    {34, HeldRight},
    {30, HeldRight | HeldSpace},
    {10, HeldSpace},
    {10, 0},
    {7, HeldLeft},
    {5, HeldLeft | HeldSpace},
    {2, HeldLeft | HeldRight},
    {2, HeldLeft | HeldRight | HeldSpace},
}};

// A run that has not got further for this long, or died after its replay
// (back at the start, it would only walk ground already walked), is given
// up once the player stands: the next run then starts at rest, as the
// replayed one did.
constexpr std::size_t kStallPasses = 500;
// Standing may never come (a spring, a conveyor into a wall); give up anyway.
constexpr std::size_t kMostWaitToStand = 120;

// Replays back off up to this many passes (and half the trail) from the
// furthest point, so that the approach to it gets varied too.
constexpr std::size_t kReplayBackOff = 600;

// The keys of one run of a stage, pass by pass from its start.
struct Trail {
    std::vector<int> keys;
    int startVelocityY = 0;  // the run starts moving as the one before it ended
    int furthestX = -1;
    std::size_t furthestAt = 0;  // passes into the run when furthestX was reached
};

struct Driver {
    Random random;
    int keys;
    int holdPasses;   // passes left before the next choice
    int targetStage;  // the stage to pick on the title page
    int titleDawdle;  // title passes still to wait before starting
    std::array<Trail, kStageCount> best;
    Trail run;
    int runStage = -1;
    std::size_t replayLength;
    bool diedImprovising;
    std::size_t giveUpWait;  // passes waited so far to stand before giving up
};

// Keeps the current run's keys up to its furthest point when it got further
// than the best so far.
void finishRun(Driver& driver) {
    if (driver.runStage < 0) return;
    Trail& best = driver.best[driver.runStage];
    if (driver.run.furthestX <= best.furthestX) return;
    best.keys.assign(driver.run.keys.begin(), driver.run.keys.begin() + driver.run.furthestAt);
    best.startVelocityY = driver.run.startVelocityY;
    best.furthestX = driver.run.furthestX;
    best.furthestAt = driver.run.furthestAt;
}

void beginRun(Driver& driver, int stage, int velocityY) {
    finishRun(driver);
    driver.run = Trail{};
    driver.run.startVelocityY = velocityY;
    driver.runStage = stage;
    driver.holdPasses = 0;
    driver.diedImprovising = false;
    driver.giveUpWait = 0;
    const Trail& best = driver.best[stage];
    const std::size_t bestLength = best.keys.size();
    driver.replayLength = 0;
    if (bestLength > 0 && best.startVelocityY == velocityY && below(driver.random, 4) != 0) {
        const int longest = static_cast<int>(std::min<std::size_t>(bestLength / 2, kReplayBackOff));
        driver.replayLength = bestLength - below(driver.random, longest + 1);
    }
}

void recordRunPass(Driver& driver, const Game& game, int deathsBefore) {
    // Half the time a death ends the run: a player sometimes has another go
    // from the start, which can find ways the replays never take.
    if (driver.run.keys.size() >= driver.replayLength && game.player.deaths > deathsBefore &&
        below(driver.random, 2) == 0) {
        driver.diedImprovising = true;
    }
    driver.run.keys.push_back(driver.keys);
    if (game.player.worldX > driver.run.furthestX) {
        driver.run.furthestX = game.player.worldX;
        driver.run.furthestAt = driver.run.keys.size();
    }
}

int choosePlayKeys(Random& random) {
    int pick = below(random, 100);
    for (const WeightedKeys& choice : kPlayKeys) {
        if (pick < choice.weight) return choice.keys;
        pick -= choice.weight;
    }
    return 0;
}

// On the title page: wander a little, step the cursor to the chosen stage,
// then start it.
void driveTitle(Driver& driver, const Game& game) {
    if (driver.titleDawdle > 0) {
        --driver.titleDawdle;
        const int stray = below(driver.random, 8);
        driver.keys = stray == 0   ? HeldLeft
                      : stray == 1 ? HeldRight
                      : stray == 2 ? HeldBackspace
                                   : 0;
        return;
    }
    if (game.stageCursor == driver.targetStage) {
        driver.keys = HeldSpace;
        return;
    }
    const int forward = (driver.targetStage - game.stageCursor + kStageCount) % kStageCount;
    driver.keys = forward == 1 ? HeldRight : HeldLeft;
}

void drivePlay(Driver& driver, const Game& game) {
    if (game.playFrames == 0) beginRun(driver, game.stageCursor, game.player.velocityY);
    const std::size_t played = driver.run.keys.size();
    if (played < driver.replayLength) {
        driver.keys = driver.best[driver.runStage].keys[played];
        return;
    }
    if (driver.holdPasses > 0) {
        --driver.holdPasses;
        return;
    }
    const std::size_t stalled = played - driver.run.furthestAt;
    if (stalled > kStallPasses || driver.diedImprovising) {
        const bool standing = game.player.jumpCount == 0 && game.player.velocityY == 0;
        if (!standing && driver.giveUpWait++ < kMostWaitToStand) {
            driver.keys = 0;
            return;
        }
        driver.keys = HeldBackspace;
        driver.holdPasses = 0;
        driver.targetStage = below(driver.random, kStageCount);
        driver.titleDawdle = below(driver.random, 90);
        return;
    }
    driver.keys = choosePlayKeys(driver.random);
    driver.holdPasses = below(driver.random, 24);
}

struct Tally {
    long long titlePasses = 0;
    std::array<long long, kStageCount> stagePasses{};
    std::array<long long, kStageCount> starts{};
    std::array<long long, kStageCount> clears{};
    std::array<int, kStageCount> furthestX{};
    long long deaths = 0;
};

// Every option of pyoko-soak, in one place.
void defineOptions(CLI::App& app, Options& options) {
    cli::addVersion(app);
    app.add_option("--passes", options.passes, "Run N loop passes (default 100000)")
        ->type_name("N")
        ->transform(cli::wholeNumber(1, 1000000000000));
    app.add_option("--seed", options.seed, "Seed of the random keys (default 1)")
        ->type_name("S")
        ->transform(cli::wholeNumber(0, UINT64_MAX));
}

void count(Tally& tally, GameState stateBefore, const Game& game, int deathsBefore) {
    if (stateBefore == Title) {
        ++tally.titlePasses;
        return;
    }
    const int stage = game.stageCursor;
    ++tally.stagePasses[stage];
    if (game.playFrames == 1) ++tally.starts[stage];
    for (const std::string& sound : headless::soundsPlayed()) {
        if (sound == "clear.mp3") ++tally.clears[stage];
    }
    if (game.player.worldX > tally.furthestX[stage]) tally.furthestX[stage] = game.player.worldX;
    tally.deaths += game.playFrames == 1 ? game.player.deaths : game.player.deaths - deathsBefore;
}

void printTally(const Options& options, const Tally& tally) {
    std::printf("pyoko-soak: %lld passes, seed %llu, all checks held\n", options.passes,
                static_cast<unsigned long long>(options.seed));
    std::printf("  title passes: %lld\n", tally.titlePasses);
    for (int stage = 0; stage < kStageCount; ++stage) {
        std::printf("  stage %d: %lld passes, %lld starts, %lld clears, furthest x %d\n", stage + 1,
                    tally.stagePasses[stage], tally.starts[stage], tally.clears[stage],
                    tally.furthestX[stage]);
    }
    std::printf("  deaths: %lld\n", tally.deaths);
    // One line for scripts: CI requires every stage cleared by some seed.
    std::printf("  stages cleared:");
    bool anyCleared = false;
    for (int stage = 0; stage < kStageCount; ++stage) {
        if (tally.clears[stage] == 0) continue;
        std::printf(" %d", stage + 1);
        anyCleared = true;
    }
    std::printf("%s\n", anyCleared ? "" : " none");
}

}  // namespace

int main(int argc, char** argv) {
    platform::posix::prepareProgramSignals("pyoko-soak");
    CLI::App app{"pyoko-soak: the real frame loop under seeded random keys, every pass checked.",
                 "pyoko-soak"};
    Options options;
    defineOptions(app, options);
    if (const int status = cli::parse(app, argc, argv); status >= 0) return status;

    soak::resetGame(headless::kDefaultClockStart);
    Game game{};
    if (startGame(game) != 0) {
        std::fprintf(stderr, "pyoko-soak: the headless platform did not start\n");
        return 1;
    }
    soak::Watch watch = soak::startWatch(game);
    Driver driver{};
    driver.random.state = options.seed;
    driver.targetStage = below(driver.random, kStageCount);
    Tally tally;

    for (long long pass = 1; pass <= options.passes; ++pass) {
        if (game.state == Title) {
            driveTitle(driver, game);
        } else {
            drivePlay(driver, game);
        }
        headless::setHeldKeys(driver.keys);
        headless::clearRecords();
        const GameState stateBefore = game.state;
        const int deathsBefore = game.player.deaths;
        // Escape is never held, so the headless loop has no reason to end.
        std::string broken = runLoopPass(game) ? soak::checkPass(watch, game)
                                               : std::string("the loop ended without Escape");
        if (!broken.empty()) {
            std::fprintf(stderr, "pyoko-soak: seed %llu, pass %lld: %s\n",
                         static_cast<unsigned long long>(options.seed), pass, broken.c_str());
            std::abort();
        }
        if (stateBefore == Play) recordRunPass(driver, game, deathsBefore);
        count(tally, stateBefore, game, deathsBefore);
    }
    endGame();
    printTally(options, tally);
    return 0;
}
