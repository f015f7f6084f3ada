/*
 * Checks how a clear enters a stage's three-rank table and how the title page draws, blinks, plays
 * its music and moves its cursor. The table tests call recordClear or startGame directly, while
 * the page tests drive the game pass by pass through the fixture's run. What a pass drew or played
 * piles up in the headless records, so a test clears them before the passes it wants to judge. The
 * first title frame is special: the prompt is hidden, the music starts and an arrow acts without
 * waiting. Most page tests therefore spend one idle pass before they measure.
 */
#include "game_fixture.h"

namespace {

struct InsertionCase {
    const char* what;
    StageTimes before;
    float clear;
    StageTimes after;
    StageDeaths deathsAfter;
};

// The table starts as {before} with deaths {1, 2, 3}; the clear has 7 deaths.
const InsertionCase kInsertions[] = {
    {"into the middle", {30.0f, 50.0f, 999.999f}, 40.0f, {30.0f, 40.0f, 50.0f}, {1, 7, 2}},
    {"an equal time ranks below", {30.0f, 50.0f, 60.0f}, 30.0f, {30.0f, 30.0f, 50.0f}, {1, 7, 2}},
    {"a new best", {30.0f, 50.0f, 60.0f}, 10.0f, {10.0f, 30.0f, 50.0f}, {7, 1, 2}},
    {"slower than every rank", {30.0f, 50.0f, 60.0f}, 70.0f, {30.0f, 50.0f, 60.0f}, {1, 2, 3}},
    {"the placeholder time itself",
     {999.999f, 999.999f, 999.999f},
     999.999f,
     {999.999f, 999.999f, 999.999f},
     {1, 2, 3}},
    {"just under the placeholder",
     {999.999f, 999.999f, 999.999f},
     999.998f,
     {999.998f, 999.999f, 999.999f},
     {7, 1, 2}},
};

TEST(BestTimes, StartAsPlaceholders) {
    // A plain TEST has no fixture behind it, so the test resets the globals and starts its own
    // game.
    resetGlobals();
    Game game{};
    ASSERT_EQ(startGame(game), 0);
    for (int stage = 0; stage < 3; ++stage) {
        EXPECT_EQ(game.best.times[stage], (StageTimes{999.999f, 999.999f, 999.999f}));
        EXPECT_EQ(game.best.deaths[stage], (StageDeaths{99, 99, 99}));
    }
}

TEST(BestTimes, AClearGoesAboveTheFirstSlowerRankWithItsDeaths) {
    for (const InsertionCase& insertion : kInsertions) {
        BestTimes best;
        best.times[1] = insertion.before;
        best.deaths[1] = {1, 2, 3};
        // Traced for the first case: 40 goes above 50, the first slower rank, so 50 moves to third
        // and 999.999 drops off. The deaths move with their times, from 1, 2, 3 to 1, 7, 2. Only a
        // strictly slower rank gives way, which is why a clear of exactly 999.999 changes nothing
        // in an unset table.
        recordClear(best, 1, insertion.clear, 7);
        EXPECT_EQ(best.times[1], insertion.after) << insertion.what;
        EXPECT_EQ(best.deaths[1], insertion.deathsAfter) << insertion.what;
        EXPECT_EQ(best.times[0][0], kUnsetTime) << "other stages are untouched";
    }
}

class TitleTest : public GameTest {
protected:
    // Looks at every text since the records were last cleared, so a prompt from an older frame
    // counts too unless the caller clears first.
    bool promptShown() const {
        for (const auto& text : headless::textsDrawn()) {
            if (text.text == "Startでゲームスタート") return true;
        }
        return false;
    }
};

TEST_F(TitleTest, DrawsThePageAtItsPlaces) {
    run(0);  // the first frame resets the blink cycle and hides the prompt
    // Without this the first frame's texts would come first and shift every index below.
    headless::clearRecords();
    run(0);
    struct Expected {
        int x, y, size;
        const char* text;
    };
    const Expected page[] = {
        {100, 400, 40, "Startでゲームスタート"},
        {30, 50, 50, "ぴょこぴょこワナ道中"},
        {50, 120, 16, "ステージ1"},
        {200, 120, 16, "死亡"},
        {50, 140, 16, "1位:999.999秒"},
        {200, 140, 16, "99回"},
        {50, 160, 16, "2位:999.999秒"},
        {200, 160, 16, "99回"},
        {50, 180, 16, "3位:999.999秒"},
        {200, 180, 16, "99回"},
    };
    const auto& texts = headless::textsDrawn();
    // An assertion that stops the test here, since the loop below indexes as many texts as the
    // page has.
    ASSERT_GE(texts.size(), std::size(page));
    for (std::size_t index = 0; index < std::size(page); ++index) {
        EXPECT_EQ(texts[index].text, page[index].text);
        EXPECT_EQ(texts[index].x, page[index].x) << page[index].text;
        EXPECT_EQ(texts[index].y, page[index].y) << page[index].text;
        EXPECT_EQ(texts[index].fontSize, page[index].size) << page[index].text;
    }
    const std::vector<std::string> tail = {"←☆",
                                           "※トラップ注意※",
                                           "↓操作方法↓",
                                           "ジャンプ　　：□",
                                           "移動　　　　：→、←",
                                           "ステージ選択：→、←"};
    // One prompt, one heading, eight texts for each of three stages and six closing lines make 32.
    // The closing lines therefore begin at index 1 + 1 + 24 = 26.
    ASSERT_EQ(texts.size(), 1 + 1 + 3 * 8 + tail.size());
    for (std::size_t index = 0; index < tail.size(); ++index) {
        EXPECT_EQ(texts[26 + index].text, tail[index]);
        EXPECT_EQ(texts[26 + index].fontSize, 16);
    }
    EXPECT_EQ(texts[26].x, 130);
    EXPECT_EQ(texts[27].x, 200);
    EXPECT_EQ(texts[27].y, 220);
    EXPECT_EQ(texts.back().y, 320);
}

TEST_F(TitleTest, PromptBlinksOneSecondInEveryEighteenHundred) {
    run(0);
    EXPECT_FALSE(promptShown()) << "hidden on the first title frame";
    // Lengths of the alternating shown and hidden runs, in 60 Hz frames.
    std::vector<int> runs;
    bool shown = false;
    for (int frame = 0; frame < 400; ++frame) {
        headless::clearRecords();
        run(0);
        // The empty check opens the first run whatever the prompt's state; after that a new run
        // begins only when the state flips.
        if (runs.empty() || promptShown() != shown) {
            shown = promptShown();
            runs.push_back(0);
            // The first run must be a shown one, so even indices are shown runs and odd ones
            // hidden.
            ASSERT_TRUE(frame > 0 || shown) << "shown from the second frame";
        }
        runs.back() += 1;
    }
    ASSERT_GE(runs.size(), 6u);
    // The last run is cut short by the end of the loop, so it is neither measured alone nor added
    // into a cycle.
    for (std::size_t index = 0; index + 1 < runs.size(); index += 2) {
        // Frames come every 16 or 17 ms, so a boundary may fall either side.
        EXPECT_NEAR(runs[index], 60, 1) << "one second shown";
        if (index + 2 < runs.size()) {
            // 1.8 s is 108 frames at 60 Hz; the tolerance admits 108 or 109.
            EXPECT_NEAR(runs[index] + runs[index + 1], 108.5, 0.5) << "a cycle of 1.8 s";
        }
    }
}

TEST_F(TitleTest, MusicStartsAtOnceAndAgainEvery31AndAHalfSeconds) {
    run(0);
    EXPECT_EQ(headless::soundsPlayed(), std::vector<std::string>{"op.mp3"});
    const int started = game.title.lastMusicTime;
    headless::clearRecords();
    while (headless::soundsPlayed().empty()) run(0);
    EXPECT_GT(game.title.lastMusicTime - started, 31500);
    // The music restarts on the first pass more than 31500 ms later, so it can be late by one
    // frame at most, 17 ms.
    EXPECT_LE(game.title.lastMusicTime - started, 31500 + 17);
    headless::clearRecords();
    run(headless::HeldBackspace, 3);
    EXPECT_EQ(headless::soundsPlayed().size(), 3u) << "held Backspace restarts it every frame";
}

TEST_F(TitleTest, ArrowsWrapAndShareOneTimer) {
    // Rows run in order on one game, so the cursor and the timer carry over from row to row. A
    // step needs more than 300 ms, so 18 passes only wait and the 19th moves.
    struct Step {
        int keys;
        int passes;
        int cursorAfter;
    };
    // 300 ms is 18 frames; the first title frame steps at once.
    const Step steps[] = {
        {headless::HeldLeft, 1, 2},   // Left on stage 1 selects stage 3
        {headless::HeldLeft, 18, 2},  // still within 300 ms
        {headless::HeldLeft, 1, 1},
        {headless::HeldRight, 19, 2},
        {headless::HeldRight, 19, 0},                       // Right on stage 3 selects stage 1
        {headless::HeldLeft | headless::HeldRight, 19, 1},  // both: once, to the right
        {headless::HeldLeft | headless::HeldRight, 19, 2},
    };
    for (const Step& step : steps) {
        run(step.keys, step.passes);
        EXPECT_EQ(game.stageCursor, step.cursorAfter);
    }
}

}  // namespace
