// Tests, tools and fuzzers play many games in one process; each must play as
// if it were the first. A game that leaves a stage half played, a record in
// the table and the title timers running is followed by a second, identical
// one after the reset: any state the reset misses shows up as a difference.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "script/script.h"
#include "sim/run_script.h"
#include "sim/trace.h"

namespace {

struct Played {
    GameState state;  // as the script leaves it
    std::vector<std::string> trace;
    std::array<StageTimes, 3> times;
    std::array<StageDeaths, 3> deaths;
};

// A clear of stage 1, a few title frames, then stage 2 started and left
// mid-run, so that the map, the state and the timers all end far from
// where a fresh process has them.
script::ScriptSteps busyGame() {
    std::ifstream file(PYOKO_TEST_DATA "/clear-stage1.txt");
    std::stringstream text;
    text << file.rdbuf() << "40 -\n3 R\n1 J\n60 RJ\n";
    const script::ScriptParse script = script::parseScript(text.str());
    EXPECT_EQ(script.error, "");
    return script.steps;
}

Played play(const script::ScriptSteps& steps) {
    Played played;
    Game game{};
    EXPECT_EQ(startGame(game), 0);
    sim::runScript(steps, game,
                   [&](long pass) { played.trace.push_back(sim::traceLine(pass, game)); });
    endGame();
    played.state = game.state;
    played.times = game.best.times;
    played.deaths = game.best.deaths;
    return played;
}

TEST(ProgramStart, AGameAfterTheResetPlaysExactlyAsTheFirst) {
    const script::ScriptSteps steps = busyGame();
    sim::resetToProgramStart();
    const Played first = play(steps);
    ASSERT_EQ(first.state, Play) << "the game must end mid-run for the reset to have work to do";
    ASSERT_LT(first.times[0][0], kUnsetTime) << "stage 1 must have been cleared";

    sim::resetToProgramStart();
    const Played second = play(steps);
    ASSERT_EQ(first.trace.size(), second.trace.size());
    for (std::size_t pass = 0; pass < first.trace.size(); ++pass) {
        ASSERT_EQ(first.trace[pass], second.trace[pass]) << "first difference at pass " << pass + 1;
    }
    EXPECT_EQ(first.times, second.times);
    EXPECT_EQ(first.deaths, second.deaths);
}

}  // namespace
