/*
 * Checks what the stage renderer draws and leaves alone, using the images, files and sounds that
 * the headless platform records. Fixture tests start from reset globals, fill the map, call
 * renderStage and then read those records.
 */
#include "stage/render.h"

#include <algorithm>

#include "game_fixture.h"

namespace {

TEST(ScrollOffset, FollowsThePlayerPastTheAnchor) {
    // The offset stays 0 up to worldX 288 and is worldX - 288 after that, so 289 gives 1 and 4448
    // gives 4160.
    const int cases[][2] = {{0, 0}, {287, 0}, {288, 0}, {289, 1}, {4448, 4160}};
    for (const auto& c : cases) EXPECT_EQ(scrollOffset(c[0]), c[1]) << "worldX " << c[0];
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { resetGlobals(); }

    int drawsAt(int x, int y) const {
        const auto& images = headless::imagesDrawn();
        return static_cast<int>(std::count_if(images.begin(), images.end(), [&](const auto& image) {
            return image.x == x && image.y == y;
        }));
    }
};

TEST_F(RenderTest, DrawsEveryTileOfTheStageScrolledByTheOffset) {
    startStage(0);
    renderStage(4448);
    int drawable = 0;
    for (std::int32_t code : currentMap) {
        if (code != Empty && code != HiddenBlock) ++drawable;
    }
    EXPECT_EQ(static_cast<int>(headless::imagesDrawn().size()), drawable)
        << "every drawable cell is drawn, also off screen";
    // With the offset at 4160 and tiles 32 wide, column 139 is drawn at 139 * 32 - 4160 = 288.
    EXPECT_EQ(drawsAt(288, 14 * kTileSize), 1) << "stage column 139 lands at x 288";
    EXPECT_EQ(headless::imageFile(headless::imagesDrawn().front().handle), "block.bmp");
}

TEST_F(RenderTest, EachTileImageIsLoadedOnceInItsOrder) {
    // The loads happen on the first call only, whatever earlier tests did.
    startStage(1);
    renderStage(0);
    renderStage(0);
    std::vector<std::string> tileLoads;
    // Handles count up from 0 and an empty name ends the walk, so the names come out in handle
    // order.
    for (int handle = 0; !headless::imageFile(handle).empty(); ++handle) {
        if (headless::imageFile(handle) != "player.png")
            tileLoads.push_back(headless::imageFile(handle));
    }
    const std::vector<std::string> order = {"block.bmp", "block3.png", "block4.png",
                                            "toge.png",  "toge2.png",  "bou.png",
                                            "maru.png",  "hata.png",   "bane.png"};
    EXPECT_EQ(tileLoads, order) << "each tile image is loaded once, in this order";
}

TEST_F(RenderTest, DrawsNeitherTransientNorUnknownCodesAndChangesNoCell) {
    // On an empty map just the three cells set below could draw, so a single image fails the test.
    fillMap(Empty);
    setCell(3, 5, BrokenBlock);
    setCell(4, 5, RevealedBlock);
    setCell(5, 5, 77);
    const StageMap before = currentMap;
    renderStage(0);
    EXPECT_TRUE(headless::imagesDrawn().empty()) << "transient and unknown codes are not drawn";
    EXPECT_EQ(currentMap, before) << "the rules settle struck cells, not the renderer";
    EXPECT_TRUE(headless::soundsPlayed().empty());
}

}  // namespace
