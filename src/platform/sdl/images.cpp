// Image files turned into textures the game refers to by small handles.
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asset_path.h"
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/session_hooks.h"

namespace platform {
namespace sdl {
namespace {

// Far beyond anything a 640x480 game shows; a file claiming more is broken or
// hostile and must not make the decoder allocate gigabytes.
constexpr int kMaxImageSide = 4096;

struct Image {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
};
std::vector<Image> images;

unsigned bigEndian32(const unsigned char* bytes) {
    return unsigned{bytes[0]} << 24 | unsigned{bytes[1]} << 16 | unsigned{bytes[2]} << 8 | bytes[3];
}

int littleEndian32(const unsigned char* bytes) {
    return static_cast<int>(unsigned{bytes[3]} << 24 | unsigned{bytes[2]} << 16 |
                            unsigned{bytes[1]} << 8 | bytes[0]);
}

// The decoder for the file's format ("PNG" or "BMP") when its header promises
// a picture of a sane size, else nullptr and why. Checked before decoding
// anything.
const char* vetHeader(const std::string& path, int maxSide, std::string& reason) {
    unsigned char header[26] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        reason = std::strerror(errno);
        return nullptr;
    }
    size_t length = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    long long width = 0, height = 0;
    const char* type = nullptr;
    static const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (length < sizeof header) {
        // too short for either header
    } else if (std::equal(kPngSignature, kPngSignature + 8, header) &&
               std::string_view(reinterpret_cast<char*>(header + 12), 4) == "IHDR") {
        type = "PNG";
        width = bigEndian32(header + 16);
        height = bigEndian32(header + 20);
    } else if (header[0] == 'B' && header[1] == 'M') {
        type = "BMP";
        if (littleEndian32(header + 14) == 12) {  // the old OS/2 header has 16-bit sides
            width = header[18] | header[19] << 8;
            height = header[20] | header[21] << 8;
        } else {
            width = littleEndian32(header + 18);
            height = std::llabs(littleEndian32(header + 22));  // negative: stored top-down
        }
    }
    if (type == nullptr) {
        reason = length == 0 ? "the file is empty" : "not a PNG or BMP picture";
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
        reason = "a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                 " pixels; the game takes up to " + std::to_string(maxSide) + " a side";
        return nullptr;
    }
    return type;
}

int maxTextureSide() {
    SDL_RendererInfo info;
    int side = kMaxImageSide;
    if (SDL_GetRendererInfo(screen.renderer, &info) == 0) {
        if (info.max_texture_width > 0) side = std::min(side, info.max_texture_width);
        if (info.max_texture_height > 0) side = std::min(side, info.max_texture_height);
    }
    return side;
}

// Pictures without an alpha channel mark their see-through parts with exact
// black. Converting to true colour first keeps a palette's near-black from
// being taken for it.
SDL_Surface* keyOutBlack(SDL_Surface* surface) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(surface);
    if (converted != nullptr) SDL_SetColorKey(converted, SDL_TRUE, 0);
    return converted;
}

// A bitmap's fourth byte is usually padding rather than alpha, so bitmaps
// always use the black key; PNGs keep their own transparency.
bool hasOwnTransparency(const char* type, SDL_Surface* surface) {
    return std::string_view(type) == "PNG" &&
           (surface->format->Amask != 0 || SDL_HasColorKey(surface));
}

// The picture as a texture, or a null texture and why not.
Image loadImageFile(const std::string& path, std::string& reason) {
    const char* type = vetHeader(path, maxTextureSide(), reason);
    if (type == nullptr) return {};
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == nullptr) {
        reason = SDL_GetError();
        return {};
    }
    SDL_Surface* surface = IMG_LoadTyped_RW(file, 1, type);
    if (surface != nullptr && !hasOwnTransparency(type, surface)) surface = keyOutBlack(surface);
    if (surface == nullptr) {
        reason = IMG_GetError();
        return {};
    }
    Image image = {SDL_CreateTextureFromSurface(screen.renderer, surface), surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (image.texture == nullptr) {
        reason = SDL_GetError();
    } else {
        // Every image is drawn with its transparency: alpha, or the black key.
        SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_BLEND);
    }
    return image;
}

}  // namespace

void freeImages() {
    for (const Image& image : images) SDL_DestroyTexture(image.texture);
    images.clear();
}

}  // namespace sdl

int loadImage(const char* fileName) {
    if (sdl::screen.renderer == nullptr) return -1;
    std::vector<std::string> candidates = assetCandidates(fileName);
    if (candidates.empty()) sdl::reportMissing(fileName);
    for (const std::string& path : candidates) {
        std::string reason;
        sdl::Image image = sdl::loadImageFile(path, reason);
        if (image.texture == nullptr) {
            sdl::reportUnusable(path, reason);
            continue;
        }
        sdl::images.push_back(image);
        return static_cast<int>(sdl::images.size()) - 1;
    }
    return -1;
}

namespace sdl {
namespace {

constexpr Uint8 kOpaque = 255;
// Half of the image shows, half of what lies under it.
constexpr Uint8 kGhostAlpha = 128;

void drawImageWithAlpha(int x, int y, int handle, Uint8 alpha) {
    if (isOffstage() || handle < 0 || handle >= static_cast<int>(images.size())) return;
    const Image& image = images[handle];
    if (x >= kScreenWidth || y >= kScreenHeight || x <= -image.width || y <= -image.height) return;
    SDL_Rect where = {x, y, image.width, image.height};
    // The alpha multiplies the image's own, so a ghost keeps its see-through
    // parts; it is put back at once, as every other draw of the image is whole.
    if (alpha != kOpaque) SDL_SetTextureAlphaMod(image.texture, alpha);
    SDL_RenderCopy(screen.renderer, image.texture, nullptr, &where);
    if (alpha != kOpaque) SDL_SetTextureAlphaMod(image.texture, kOpaque);
}

}  // namespace
}  // namespace sdl

void drawImage(int x, int y, int handle) { sdl::drawImageWithAlpha(x, y, handle, sdl::kOpaque); }

void drawImageAsGhost(int x, int y, int handle) {
    sdl::drawImageWithAlpha(x, y, handle, sdl::kGhostAlpha);
}

}  // namespace platform
