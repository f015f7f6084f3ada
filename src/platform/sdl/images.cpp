// Image files turned into textures the game refers to by small handles.
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asset_path.h"
#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace platform {
namespace sdl {
namespace {

// Far beyond anything a 640x480 game shows; a file claiming more is broken or
// hostile and must not make the decoder allocate gigabytes.
constexpr int kMaxImageSide = 4096;

struct Image {
    SDL_Texture* texture;
    int width;
    int height;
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
// a picture of a sane size, else nullptr. Checked before decoding anything.
const char* vetHeader(const std::string& path, int maxSide) {
    unsigned char header[26] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    size_t length = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    if (length < sizeof header) return nullptr;
    long long width = 0, height = 0;
    const char* type = nullptr;
    static const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::equal(kPngSignature, kPngSignature + 8, header) &&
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
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) return nullptr;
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

}  // namespace

void freeImages() {
    for (const Image& image : images) SDL_DestroyTexture(image.texture);
    images.clear();
}

}  // namespace sdl

int loadImage(const char* fileName) {
    using sdl::screen;
    if (screen.renderer == nullptr) return -1;
    std::string path = findAsset(fileName);
    if (path.empty()) return -1;
    const char* type = sdl::vetHeader(path, sdl::maxTextureSide());
    if (type == nullptr) return -1;
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == nullptr) return -1;
    SDL_Surface* surface = IMG_LoadTyped_RW(file, 1, type);
    if (surface == nullptr) return -1;
    if (!sdl::hasOwnTransparency(type, surface)) surface = sdl::keyOutBlack(surface);
    if (surface == nullptr) return -1;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(screen.renderer, surface);
    int width = surface->w, height = surface->h;
    SDL_FreeSurface(surface);
    if (texture == nullptr) return -1;
    sdl::images.push_back({texture, width, height});
    return static_cast<int>(sdl::images.size()) - 1;
}

int drawImage(int x, int y, int handle, bool transparent) {
    using sdl::images;
    if (handle < 0 || handle >= static_cast<int>(images.size())) return -1;
    const sdl::Image& image = images[handle];
    if (x >= kScreenWidth || y >= kScreenHeight || x <= -image.width || y <= -image.height) {
        return 0;
    }
    SDL_SetTextureBlendMode(image.texture, transparent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_Rect where = {x, y, image.width, image.height};
    return SDL_RenderCopy(sdl::screen.renderer, image.texture, nullptr, &where);
}

}  // namespace platform
