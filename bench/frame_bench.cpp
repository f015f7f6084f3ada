// Cost of one pass of the real frame loop on the headless platform, with
// drawing records off as the tools run it.
#include <benchmark/benchmark.h>

#include "game/game.h"
#include "platform/headless/headless.h"
#include "sim/program_start.h"
#include "stage/stage_map.h"
#include "title/best_times.h"
#include "title/title_frame.h"

namespace {

constexpr int kPlayPassesPerRun = 400;  // well short of any clear

void freshGame(Game& game) {
    sim::resetToProgramStart();
    headless::setRecordDrawing(false);
    game = Game{};
    startGame(game);
}

// Back to the title and into the stage again, so that every timed pass is a
// play frame of a run in progress.
void restartStage(Game& game) {
    headless::setHeldKeys(headless::HeldBackspace);
    runLoopPass(game);
    headless::setHeldKeys(headless::HeldSpace);
    runLoopPass(game);
    headless::clearRecords();
}

// Walking and jumping right: motion, sampling, rules, write-back and the
// renderer's visit of every cell.
void BM_PlayFrame(benchmark::State& state) {
    Game game{};
    freshGame(game);
    game.stageCursor = static_cast<int>(state.range(0));
    restartStage(game);
    int passes = 0;
    for (auto _ : state) {
        if (passes == kPlayPassesPerRun) {
            state.PauseTiming();
            restartStage(game);
            passes = 0;
            state.ResumeTiming();
        }
        headless::setHeldKeys(passes % 40 < 30 ? headless::HeldRight
                                               : headless::HeldRight | headless::HeldSpace);
        benchmark::DoNotOptimize(runLoopPass(game));
        headless::clearRecords();
        ++passes;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayFrame)->Arg(0)->Arg(1)->Arg(2);

void BM_TitleFrame(benchmark::State& state) {
    Game game{};
    freshGame(game);
    headless::setHeldKeys(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(runLoopPass(game));
        headless::clearRecords();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TitleFrame);

}  // namespace

BENCHMARK_MAIN();
