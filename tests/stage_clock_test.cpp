// The stage clock must give the same time for the same run whatever the
// machine's uptime: a single-precision reading of the clock loses whole
// milliseconds past 4.7 hours, and the clock wraps after 24.8 days.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "game_fixture.h"
#include "script/script.h"
#include "sim/run_script.h"

namespace {

// A clear of stage 1 found by pyoko-solve: 864 play frames, no deaths.
script::ScriptSteps clearingScript() {
    std::ifstream file(PYOKO_TEST_DATA "/clear-stage1.txt");
    std::stringstream text;
    text << file.rdbuf();
    const script::ScriptParse script = script::parseScript(text.str());
    EXPECT_EQ(script.error, "");
    return script.steps;
}

struct Recorded {
    float seconds;
    int deaths;
};

Recorded replayAt(std::int64_t clockStart, const script::ScriptSteps& steps) {
    sim::resetToProgramStart(clockStart);
    Game game{};
    EXPECT_EQ(startGame(game), 0);
    sim::runScript(steps, game, [](long) {});
    endGame();
    return {game.best.times[0][0], game.best.deaths[0][0]};
}

TEST(StageClock, SameRunRecordsTheSameTimeAtAnyUptime) {
    const script::ScriptSteps steps = clearingScript();
    ASSERT_FALSE(steps.empty());
    const Recorded reference = replayAt(headless::kDefaultClockStart, steps);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.3f", static_cast<double>(reference.seconds));
    EXPECT_STREQ(shown, "14.383");
    EXPECT_EQ(reference.deaths, 0);

    // A week of uptime, 23 days, and a start 647 ms before the clock wraps,
    // so that the run and its jumps straddle the wrap.
    for (const std::int64_t clockStart : {600000000LL, 2000000000LL, 2147483000LL}) {
        SCOPED_TRACE(clockStart);
        const Recorded recorded = replayAt(clockStart, steps);
        EXPECT_EQ(recorded.seconds, reference.seconds);
        EXPECT_EQ(recorded.deaths, reference.deaths);
    }
}

}  // namespace
