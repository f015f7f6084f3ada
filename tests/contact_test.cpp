/*
 * Checks what happens when the player meets map cells: each case lays out a small map, runs one
 * frame and compares the player, the cells, the sounds and the time waited. The single-frame rules
 * are rows of one table, and playOneFrame refills the map and resets the player for each row, so
 * that rows do not lean on one another. Later tests go on from a chosen row to see a second frame,
 * or call the step and the write-back directly.
 */
#include <algorithm>
#include <vector>

#include "game_fixture.h"
#include "stage/render.h"

namespace {

// stageColumn counts through the whole stage, 20 columns to a screen: column 139 is column 19 of
// screen 6.
struct Cell {
    int stageColumn;
    int row;
    int code;
};

// worldX is the place in the stage and screenX the place on the screen. They agree until the stage
// scrolls; then the sprite stays put, as with 1000 and 288 below.
struct PlayerStart {
    int worldX;
    float screenX;
    float y;
    int velocityY;
    int jumpCount;
};

// waitedMs goes with deaths in the table: 50 for one, 100 for two.
struct Outcome {
    int worldX;
    float screenX;
    float y;
    int velocityY;
    int jumpCount;
    int deaths;
    int waitedMs;
};

// One play frame of the real loop in a hand-made map that is empty but for
// `cells`.
struct Scenario {
    const char* what;
    std::vector<Cell> cells;
    PlayerStart start;
    int keys;
    Outcome expected;
    std::vector<std::string> sounds;
    std::vector<Cell> cellsAfter;
};

// With 32-pixel tiles, 64 is the left edge of column 2 and 416 the top of row 13, so cell {2, 14}
// is directly underfoot.
constexpr PlayerStart kStandingInRow13 = {64, 64.0f, 416.0f, 0, 0};
// 160 is the top of row 5, so one frame's rise enters row 4, which spans 128 to 159. A stop there
// puts y back to 160.
constexpr PlayerStart kRisingIntoRow4 = {64, 64.0f, 160.0f, -10, 1};
constexpr int kRight = headless::HeldRight;

const std::vector<std::string> kNoSound;
const std::vector<std::string> kBlockSound = {"block.mp3"};

// Tests below pick rows 6, 7 and 12 by index, so a new row belongs at the end, or those indices
// must change with it. In the unscrolled step case the walk adds 5 to both positions and the push
// takes 5 from worldX alone, giving 64 and 69.
const Scenario kScenarios[] = {
    {"a block underfoot holds the player",
     {{2, 14, Block}},
     kStandingInRow13,
     0,
     {64, 64.0f, 416.0f, 0, 0, 0, 0},
     kNoSound,
     {}},
    {"a block under the next column alone holds it",
     {{3, 14, Block}},
     kStandingInRow13,
     0,
     {64, 64.0f, 416.0f, 0, 0, 0, 0},
     kNoSound,
     {}},
    {"a fake block holds nothing",
     {{2, 14, FakeBlock}, {3, 14, FakeBlock}},
     kStandingInRow13,
     0,
     {64, 64.0f, 417.0f, 1, 1, 0, 0},
     kNoSound,
     {}},
    {"an unknown code is neither solid nor deadly",
     {{2, 14, 50}, {3, 13, 50}},
     kStandingInRow13,
     0,
     {64, 64.0f, 417.0f, 1, 1, 0, 0},
     kNoSound,
     {}},
    {"a block in the next column of the row pushes back",
     {{2, 14, Block}, {3, 13, Block}},
     kStandingInRow13,
     0,
     {59, 64.0f, 416.0f, 0, 0, 0, 0},
     kNoSound,
     {}},
    {"walking into a step corrects only worldX while unscrolled",
     {{2, 14, Block}, {3, 14, Block}, {3, 13, Block}},
     kStandingInRow13,
     kRight,
     {64, 69.0f, 416.0f, 0, 0, 0, 0},
     kNoSound,
     {}},
    {"a block struck from below breaks, is heard and vanishes",
     {{2, 4, Block}},
     kRisingIntoRow4,
     0,
     {69, 64.0f, 160.0f, 0, 1, 0, 0},
     kBlockSound,
     {{2, 4, Empty}}},
    {"a hidden block struck from below stops the player and appears",
     {{2, 4, HiddenBlock}},
     kRisingIntoRow4,
     0,
     {64, 64.0f, 160.0f, 0, 1, 0, 0},
     kNoSound,
     {{2, 4, Block}}},
    {"breaking wins over revealing in one frame",
     {{2, 4, Block}, {3, 4, HiddenBlock}},
     kRisingIntoRow4,
     0,
     {69, 64.0f, 160.0f, 0, 1, 0, 0},
     kBlockSound,
     {{2, 4, Empty}, {3, 4, HiddenBlock}}},
    {"a warp block moves the player to 3262",
     {{2, 14, WarpBlock}},
     kStandingInRow13,
     0,
     {3262, 64.0f, 416.0f, 0, 0, 0, 0},
     kNoSound,
     {}},
    {"a conveyor carries the sprite while unscrolled",
     {{2, 14, ConveyorRight}, {3, 14, ConveyorRight}},
     kStandingInRow13,
     0,
     {64, 70.0f, 416.0f, 0, 0, 0, 0},
     kNoSound,
     {}},
    {"a conveyor carries the stage while scrolled",
     {{31, 14, ConveyorLeft}},
     {1000, 288.0f, 416.0f, 0, 0},
     0,
     {994, 288.0f, 416.0f, 0, 0, 0, 0},
     kNoSound,
     {}},
    {"a spring throws the player up",
     {{2, 14, Spring}},
     kStandingInRow13,
     0,
     {64, 64.0f, 417.0f, -30, 1, 0, 0},
     {"jump01.mp3"},
     {}},
    {"a spike below and a ceiling spike in the row are two deaths",
     {{2, 14, Spike}, {3, 13, CeilingSpike}},
     kStandingInRow13,
     0,
     {0, 0.0f, 64.0f, 0, 1, 2, 100},
     {"respo.mp3", "respo.mp3"},
     {}},
    {"the bottom edge kills",
     {},
     {64, 64.0f, 440.0f, 11, 1},
     0,
     {0, 0.0f, 64.0f, 0, 1, 1, 50},
     {"respo.mp3"},
     {}},
    {"the top of the screen stops a rise",
     {},
     {64, 64.0f, 5.0f, -10, 1},
     0,
     {64, 64.0f, 0.0f, 0, 1, 0, 0},
     kNoSound,
     {}},
};

class ContactTest : public GameTest {
protected:
    void playOneFrame(const Scenario& scenario) {
        fillMap(Empty);
        for (const Cell& cell : scenario.cells) setCell(cell.stageColumn, cell.row, cell.code);
        game.state = Play;
        game.playFrames = 1;  // past the stage start
        Player& player = game.player;
        player.worldX = scenario.start.worldX;
        player.screenX = scenario.start.screenX;
        player.y = scenario.start.y;
        player.velocityY = scenario.start.velocityY;
        player.jumpCount = scenario.start.jumpCount;
        player.deaths = 0;
        // Cleared right before the frame, so that the sounds and images compared are this frame's
        // alone.
        headless::clearRecords();
        // The wait is taken as a difference, which leaves out what earlier frames waited.
        const std::int64_t waitedBefore = headless::waitedMs();
        run(scenario.keys);
        waited = static_cast<int>(headless::waitedMs() - waitedBefore);
    }

    int waited = 0;
};

TEST_F(ContactTest, EachRuleInOneFrame) {
    for (const Scenario& scenario : kScenarios) {
        // A failed EXPECT does not stop the loop, so the trace tells which row it came from.
        SCOPED_TRACE(scenario.what);
        playOneFrame(scenario);
        const Player& player = game.player;
        EXPECT_EQ(player.worldX, scenario.expected.worldX);
        EXPECT_EQ(player.screenX, scenario.expected.screenX);
        EXPECT_EQ(player.y, scenario.expected.y);
        EXPECT_EQ(player.velocityY, scenario.expected.velocityY);
        EXPECT_EQ(player.jumpCount, scenario.expected.jumpCount);
        EXPECT_EQ(player.deaths, scenario.expected.deaths);
        EXPECT_EQ(waited, scenario.expected.waitedMs);
        EXPECT_EQ(headless::soundsPlayed(), scenario.sounds);
        // Only the listed cells are checked; an empty list says nothing about the map.
        for (const Cell& cell : scenario.cellsAfter) {
            EXPECT_EQ(cellAtColumn(cell.stageColumn, cell.row), cell.code)
                << "column " << cell.stageColumn << ", row " << cell.row;
        }
    }
}

TEST_F(ContactTest, TheSpringsThrowGoesOnUnderGravity) {
    playOneFrame(kScenarios[12]);
    // Ends the test here if index 12 no longer picks the spring.
    ASSERT_EQ(game.player.velocityY, -30);
    run(0);
    EXPECT_EQ(game.player.velocityY, -29);
    // Gravity adds 1 before the move: -30 becomes -29, and y goes from 417 to 388.
    EXPECT_EQ(game.player.y, 417.0f - 29.0f);
}

TEST_F(ContactTest, ARevealedBlockIsDrawnFromTheNextFrame) {
    const Scenario& reveal = kScenarios[7];
    playOneFrame(reveal);
    auto drawsAtRevealedCell = [] {
        int draws = 0;
        for (const headless::DrawnImage& image : headless::imagesDrawn()) {
            // Column 2, row 4 is at (64, 128) while unscrolled; the player, at y 160, is not
            // counted.
            if (image.x == 2 * kTileSize && image.y == 4 * kTileSize) ++draws;
        }
        return draws;
    };
    // This counts the images of the revealing frame itself, so the records may be cleared only
    // afterwards.
    EXPECT_EQ(drawsAtRevealedCell(), 0);
    headless::clearRecords();
    run(0);
    EXPECT_EQ(drawsAtRevealedCell(), 1);
}

TEST_F(ContactTest, ABrokenBlockStaysBrokenAfterADeath) {
    playOneFrame(kScenarios[6]);
    setCell(4, 13, Spike);
    // Floor under column 3, so that the spike beside the player is the only cause of death.
    setCell(3, 14, Block);
    Player& player = game.player;
    player.worldX = 96;
    player.screenX = 96.0f;  // column 3, spike to the right
    player.y = 416.0f;
    run(0);
    EXPECT_EQ(player.deaths, 1);
    EXPECT_EQ(cellAtColumn(2, 4), Empty);
}

TEST_F(ContactTest, AStoreRightOfTheLastColumnIsDropped) {
    fillMap(Empty);
    Player& player = game.player;
    player.screenIndex = 6;
    player.row = 4;
    // The last column of the last screen, 6 * 20 + 19 = 139: the cell to the right lies outside
    // the stage.
    player.column = 19;
    sampleCells(player);
    player.cellRight = BrokenBlock;
    player.cellAt = BrokenBlock;
    const StageMap before = currentMap;
    const StruckCells struck = writeBackStruckCells(player);
    EXPECT_EQ(cellAtColumn(139, 4), BrokenBlock);
    StageMap expected = before;
    expected[cellIndex(6, 4, 19)] = BrokenBlock;
    // The whole map is compared, to show that the dropped store did not land in some other cell.
    EXPECT_EQ(currentMap, expected);
    ASSERT_EQ(struck.count, 1) << "the dropped store is not reported";
    EXPECT_EQ(struck.index[0], cellIndex(6, 4, 19));
}

// What the step reports is exactly what it changed in the map, so that a
// tool tracking the map needs to know nothing of the rules; across the edge
// of a screen too, where the cell to the right starts the next screen.
TEST_F(ContactTest, TheStepReportsEveryCellItChangedAndNoOther) {
    const struct {
        const char* what;
        std::vector<Cell> cells;
        int worldX;
    } cases[] = {
        {"a break", {{2, 4, Block}}, 64},
        {"a reveal of two", {{2, 4, HiddenBlock}, {3, 4, HiddenBlock}}, 64},
        {"a break across a screen's edge", {{19, 4, Block}, {20, 4, Block}}, 608},
        {"nothing struck", {{2, 4, FakeBlock}}, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fillMap(Empty);
        for (const Cell& cell : c.cells) setCell(cell.stageColumn, cell.row, cell.code);
        Player& player = game.player;
        player.worldX = c.worldX;
        // Past the anchor the stage scrolls and the sprite stays, so screenX is capped: the case
        // at 608 starts in column 19 with its right-hand cell on the next screen.
        player.screenX = static_cast<float>(std::min(c.worldX, kScrollAnchorX));
        player.y = 160.0f;
        player.velocityY = -10;
        player.jumpCount = 1;
        const StageMap before = currentMap;
        headless::clearRecords();
        const StruckCells struck = playStep(player, FrameCommand{}).struck;
        std::vector<int> changed;
        // Finds the changes from the map itself, independently of the report.
        for (int index = 0; index < kStageCells; ++index) {
            if (currentMap[index] != before[index]) changed.push_back(index);
        }
        std::vector<int> reported(struck.index.begin(), struck.index.begin() + struck.count);
        // `changed` is built in index order, while the report may list its cells in another.
        std::sort(reported.begin(), reported.end());
        EXPECT_EQ(reported, changed);
        EXPECT_TRUE(headless::imagesDrawn().empty()) << "the rules draw nothing";
    }
}

}  // namespace
