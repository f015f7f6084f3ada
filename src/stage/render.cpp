#include "stage/render.h"

#include <array>

#include "platform/platform.h"
#include "stage/stage_map.h"
#include "stage/tile_code.h"

namespace {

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

int imageOf(int code) {
    switch (code) {
        case Block:
        case FakeBlock:
        case WarpBlock:
            return BlockImage;
        case Spike:
            return SpikeImage;
        case CeilingSpike:
            return CeilingSpikeImage;
        case Ball:
            return BallImage;
        case Pole:
            return PoleImage;
        case ConveyorLeft:
            return ConveyorLeftImage;
        case ConveyorRight:
            return ConveyorRightImage;
        case Flag:
            return FlagImage;
        case Spring:
            return SpringImage;
        default:
            return NoImage;
    }
}

}  // namespace

int scrollOffset(int worldX) { return worldX >= kScrollAnchorX ? worldX - kScrollAnchorX : 0; }

void renderStage(int worldX) {
    loadTileGraphics();
    const int offset = scrollOffset(worldX);
    // Every cell is drawn, also far off screen: the platform's draw clips
    // what cannot be seen.
    for (int screen = 0; screen < kStageScreens; ++screen) {
        for (int row = 0; row < kStageRows; ++row) {
            for (int column = 0; column < kScreenColumns; ++column) {
                const int image = imageOf(currentMap[cellIndex(screen, row, column)]);
                if (image == NoImage) continue;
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
