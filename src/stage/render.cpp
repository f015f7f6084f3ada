/*
 * Draws the stage from currentMap, cell by cell, and single tile pictures on request. A tile code
 * is looked up in the tile table, whose entries are matched to image files at compile time, and
 * the image number then picks a loaded graphic. Both drawing functions load the graphics first, so
 * no separate setup call is needed.
 */
#include "stage/render.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/platform.h"
#include "stage/stage_map.h"
#include "stage/tiles.h"

namespace {

// The values index kTileImageFiles and the arrays below, so the order here must match the file
// list.
enum TileImage {
    BlockImage,
    ConveyorLeftImage,
    ConveyorRightImage,
    SpikeImage,
    CeilingSpikeImage,
    PoleImage,
    BallImage,
    FlagImage,
    SpringImage,
    kTileImageCount,
    NoImage = -1
};

// In load order.
constexpr std::array<const char*, kTileImageCount> kTileImageFiles = {
    "block.bmp", "block3.png", "block4.png", "toge.png", "toge2.png",
    "bou.png",   "maru.png",   "hata.png",   "bane.png",
};

std::array<int, kTileImageCount> tileGraphics{};
std::array<bool, kTileImageCount> tileGraphicLoaded{};

// Each image is tried once per run; a file that fails stays invisible.
void loadTileGraphics() {
    for (int image = 0; image < kTileImageCount; ++image) {
        if (tileGraphicLoaded[image]) continue;
        tileGraphicLoaded[image] = true;
        tileGraphics[image] = platform::loadImage(kTileImageFiles[image]);
    }
}

// Compares names as text, not as pointers. A tile without a picture gives NoImage, which is
// different from a picture missing from the list.
constexpr int imageOfPicture(const char* picture) {
    if (picture == nullptr) return NoImage;
    for (int image = 0; image < kTileImageCount; ++image) {
        if (std::string_view(kTileImageFiles[image]) == picture) return image;
    }
    return kTileImageCount;  // a picture that is not loaded: refused below
}

// The image of each entry of the tile table.
constexpr std::array<int, kTiles.size()> kImageOfTile = [] {
    std::array<int, kTiles.size()> images{};
    for (std::size_t at = 0; at < kTiles.size(); ++at) {
        images[at] = imageOfPicture(kTiles[at].picture);
    }
    return images;
}();

constexpr bool everyPictureLoaded() {
    for (const int image : kImageOfTile) {
        if (image == kTileImageCount) return false;
    }
    return true;
}
static_assert(everyPictureLoaded(), "each tile's picture is in kTileImageFiles");

// Gives NoImage or a valid index into tileGraphics, as the assertion above rules out
// kTileImageCount; a code outside the tile table draws nothing.
int imageOf(int code) {
    const int at = tileIndexOf(code);
    return at < 0 ? NoImage : kImageOfTile[static_cast<std::size_t>(at)];
}

}  // namespace

// At worldX 300 the stage is shifted 12 pixels; up to 288 it stays at 0.
int scrollOffset(int worldX) { return worldX >= kScrollAnchorX ? worldX - kScrollAnchorX : 0; }

void renderStage(int worldX, std::span<const int> struck) {
    loadTileGraphics();
    const int offset = scrollOffset(worldX);
    // Every cell is drawn, also far off screen: the platform's draw clips
    // what cannot be seen.
    for (int screen = 0; screen < kStageScreens; ++screen) {
        for (int row = 0; row < kStageRows; ++row) {
            for (int column = 0; column < kScreenColumns; ++column) {
                const int index = cellIndex(screen, row, column);
                const int image = imageOf(currentMap[index]);
                if (image == NoImage ||
                    std::find(struck.begin(), struck.end(), index) != struck.end()) {
                    continue;
                }
                // The column counted across the whole stage, so a cell that has scrolled out on
                // the left gets a negative x.
                const int x = (screen * kScreenColumns + column) * kTileSize - offset;
                platform::drawImage(x, row * kTileSize, tileGraphics[image]);
            }
        }
    }
}

void drawTilePicture(int code, int x, int y) {
    loadTileGraphics();
    const int image = imageOf(code);
    if (image != NoImage) platform::drawImage(x, y, tileGraphics[image]);
}
