/*
 * Pins down the three built-in stages and the map a run plays on. The stages are checked by the
 * number of each tile and by single cells at known places, so a changed layout shows up even where
 * it still reads well. The other tests cover how screen, row and column become an index, how
 * `startStage` fills `currentMap`, and what happens outside the stage. `currentMap` is shared by
 * the whole program, so each test that uses it starts a stage first.
 */
#include <map>

#include "game_fixture.h"
#include "stage/layouts.h"

namespace {

struct CodeCounts {
    int code;
    int perStage[3];
};

// How many cells of each code the three stages hold.
constexpr CodeCounts kExpectedCounts[] = {
    {Block, {325, 241, 359}},   {Empty, {1714, 1726, 1682}}, {Spike, {14, 10, 23}},
    {CeilingSpike, {1, 33, 5}}, {Ball, {1, 1, 1}},           {FakeBlock, {15, 21, 17}},
    {Pole, {9, 9, 9}},          {ConveyorLeft, {4, 7, 0}},   {ConveyorRight, {9, 36, 0}},
    {HiddenBlock, {4, 4, 2}},   {Flag, {1, 1, 1}},           {WarpBlock, {3, 0, 0}},
    {Spring, {0, 11, 1}},
};

TEST(BuiltinStages, HoldExactlyTheDesignedNumberOfEachTile) {
    for (int stage = 0; stage < kStageCount; ++stage) {
        std::map<int, int> counts;
        for (std::int32_t code : builtinStages[stage]) counts[code] += 1;
        int total = 0;
        for (const CodeCounts& expected : kExpectedCounts) {
            // A code the stage lacks has no entry in the map, and the lookup then gives 0, which
            // is what the table expects for it.
            EXPECT_EQ(counts[expected.code], expected.perStage[stage])
                << "stage " << stage + 1 << ", code " << expected.code;
            total += expected.perStage[stage];
        }
        // The sum is of expected counts: if they all matched and reach 2100, no cell is left for a
        // code outside the table.
        EXPECT_EQ(total, kStageCells) << "stage " << stage + 1 << " holds an unknown code";
    }
}

TEST(BuiltinStages, LandmarksSitAtTheirElements) {
    struct Landmark {
        int stage;
        int element;
        int code;
    };
    // Elements are storage indices: 1784 = 5 * 300 + 14 * 20 + 4 is screen 5, row 14, column 4, so
    // stage column 5 * 20 + 4 = 104.
    const Landmark landmarks[] = {
        {0, 0, Block},
        {0, 2099, Block},
        {1, 2099, Block},
        {2, 2099, Block},
        {0, 639, CeilingSpike},  // row 1, stage column 59
        {0, 1879, Ball},         // row 3, stage column 139
        {1, 1879, Ball},
        {2, 1879, Ball},
        {0, 1784, WarpBlock},  // row 14, stage column 104
        {1, cellIndex(0, 14, 0), Spike},
        {1, cellIndex(0, 14, 1), Spike},
        {2, cellIndex(0, 8, 0), HiddenBlock},
        {2, cellIndex(0, 9, 0), HiddenBlock},
    };
    for (const Landmark& landmark : landmarks) {
        EXPECT_EQ(builtinStages[landmark.stage][landmark.element], landmark.code)
            << "stage " << landmark.stage + 1 << ", element " << landmark.element;
    }
    // Nothing stands between stage 2's start and the spikes under it.
    for (int row = 1; row <= 13; ++row) {
        EXPECT_EQ(builtinStages[1][cellIndex(0, row, 0)], Empty) << "row " << row;
        EXPECT_EQ(builtinStages[1][cellIndex(0, row, 1)], Empty) << "row " << row;
    }
}

TEST(StageMap, CellsAreStoredScreenMajor) {
    EXPECT_EQ(cellIndex(1, 0, 0), 300);
    EXPECT_EQ(cellIndex(6, 14, 19), 2099);
    EXPECT_EQ(cellIndex(2, 1, 19), 639);
}

TEST(StageMap, StartStageCopiesTheSelectedStageAndOtherIndicesMeanStageThree) {
    const struct {
        int index;
        int builtin;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {-1, 2}};
    for (const auto& selection : cases) {
        // Wiped first, so that a stage left by the previous case cannot pass for a fresh copy.
        currentMap = {};
        startStage(selection.index);
        EXPECT_EQ(currentMap, builtinStages[selection.builtin]) << "index " << selection.index;
    }
}

TEST(StageMap, StartStageUndoesEveryChangeOfThePreviousRun) {
    startStage(1);
    currentMap[cellIndex(0, 14, 12)] = Empty;
    currentMap[cellIndex(0, 12, 13)] = Block;
    startStage(1);
    EXPECT_EQ(currentMap, builtinStages[1]);
}

TEST(StageMap, CellsOutsideTheStageReadEmptyAndIgnoreStores) {
    startStage(0);
    const StageMap before = currentMap;
    // Each entry has one coordinate just out of range. The index alone would not show it: screen
    // 0, row 3, column 20 works out to 80, the real cell at row 4, column 0.
    const int outside[][3] = {{7, 3, 0},  {-1, 3, 0}, {0, 15, 0},
                              {0, -1, 0}, {0, 3, 20}, {0, 3, -1}};
    for (const auto& cell : outside) {
        EXPECT_EQ(readCell(cell[0], cell[1], cell[2]), Empty);
        writeCell(cell[0], cell[1], cell[2], Block);
    }
    EXPECT_EQ(currentMap, before);
}

}  // namespace
