// The picture column of pyoko-sim's trace: what each pass draws, written out
// by hand from the title page's rules and stage 1's grid.
#include "sim/draw_records.h"

#include <string>

#include "game_fixture.h"

namespace {

using headless::HeldRight;
using headless::HeldSpace;

// `count` images of one kind side by side on a row, left to right.
std::string tiles(const std::string& name, int y, int firstX, int count) {
    std::string lines;
    for (int tile = 0; tile < count; ++tile) {
        lines += "image " + std::to_string(firstX + 32 * tile) + ' ' + std::to_string(y) + ' ' +
                 name + '\n';
    }
    return lines;
}

const std::string kBlock = "block.bmp";
const std::string kSpike = "toge.png";

const std::string kPrompt = "text 100 400 40 Startでゲームスタート\n";

// Everything on the title page after the prompt, with the stage cursor on
// stage 1 and the table as at program start.
const std::string kTitlePage =
    "text 30 50 50 ぴょこぴょこワナ道中\n"
    "text 50 120 16 ステージ1\n"
    "text 200 120 16 死亡\n"
    "text 50 140 16 1位:999.999秒\n"
    "text 200 140 16 99回\n"
    "text 50 160 16 2位:999.999秒\n"
    "text 200 160 16 99回\n"
    "text 50 180 16 3位:999.999秒\n"
    "text 200 180 16 99回\n"
    "text 250 120 16 ステージ2\n"
    "text 400 120 16 死亡\n"
    "text 250 140 16 1位:999.999秒\n"
    "text 400 140 16 99回\n"
    "text 250 160 16 2位:999.999秒\n"
    "text 400 160 16 99回\n"
    "text 250 180 16 3位:999.999秒\n"
    "text 400 180 16 99回\n"
    "text 450 120 16 ステージ3\n"
    "text 600 120 16 死亡\n"
    "text 450 140 16 1位:999.999秒\n"
    "text 600 140 16 99回\n"
    "text 450 160 16 2位:999.999秒\n"
    "text 600 160 16 99回\n"
    "text 450 180 16 3位:999.999秒\n"
    "text 600 180 16 99回\n"
    "text 130 120 16 ←☆\n"
    "text 200 220 16 ※トラップ注意※\n"
    "text 200 260 16 ↓操作方法↓\n"
    "text 200 280 16 ジャンプ　　：□\n"
    "text 200 300 16 移動　　　　：→、←\n"
    "text 200 320 16 ステージ選択：→、←\n";

class DrawRecordsTest : public GameTest {
protected:
    // One loop pass with `keys` held, as pyoko-sim runs it; its records.
    std::string pass(int keys) {
        headless::setHeldKeys(keys);
        headless::clearRecords();
        EXPECT_TRUE(runLoopPass(game));
        return sim::drawRecords();
    }
};

TEST_F(DrawRecordsTest, TheTitlePromptIsHiddenOnTheFirstPassAndShownOnTheNext) {
    EXPECT_EQ(pass(0), kTitlePage) << "the first pass restarts the blink cycle";
    EXPECT_EQ(pass(0), kPrompt + kTitlePage);
}

// Space on pass 1 starts stage 1 on pass 2; Right and Space are held from
// then on. Scrolled by s, stage column c is drawn at x = 32 c - s. The second
// jump breaks the ceiling at stage columns 8 and 9 on pass 58.
struct PlayPass {
    int number;
    std::string expected;
};

TEST_F(DrawRecordsTest, PlayPassesDrawTheCellsOnScreenInStorageOrder) {
    const PlayPass cases[] = {
        // The first play frame: screen 0 whole, stage column 20 at x 640 left out.
        {2, "text 0 32 16 x=0, y=3, t=0\n" + tiles(kBlock, 0, 0, 20) + tiles(kBlock, 192, 192, 3) +
                tiles(kBlock, 288, 448, 1) + tiles(kBlock, 320, 96, 3) +
                tiles(kBlock, 320, 416, 2) + tiles(kBlock, 352, 384, 3) +
                tiles(kBlock, 384, 352, 4) + tiles(kBlock, 416, 320, 5) +
                tiles(kSpike, 416, 480, 5) + tiles(kBlock, 448, 0, 20) +
                "image 5 101 player.png\n"
                "text 150 50 16  0.000秒\n"
                "text 5 50 16 死亡回数:0回\n"},
        // worldX 300, scrolled by 12: stage column 0 at x -12 and column 20
        // at x 628 are seen; screen 1's column 20 comes after all of screen 0.
        {60,
         "text 0 32 16 x=9, y=1, t=0\n" + tiles(kBlock, 0, -12, 8) + tiles(kBlock, 0, 308, 10) +
             tiles(kBlock, 192, 180, 3) + tiles(kBlock, 288, 436, 1) + tiles(kBlock, 320, 84, 3) +
             tiles(kBlock, 320, 404, 2) + tiles(kBlock, 352, 372, 3) + tiles(kBlock, 384, 340, 4) +
             tiles(kBlock, 416, 308, 5) + tiles(kSpike, 416, 468, 5) + tiles(kBlock, 448, -12, 20) +
             tiles(kBlock, 0, 628, 1) + tiles(kSpike, 416, 628, 1) + tiles(kBlock, 448, 628, 1) +
             "image 288 35 player.png\n"
             "text 150 50 16  0.967秒\n"
             "text 5 50 16 死亡回数:0回\n"},
        // worldX 320, scrolled by 32: columns 0 (x -32) and 21 (x 640) only
        // touch the screen's edges and are left out.
        {64,
         "text 0 32 16 x=10, y=1, t=0\n" + tiles(kBlock, 0, 0, 7) + tiles(kBlock, 0, 288, 10) +
             tiles(kBlock, 192, 160, 3) + tiles(kBlock, 288, 416, 1) + tiles(kBlock, 320, 64, 3) +
             tiles(kBlock, 320, 384, 2) + tiles(kBlock, 352, 352, 3) + tiles(kBlock, 384, 320, 4) +
             tiles(kBlock, 416, 288, 5) + tiles(kSpike, 416, 448, 5) + tiles(kBlock, 448, 0, 19) +
             tiles(kBlock, 0, 608, 1) + tiles(kSpike, 416, 608, 1) + tiles(kBlock, 448, 608, 1) +
             "image 288 53 player.png\n"
             "text 150 50 16  1.033秒\n"
             "text 5 50 16 死亡回数:0回\n"},
    };
    pass(HeldSpace);
    int passesRun = 1;
    for (const PlayPass& expected : cases) {
        std::string records;
        while (passesRun < expected.number) {
            records = pass(HeldRight | HeldSpace);
            ++passesRun;
        }
        EXPECT_EQ(records, expected.expected) << "pass " << expected.number;
    }
}

TEST_F(DrawRecordsTest, TheClearPassEndsWithItsMessageAndTheNextTitleShowsTheTime) {
    // Stage 1 started on pass 2; after 30 frames an empty stage with a floor,
    // the player standing just short of the goal line.
    standShortOfTheGoal();

    // Pass 32: the goal puts worldX at 4448, the stage's last ten columns on screen.
    EXPECT_EQ(pass(HeldRight), "text 0 32 16 x=18, y=13, t=6\n" + tiles(kBlock, 448, 0, 10) +
                                   "image 288 416 player.png\n"
                                   "text 150 50 16  0.500秒\n"
                                   "text 5 50 16 死亡回数:2回\n"
                                   "text 50 150 50 ＣＬＥＡＲ!おめでとう！\n");

    std::string title = kTitlePage;
    const std::string unset = "text 50 140 16 1位:999.999秒\ntext 200 140 16 99回\n";
    title.replace(title.find(unset), unset.size(),
                  "text 50 140 16 1位: 0.500秒\ntext 200 140 16 2回\n");
    EXPECT_EQ(pass(0), title) << "the prompt's cycle ran out during the pause";
}

}  // namespace
