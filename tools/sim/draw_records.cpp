#include "sim/draw_records.h"

#include <zlib.h>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace sim {
namespace {

// Every image the game draws is a 32 x 32 tile or the player.
constexpr int kImageSize = 32;

// The renderer draws all 2100 cells every frame; only those the player can
// see belong to the picture.
bool meetsScreen(const headless::DrawnImage& image) {
    return image.x > -kImageSize && image.x < platform::kScreenWidth && image.y > -kImageSize &&
           image.y < platform::kScreenHeight;
}

}  // namespace

std::string drawRecords() {
    const auto& texts = headless::textsDrawn();
    const auto& images = headless::imagesDrawn();
    std::size_t nextText = 0;
    std::size_t nextImage = 0;
    std::string records;
    for (const headless::DrawKind kind : headless::drawOrder()) {
        if (kind == headless::DrawKind::Text) {
            const headless::DrawnText& text = texts[nextText++];
            records += "text " + std::to_string(text.x) + ' ' + std::to_string(text.y) + ' ' +
                       std::to_string(text.fontSize) + ' ' + text.text + '\n';
        } else {
            const headless::DrawnImage& image = images[nextImage++];
            if (!meetsScreen(image)) continue;
            records += (image.ghost ? "ghost " : "image ") + std::to_string(image.x) + ' ' +
                       std::to_string(image.y) + ' ' + headless::imageFile(image.handle) + '\n';
        }
    }
    return records;
}

std::uint32_t drawRecordsCrc(std::string_view records) {
    const auto* bytes = reinterpret_cast<const Bytef*>(records.data());
    return static_cast<std::uint32_t>(crc32_z(crc32_z(0, Z_NULL, 0), bytes, records.size()));
}

}  // namespace sim
