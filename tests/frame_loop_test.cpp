/*
 * Drives the real loop one pass at a time on the headless platform, then checks the game's state,
 * the chick's motion, the clock, and the sounds and texts recorded. A stage takes two passes to
 * begin: Space on the title page changes the state, and the next pass loads the map and plays
 * frame 1. Tests therefore call startPlaying and then run before they look at the stage. The later
 * tests follow the pauses for deaths and clears, which a play frame only notes and the loop then
 * holds.
 */
#include <cstdio>

#include "game_fixture.h"
#include "stage/layouts.h"

namespace {

using headless::HeldBackspace;
using headless::HeldEscape;
using headless::HeldRight;
using headless::HeldSpace;

// Matches the exact position and returns the first hit. The "(none)" result makes a failed
// comparison say that nothing was drawn there.
std::string textAt(int x, int y) {
    for (const headless::DrawnText& text : headless::textsDrawn()) {
        if (text.x == x && text.y == y) return text.text;
    }
    return "(none)";
}

// A plain TEST, because the GameTest fixture asserts in SetUp that startGame succeeds.
TEST(StartUp, APlatformThatCannotStartEndsTheGame) {
    resetGlobals();
    headless::setInitialiseFails(true);
    Game game{};
    EXPECT_EQ(startGame(game), -1);
}

class FrameLoopTest : public GameTest {};

TEST_F(FrameLoopTest, TheFirstPassPresentsBeforeDrawingAndStaysOnTheTitle) {
    ASSERT_TRUE(run(0));
    EXPECT_EQ(headless::presentCount(), 1);
    EXPECT_EQ(game.state, Title);
    EXPECT_EQ(game.player.y, 64.0f) << "the player is as constructed";
}

TEST_F(FrameLoopTest, SpaceStartsTheSelectedStageOnTheNextPass) {
    startPlaying(2);
    EXPECT_EQ(game.state, Play);
    // Drops the sounds of the title passes, so that front() below is the first sound of the stage
    // start.
    headless::clearRecords();
    run(0);
    EXPECT_EQ(currentMap, builtinStages[2]);
    EXPECT_EQ(game.playFrames, 1);
    EXPECT_EQ(headless::soundsPlayed().front(), "jump01.mp3");
    EXPECT_EQ(game.player.worldX, 0);
    EXPECT_EQ(game.player.deaths, 0);
}

// The speed grows by one pixel each frame, so after n frames the chick has fallen n(n+1)/2: 1
// after the first, 300 after the 24th, at y 400. Frame 25 would reach 425, but the floor stops it
// at 416.
TEST_F(FrameLoopTest, StageOneFallsFromItsStartOntoTheBottomRowInFrame25) {
    startPlaying(0);
    for (int frame = 1; frame <= 24; ++frame) {
        run(0);
        ASSERT_EQ(game.player.y, 100.0f + static_cast<float>(frame * (frame + 1) / 2))
            << "frame " << frame;
    }
    run(0);
    EXPECT_EQ(game.player.y, 416.0f);
    EXPECT_EQ(game.player.jumpCount, 0);
    run(0, 10);
    EXPECT_EQ(game.player.y, 416.0f) << "standing is stable";
}

TEST_F(FrameLoopTest, StageTwoConveyorsHoldBackARunFromTheStart) {
    startPlaying(1);
    run(HeldRight, 56);
    // 56 frames at the run's 5 pixels make 280. screenX is checked beside it because it comes to a
    // different number.
    EXPECT_EQ(game.player.worldX, 280);
    EXPECT_EQ(game.player.screenX, 88.0f);
}

TEST_F(FrameLoopTest, BackspaceAbandonsTheRunAndSpaceRestartsItFromScratch) {
    startPlaying(0);
    run(0, 30);
    run(HeldSpace, 5);  // a jump; Space in play changes no state
    EXPECT_EQ(game.state, Play);
    // The changed cell and the death count give the restart something to undo. Without them the
    // checks below would pass even if nothing were reset.
    currentMap[cellIndex(0, 10, 4)] = Empty;
    game.player.deaths = 3;
    run(HeldBackspace | HeldSpace);
    EXPECT_EQ(game.state, Title) << "Backspace wins over Space";
    EXPECT_EQ(game.player.cleared, 0);
    run(HeldSpace);
    // Space alone only leaves the title page; this pass reloads the map and zeroes the deaths and
    // the clock.
    run(0);
    EXPECT_EQ(currentMap, builtinStages[0]);
    EXPECT_EQ(game.player.deaths, 0);
    EXPECT_LT(game.elapsedSeconds, 0.001f);
}

TEST_F(FrameLoopTest, AStageStartKeepsTheVelocityOfTheAbandonedRun) {
    startPlaying(0);
    run(0);
    // One pass of gravity turns -13 into -12, which the abandoned run leaves behind. The new run
    // starts at y 100, adds one to get -11, and so ends its first frame at 89 rather than the 101
    // of a start at rest.
    game.player.velocityY = -13;
    run(HeldBackspace);
    ASSERT_EQ(game.player.velocityY, -12) << "rising at -12 when abandoned";
    run(HeldSpace);
    run(0);
    EXPECT_EQ(game.player.y, 89.0f);
}

TEST_F(FrameLoopTest, EscapeEndsTheLoopBeforeAnyWork) {
    startPlaying(0);
    headless::clearRecords();
    EXPECT_FALSE(run(HeldEscape));
    // startPlaying has only switched the state, so a count still at 0 shows that the escaping pass
    // played no frame.
    EXPECT_EQ(game.playFrames, 0);
    EXPECT_TRUE(headless::textsDrawn().empty());
}

// A key or button drives exactly the actions the game reads from it: the
// title page's cursor and the state keys read what the player's motion does
// not, so keypad 4 runs without choosing and a pad's Start starts without
// jumping. What a recording writes for each replays the same way.
TEST_F(FrameLoopTest, EachKeyDrivesExactlyItsOwnActions) {
    struct Case {
        const char* name;
        int keys;
        bool starts;     // from the title page
        int cursorStep;  // on the title page
        int runStep;     // worldX in a stage
        bool jumps;
        bool givesUp;
    } cases[] = {
        {"Space", HeldSpace, true, 0, 0, true, false},
        {"a pad's Start", headless::HeldStart, true, 0, 0, false, false},
        {"a pad's raw jump button", headless::HeldJump, false, 0, 0, true, false},
        {"Left", headless::HeldLeft, false, -1, -5, false, false},
        {"Right", HeldRight, false, 1, 5, false, false},
        {"keypad 4", headless::HeldRunLeft, false, 0, -5, false, false},
        {"keypad 6", headless::HeldRunRight, false, 0, 5, false, false},
        {"Backspace", HeldBackspace, false, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh game, since the one before may have left a stage running
        // or moved the cursor.
        resetGlobals();
        game = Game{};
        ASSERT_EQ(startGame(game), 0);
        // The middle position lets a step either way show, to 0 or to 2.
        game.stageCursor = 1;
        run(0);
        run(c.keys);
        // Comparing with the flag checks both directions: keys that should start the stage do, and
        // the others do not.
        EXPECT_EQ(game.state == Play, c.starts);
        EXPECT_EQ(game.stageCursor, 1 + c.cursorStep);

        startPlaying(0);
        // The fall from the start lands in frame 25, so 30 frames leave the chick standing and
        // able to jump.
        run(0, 30);
        ASSERT_EQ(game.player.jumpCount, 0) << "standing";
        // Away from the stage's left end, so a step of -5 has room to show.
        game.player.worldX = 100;
        game.player.screenX = 100.0f;
        run(c.keys);
        EXPECT_EQ(game.player.worldX, 100 + c.runStep);
        // -14 is the speed at the end of a jump's first frame; a chick that stays on the floor has
        // another value.
        EXPECT_EQ(game.player.velocityY == -14, c.jumps) << game.player.velocityY;
        EXPECT_EQ(game.state == Title, c.givesUp);
    }
}

TEST_F(FrameLoopTest, TheStageClockCountsRealTimeIncludingDeathPauses) {
    startPlaying(0);
    run(0);
    EXPECT_EQ(game.elapsedSeconds, 0.0f) << "the first frame starts the clock";
    run(0, 60);
    EXPECT_NEAR(game.elapsedSeconds, 1.0f, 0.0005f);
    // One more frame of falling takes the chick over the edge. A standing chick has a jumpCount of
    // 0, so 1 puts it in the air.
    game.player.y = 447.0f;  // into the bottom edge
    game.player.jumpCount = 1;
    headless::clearRecords();
    run(0);
    EXPECT_EQ(game.player.deaths, 1);
    // One second so far, 50 ms of death pause and one pass of 16.67 ms give about 1.067.
    EXPECT_NEAR(game.elapsedSeconds, 1.0f + (50 + 16.67f) / 1000.0f, 0.0015f);
    char clock[32];
    // The width of 6 pads a short time with a leading space, as in " 1.067秒", and the drawn text
    // must match it exactly.
    std::snprintf(clock, sizeof clock, "%6.3f秒", static_cast<double>(game.elapsedSeconds));
    EXPECT_EQ(textAt(150, 50), clock);
    EXPECT_EQ(textAt(5, 50), "死亡回数:1回");
}

// The frame itself never stands still: it counts its deaths' pauses on the
// stage clock and leaves them, with the clear's, for the loop to take.
TEST_F(FrameLoopTest, APlayFrameLeavesItsPausesToTheLoop) {
    struct Case {
        const char* what;
        int keys;
        int worldX;  // where the frame starts the chick
        float y;
        Pause left;
        std::int64_t presents;  // made by holdPauses()
        std::int64_t waited;
        GameState after;
    };
    const Case cases[] = {
        {"a death at the bottom edge", 0, 1000, 447.0f, {50, false}, 0, 50, Play},
        {"the clear", HeldRight, 4428, 416.0f, {0, true}, 1, 5000, Title},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standShortOfTheGoal();
        game.player.worldX = c.worldX;
        game.player.y = c.y;
        game.player.jumpCount = 1;
        game.player.velocityY = 0;
        const float clockBefore = game.elapsedSeconds;
        const std::int64_t presents = headless::presentCount();
        const std::int64_t waited = headless::waitedMs();
        // playFrame is called directly, without the loop, with a clock set 17 ms ahead. The time
        // that passes is then known exactly: 17 ms for the clear, and 17 + 50 = 67 ms for the
        // death.
        const FrameCommand command{c.keys, platform::clockMs() + 17};
        playFrame(game, command);
        EXPECT_EQ(headless::presentCount(), presents);
        EXPECT_EQ(headless::waitedMs(), waited);
        EXPECT_EQ(game.pause.deathsMs, c.left.deathsMs);
        EXPECT_EQ(game.pause.clear, c.left.clear);
        // Even a clear leaves the state at Play here; the title comes only once holdPauses has
        // run.
        EXPECT_EQ(game.state, Play);
        // The frame reads the clock as the command has it, then after its pauses.
        EXPECT_EQ(game.lastTick, command.clockMs + c.left.deathsMs);
        EXPECT_NEAR(game.elapsedSeconds - clockBefore,
                    static_cast<float>(17 + c.left.deathsMs) / 1000.0f, 0.0015f);
        // Takes what the frame left and empties it, so that no pause is held twice. A death only
        // waits, while the clear also presents once before its 5000 ms.
        holdPauses(game);
        EXPECT_EQ(headless::presentCount() - presents, c.presents);
        EXPECT_EQ(headless::waitedMs() - waited, c.waited);
        EXPECT_EQ(game.pause.deathsMs, 0);
        EXPECT_FALSE(game.pause.clear);
        EXPECT_EQ(game.state, c.after);
        resetGlobals();
        ASSERT_EQ(startGame(game), 0);
    }
}

class ClearSequenceTest : public GameTest {
protected:
    void approachGoal() { standShortOfTheGoal(); }
};

TEST_F(ClearSequenceTest, PresentsTheMessageThenPausesAndReturnsToTheTitle) {
    approachGoal();
    // Cleared after the approach, so the sounds and the last text below belong to the clearing
    // pass alone.
    headless::clearRecords();
    const std::int64_t presentsBefore = headless::presentCount();
    const std::int64_t waitedBefore = headless::waitedMs();
    run(HeldRight);
    EXPECT_EQ(game.player.cleared, 1);
    EXPECT_EQ(game.player.worldX, 4448);
    // One present opens the pass as usual; the other shows the message before the long wait, which
    // would otherwise pass with the old picture on screen.
    EXPECT_EQ(headless::presentCount() - presentsBefore, 2) << "the message is presented at once";
    EXPECT_EQ(headless::waitedMs() - waitedBefore, 5000);
    EXPECT_EQ(headless::soundsPlayed(), (std::vector<std::string>{"clear.mp3", "op.mp3"}));
    const auto& message = headless::textsDrawn().back();
    EXPECT_EQ(message.text, "ＣＬＥＡＲ!おめでとう！");
    EXPECT_EQ(message.fontSize, 50);
    EXPECT_EQ(message.x, 50);
    EXPECT_EQ(message.y, 150);
    EXPECT_EQ(game.state, Title);

    // Kept now because the clearing pass does not record the time; the next title frame does, and
    // resets cleared so the frame after adds nothing.
    const float clearTime = game.elapsedSeconds;
    run(0);
    EXPECT_EQ(game.best.times[0][0], clearTime) << "the next title frame records the clear";
    EXPECT_EQ(game.best.deaths[0][0], 2);
    EXPECT_EQ(game.player.cleared, 0);
    run(0);
    EXPECT_EQ(game.best.times[0][1], kUnsetTime) << "a clear is recorded once";
}

TEST_F(ClearSequenceTest, SpaceHeldThroughThePauseClearsAgainCountingThePause) {
    approachGoal();
    // Space is still down when the pause ends, so the game goes straight back to Play with the
    // chick still at the goal.
    run(HeldRight | HeldSpace);
    EXPECT_EQ(game.state, Play);
    const float firstClear = game.elapsedSeconds;
    headless::clearRecords();
    run(0);
    EXPECT_EQ(headless::soundsPlayed().front(), "clear.mp3") << "no stage start, the goal again";
    // The clock was never restarted, so the second clear's time includes the 5 seconds of the
    // first one's pause.
    EXPECT_GT(game.elapsedSeconds, firstClear + 5.0f);
    run(0);
    // First place holds the second clear's time, although the first was shorter.
    EXPECT_EQ(game.best.times[0][0], game.elapsedSeconds);
}

}  // namespace
