// Racing a ghost, through the real frame loop on the headless platform: the
// ghost is drawn where pyoko-sim puts the chick of its script, frame for
// frame from the stage start, and the player's own run is as it is without
// one.
#include "game/ghost.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "script/script.h"
#include "sim/draw_records.h"
#include "sim/run_script.h"
#include "sim/trace.h"
#include "stage/render.h"

namespace {

struct Place {
    int x;
    int y;
    bool operator==(const Place&) const = default;
};

script::ScriptSteps script(const std::string& text) {
    script::ScriptParse parse = script::parseScript(text);
    EXPECT_EQ(parse.error, "");
    return parse.steps;
}

script::ScriptSteps clearOfStage1() {
    script::ScriptParse parse = script::readScriptFile(PYOKO_TEST_DATA "/clear-stage1.txt");
    EXPECT_EQ(parse.error, "");
    return parse.steps;
}

// The solver's clear with one frame of standing still after the stage start.
script::ScriptSteps slowerClearOfStage1() {
    script::ScriptSteps steps;
    for (const script::ScriptStep& step : clearOfStage1()) {
        steps.add(step);
        if (steps.size() == 1) steps.add({1, 0});
    }
    return steps;
}

// What one pass left: its trace line and draw records, and for a play pass
// where the chick was drawn, in stage pixels.
struct Pass {
    std::string trace;
    std::string draws;
    bool played = false;
    Place place{};
    int worldX = 0;
    int deaths = 0;
    std::uint32_t map = 0;
};

class GhostTest : public ::testing::Test {
protected:
    void TearDown() override { forgetGhost(); }

    // A fresh program plays `steps`, racing `ghost` when it has steps.
    static std::vector<Pass> play(const script::ScriptSteps& steps,
                                  const script::ScriptSteps& ghost = {}) {
        resetGlobals();
        forgetGhost();
        Game game{};
        EXPECT_EQ(startGame(game), 0);
        if (!ghost.empty()) {
            EXPECT_TRUE(prepareGhost(ghost, headless::kDefaultClockStart, game));
        }
        std::vector<Pass> passes;
        sim::runScript(steps, game, [&](long pass) {
            const Player& player = game.player;
            // A title pass leaves playFrames at 0; a play pass has counted itself.
            passes.push_back({sim::traceLine(pass, game), sim::drawRecords(), game.playFrames > 0,
                              Place{static_cast<int>(player.screenX) + scrollOffset(player.worldX),
                                    static_cast<int>(player.y)},
                              player.worldX, player.deaths, sim::hashMap(currentMap)});
        });
        return passes;
    }
};

std::vector<Pass> playPasses(const std::vector<Pass>& passes) {
    std::vector<Pass> played;
    for (const Pass& pass : passes) {
        if (pass.played) played.push_back(pass);
    }
    return played;
}

// The records' `ghost` lines, and the rest.
std::string ghostLines(const std::string& records, bool wanted) {
    std::string kept;
    std::size_t start = 0;
    while (start < records.size()) {
        const std::size_t end = records.find('\n', start) + 1;
        if ((records.compare(start, 6, "ghost ") == 0) == wanted) {
            kept += records.substr(start, end - start);
        }
        start = end;
    }
    return kept;
}

// pyoko-sim's draw record of the ghost at `place` (stage pixels) seen with
// the scroll of a player at `worldX`: none when its box misses the screen.
std::string ghostRecord(Place place, int worldX) {
    const int x = place.x - scrollOffset(worldX);
    if (x <= -32 || x >= 640 || place.y <= -32 || place.y >= 480) return "";
    return "ghost " + std::to_string(x) + ' ' + std::to_string(place.y) + " player.png\n";
}

TEST_F(GhostTest, FollowsItsScriptFrameForFrameAndLeavesThePlayerAsWithout) {
    const script::ScriptSteps ghost = clearOfStage1();
    const std::vector<Pass> ghostRun = playPasses(play(ghost));
    ASSERT_GT(ghostRun.size(), 800u);
    bool ghostStrikes = false;
    for (const Pass& pass : ghostRun) ghostStrikes = ghostStrikes || pass.map != ghostRun[0].map;
    ASSERT_TRUE(ghostStrikes) << "the ghost's run should change its own map";

    // The player dawdles on the title page and in play, dies on the way and
    // is still playing long after the ghost has cleared.
    const script::ScriptSteps player =
        script("30 -\n1 J\n20 -\n38 R\n1 RJ\n20 R\n1 RJ\n300 R\n40 L\n300 R\n400 -\n");
    const std::vector<Pass> alone = play(player);
    const std::vector<Pass> racing = play(player, ghost);
    ASSERT_EQ(racing.size(), alone.size());
    std::size_t frame = 0;
    int ghostsDrawn = 0;
    for (std::size_t pass = 0; pass < racing.size(); ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass + 1));
        ASSERT_EQ(racing[pass].trace, alone[pass].trace) << "the player's run is its own";
        ASSERT_EQ(ghostLines(racing[pass].draws, false), alone[pass].draws);
        // Frame 0 is the stage start; deaths restart neither the player's count nor the
        // ghost's; once cleared the ghost stays where its run ended.
        const std::string expected =
            racing[pass].played
                ? ghostRecord(ghostRun[std::min(frame++, ghostRun.size() - 1)].place,
                              racing[pass].worldX)
                : "";
        ASSERT_EQ(ghostLines(racing[pass].draws, true), expected);
        ghostsDrawn += expected.empty() ? 0 : 1;
    }
    EXPECT_GT(racing.back().deaths, 0);
    EXPECT_GT(frame, ghostRun.size());
    EXPECT_GT(ghostsDrawn, 100);
}

TEST(RaceDifference, IsThePlayersTimeLessTheGhostsAsTheClockShowsThem) {
    struct Case {
        float yours;
        float ghosts;
        const char* text;
    };
    const Case cases[] = {
        {14.733f, 14.383f, "+0.350 s"}, {14.266f, 14.383f, "-0.117 s"},
        {14.383f, 14.383f, "+0.000 s"}, {75.4f, 14.383f, "+61.017 s"},
        {4.4674f, 4.4666f, "+0.000 s"},  // both show 4.467
        {4.9996f, 5.0004f, "+0.000 s"},  // both show 5.000
        {0.0f, 1.001f, "-1.001 s"},
    };
    for (const Case& c : cases) {
        platform::TextLine line;
        EXPECT_STREQ(writeRaceDifference(line, c.yours, c.ghosts).c_str(), c.text)
            << c.yours << " against " << c.ghosts;
    }
}

// The clear's frame shows the ghost's time and the difference beside the clock.
TEST_F(GhostTest, AClearShowsTheGhostsTimeAndTheDifference) {
    struct Case {
        script::ScriptSteps player;
        script::ScriptSteps ghost;
        const char* text;
    };
    const Case cases[] = {
        {clearOfStage1(), clearOfStage1(), "text 230 50 16 ゴースト14.383秒 +0.000 s\n"},
        {slowerClearOfStage1(), clearOfStage1(), "text 230 50 16 ゴースト14.383秒 +0.017 s\n"},
        {clearOfStage1(), slowerClearOfStage1(), "text 230 50 16 ゴースト14.400秒 -0.017 s\n"},
    };
    for (const Case& c : cases) {
        const std::vector<Pass> passes = play(c.player, c.ghost);
        int clears = 0;
        for (const Pass& pass : passes) {
            if (pass.draws.find("ＣＬＥＡＲ") == std::string::npos) {
                EXPECT_EQ(pass.draws.find("ゴースト"), std::string::npos);
                continue;
            }
            ++clears;
            EXPECT_NE(pass.draws.find(c.text), std::string::npos) << pass.draws;
        }
        EXPECT_EQ(clears, 1) << c.text;
    }
}

// No ghost where it never ran: another stage, or a script that starts no run.
TEST_F(GhostTest, IsRacedOnlyOnItsOwnStage) {
    const std::vector<Pass> onStage2 = play(script("1 R\n1 J\n100 R\n"), clearOfStage1());
    for (const Pass& pass : onStage2) EXPECT_EQ(ghostLines(pass.draws, true), "");
    ASSERT_TRUE(onStage2.back().played);

    Game game{};
    resetGlobals();
    ASSERT_EQ(startGame(game), 0);
    EXPECT_FALSE(prepareGhost(script("100 R\n5 B\n"), headless::kDefaultClockStart, game));
    EXPECT_FALSE(prepareGhost(script::ScriptSteps{}, headless::kDefaultClockStart, game));
}

}  // namespace
