// Text, rendered once per (size, colour, string) and then drawn from a cache:
// most strings repeat every frame, so a frame's text costs next to nothing.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace platform {
namespace sdl {
namespace {

constexpr int kDefaultFontSize = 16;
constexpr int kMaxFontSize = 200;
// The timer's text changes every frame, so the cache must forget; this keeps
// far more than one screen's worth of strings.
constexpr std::size_t kCacheLimit = 512;

struct RenderedText {
    SDL_Texture* texture;
    int width;
    int height;
    unsigned long long lastUse;
};
std::unordered_map<std::string, RenderedText> cache;
unsigned long long useCount = 0;
int fontSize = kDefaultFontSize;

std::string cacheKey(int size, Colour colour, const char* text) {
    return std::to_string(size) + ' ' + std::to_string(colour) + ' ' + text;
}

// Drops the less recently used half.
void evictOldest() {
    std::vector<unsigned long long> uses;
    uses.reserve(cache.size());
    for (const auto& [key, entry] : cache) uses.push_back(entry.lastUse);
    auto middle = uses.begin() + uses.size() / 2;
    std::nth_element(uses.begin(), middle, uses.end());
    std::erase_if(cache, [cutoff = *middle](const auto& item) {
        if (item.second.lastUse >= cutoff) return false;
        SDL_DestroyTexture(item.second.texture);
        return true;
    });
}

RenderedText* render(const std::string& key, const char* text, Colour colour) {
    SDL_Color ink = {static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                     static_cast<Uint8>(colour), 255};
    SDL_Surface* surface = renderText(fontSize, text, ink);
    if (surface == nullptr) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(screen.renderer, surface);
    RenderedText rendered = {texture, surface->w, surface->h, 0};
    SDL_FreeSurface(surface);
    if (texture == nullptr) return nullptr;
    if (cache.size() >= kCacheLimit) evictOldest();
    return &(cache[key] = rendered);
}

}  // namespace

void freeTextCache() {
    for (auto& [key, entry] : cache) SDL_DestroyTexture(entry.texture);
    cache.clear();
    fontSize = kDefaultFontSize;
}

}  // namespace sdl

Colour colour(int red, int green, int blue) {
    return static_cast<Colour>((red & 0xff) << 16 | (green & 0xff) << 8 | (blue & 0xff));
}

int setFontSize(int size) {
    sdl::fontSize = std::clamp(size, 1, sdl::kMaxFontSize);
    return 0;
}

int drawText(int x, int y, const char* text, Colour colour, Colour /*edgeColour*/) {
    using sdl::cache;
    if (sdl::screen.renderer == nullptr || text == nullptr) return -1;
    if (text[0] == '\0') return 0;
    std::string key = sdl::cacheKey(sdl::fontSize, colour, text);
    auto found = cache.find(key);
    sdl::RenderedText* entry =
        found != cache.end() ? &found->second : sdl::render(key, text, colour);
    // Without any font on the machine the game still runs, just without words.
    if (entry == nullptr) return 0;
    entry->lastUse = ++sdl::useCount;
    SDL_Rect where = {x, y, entry->width, entry->height};
    return SDL_RenderCopy(sdl::screen.renderer, entry->texture, nullptr, &where);
}

int drawFormattedText(int x, int y, Colour colour, const char* format, ...) {
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0) return -1;
    return drawText(x, y, text, colour, 0);
}

}  // namespace platform
