/*
 * Drives the player's motion frame by frame and checks position, speed, jump count and tile
 * coordinates. A test puts the player in a known state, calls update() with the held keys, then
 * reads the fields the motion changed. Time comes from the headless clock, which update() moves on
 * by one present, so jump timings are exact. Sounds and drawn texts are read from lists outside
 * the player, and the exact counts expected of them rely on SetUp starting each test afresh.
 */
#include "game_fixture.h"

namespace {

class MotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGlobals();
        player = constructPlayer();
    }

    // One frame of a 60 Hz display: the clock moves on as the loop's present would.
    void update(int keys) {
        // The clock is set before the command is built, because the command carries the time that
        // the motion sees.
        headless::setClock(headless::presentCount() + 1, headless::waitedMs());
        updatePlayerMotion(player, FrameCommand{keys, platform::clockMs()});
    }

    void standAt(float y) {
        player.y = y;
        player.jumpCount = 0;
        player.velocityY = 0;
    }

    Player player{};
};

TEST_F(MotionTest, AJumpFromStandingRisesFourteenFramesAndOneHundredFivePixels) {
    standAt(416.0f);
    update(headless::HeldSpace);
    EXPECT_EQ(player.velocityY, -14);
    EXPECT_EQ(player.y, 402.0f);
    EXPECT_EQ(player.jumpCount, 1);
    EXPECT_EQ(headless::soundsPlayed(), std::vector<std::string>{"jump01.mp3"});
    // The speed loses one pixel a frame before the move, so the rise is 14 + 13 + ... + 1 = 105
    // over 14 frames. Frame 15 moves by 0 and frame 16 falls by 1.
    for (int frame = 2; frame <= 14; ++frame) update(0);
    EXPECT_EQ(player.y, 416.0f - 105.0f);
    update(0);
    EXPECT_EQ(player.y, 416.0f - 105.0f) << "the top of the rise";
    update(0);
    EXPECT_EQ(player.y, 416.0f - 104.0f) << "the fall begins";
}

TEST_F(MotionTest, HeldJumpJumpsAgainAfterTwoHundredMillisecondsThenNeverUntilLanding) {
    standAt(416.0f);
    update(headless::HeldSpace);
    const int firstJump = player.lastJumpTime;
    int frames = 1;
    while (player.jumpCount == 1) {
        update(headless::HeldSpace);
        ++frames;
        ASSERT_LT(frames, 100);
    }
    EXPECT_EQ(frames, 13) << "12 frames at 60 Hz are exactly 200 ms";
    EXPECT_EQ(player.lastJumpTime - firstJump, 200);
    EXPECT_EQ(player.velocityY, -14);
    // Twenty more frames last 333 ms, longer than the 200 ms wait, so it is the jump count and not
    // the clock that holds back a third jump.
    for (int frame = 0; frame < 20; ++frame) update(headless::HeldSpace);
    EXPECT_EQ(player.jumpCount, 2);
    EXPECT_EQ(headless::soundsPlayed().size(), 2u);
}

TEST_F(MotionTest, HorizontalStepsAndTheScrollAnchor) {
    struct Case {
        const char* what;
        int worldX;
        float screenX;
        int keys;
        int expectedWorldX;
        float expectedScreenX;
    };
    // A step is 5 pixels. In the first case worldX goes from 290 to 285, below the anchor at 288,
    // so screenX moves too: 288 - 5 = 283, keeping its own offset instead of copying worldX.
    const Case cases[] = {
        {"left while barely scrolled leaves scrolling", 290, 288.0f, headless::HeldLeft, 285,
         283.0f},
        {"left while scrolled moves the stage", 300, 288.0f, headless::HeldLeft, 295, 288.0f},
        {"right past the anchor is held at 288", 288, 288.0f, headless::HeldRight, 293, 288.0f},
        {"both keys cancel", 100, 100.0f, headless::HeldLeft | headless::HeldRight, 100, 100.0f},
        {"the left edge stops both positions", 3, 3.0f, headless::HeldLeft, 0, 0.0f},
        {"a lagging screenX rises with right steps", 400, 200.0f, headless::HeldRight, 405, 205.0f},
    };
    for (const Case& c : cases) {
        standAt(416.0f);
        player.worldX = c.worldX;
        player.screenX = c.screenX;
        update(c.keys);
        EXPECT_EQ(player.worldX, c.expectedWorldX) << c.what;
        EXPECT_EQ(player.screenX, c.expectedScreenX) << c.what;
    }
}

TEST_F(MotionTest, AFallPastTheBottomIsClampedAt448) {
    player.y = 440.0f;
    // At this speed the fall reaches at least 451, past the limit. Being stopped there counts as a
    // landing, which clears the jump count and the jump time.
    player.velocityY = 11;
    player.jumpCount = 1;
    player.lastJumpTime = 12345;
    update(0);
    EXPECT_EQ(player.y, 448.0f);
    EXPECT_EQ(player.jumpCount, 0);
    EXPECT_EQ(player.lastJumpTime, 0);
}

TEST_F(MotionTest, TileCoordinatesFollowScreenXUnscrolledAndWorldXScrolled) {
    struct Case {
        int worldX;
        float screenX;
        float y;
        int screen, row, column;
    };
    // Screens are 640 pixels wide and tiles 32. For worldX 4448 the screen is 6, with 608 left
    // over, and 608 / 32 gives column 19.
    const Case cases[] = {
        {4448, 288.0f, 64.0f, 6, 2, 19},  // stage column 139
        {200, 100.0f, 100.0f, 0, 3, 3},   // unscrolled: screenX decides
        {650, 288.0f, 31.0f, 1, 0, 0},
    };
    for (const Case& c : cases) {
        player.worldX = c.worldX;
        player.screenX = c.screenX;
        player.y = c.y;
        player.jumpCount = 0;
        player.velocityY = -1;  // sinking one pixel would blur the row
        update(0);
        EXPECT_EQ(player.screenIndex, c.screen) << c.worldX;
        EXPECT_EQ(player.row, c.row) << c.worldX;
        EXPECT_EQ(player.column, c.column) << c.worldX;
    }
}

TEST_F(MotionTest, DrawsThePositionReadout) {
    player.worldX = 4448;
    player.screenX = 288.0f;
    standAt(64.0f);
    update(0);
    EXPECT_TRUE(headless::textsDrawn().empty()) << "motion alone draws nothing";
    drawPositionReadout(player);
    ASSERT_EQ(headless::textsDrawn().size(), 1u);
    EXPECT_EQ(headless::textsDrawn()[0].text, "x=19, y=2, t=6");
    EXPECT_EQ(headless::textsDrawn()[0].x, 0);
    EXPECT_EQ(headless::textsDrawn()[0].y, 32);
}

}  // namespace
