// A fresh process's worth of game state on the headless platform, and ways
// to drive the real frame loop from tests.
#pragma once

#include <gtest/gtest.h>

#include "game/game.h"
#include "game/play_step.h"
#include "platform/headless/headless.h"
#include "player/contact.h"
#include "sim/program_start.h"
#include "stage/stage_map.h"
#include "stage/tile_code.h"
#include "title/best_times.h"
#include "title/title_frame.h"

inline void resetGlobals() { sim::resetToProgramStart(); }

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGlobals();
        ASSERT_EQ(startGame(game), 0);
    }

    // Runs `passes` loop passes with `keys` held; false if the loop was left.
    bool run(int keys, int passes = 1) {
        headless::setHeldKeys(keys);
        for (int pass = 0; pass < passes; ++pass) {
            if (!runLoopPass(game)) return false;
        }
        return true;
    }

    // Title frame, then Space: the next pass is the stage start.
    void startPlaying(int stageIndex = 0) {
        game.stageCursor = stageIndex;
        run(headless::HeldSpace);
    }

    // Stage 1 running for 30 frames, then an empty stage with a floor and the
    // player standing just short of the goal line, two deaths counted.
    void standShortOfTheGoal() {
        startPlaying(0);
        run(0, 30);
        currentMap.fill(Empty);
        for (int column = 0; column < kStageColumns; ++column) {
            writeCell(column / kScreenColumns, 14, column % kScreenColumns, Block);
        }
        game.player.worldX = 4428;
        game.player.screenX = 288.0f;
        game.player.y = 416.0f;
        game.player.deaths = 2;
    }

    Game game{};
};

// A player standing in a hand-made map, for the rules alone.
inline void setCell(int stageColumn, int row, int code) {
    writeCell(stageColumn / kScreenColumns, row, stageColumn % kScreenColumns, code);
}

inline std::int32_t cellAtColumn(int stageColumn, int row) {
    return readCell(stageColumn / kScreenColumns, row, stageColumn % kScreenColumns);
}

inline void fillMap(std::int32_t code) { currentMap.fill(code); }
