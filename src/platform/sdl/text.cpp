// Text. Letters are rendered once per (size, colour, character) into one
// shared texture and lines are set from there letter by letter, so the clock
// and the position readout, which change every frame, cost no rendering and
// no new texture. A line with a letter that cannot be set on its own is
// rendered whole once per (size, colour, string) and drawn from a cache.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/session_hooks.h"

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

// Large enough for every letter of the title page and the stage at once;
// when it fills up it is emptied and refilled with what is drawn next.
constexpr int kAtlasSide = 512;

struct Glyph {
    SDL_Rect source;  // in the atlas; empty when the letter needs its whole line
    int advance;
};
std::unordered_map<std::uint64_t, Glyph> glyphs;
SDL_Texture* atlas = nullptr;
// Letters are packed in rows as tall as the tallest letter placed in them.
int rowX = 0;
int rowY = 0;
int rowHeight = 0;

std::uint64_t glyphKey(int size, Colour colour, Uint32 character) {
    return std::uint64_t(size) << 45 | std::uint64_t(colour & 0xffffff) << 21 | character;
}

void emptyAtlas() {
    glyphs.clear();
    rowX = rowY = rowHeight = 0;
}

bool createAtlas() {
    atlas = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                              kAtlasSide, kAtlasSide);
    if (atlas == nullptr) return false;
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    return true;
}

// Where a picture of this size goes, or false when the atlas is full.
bool reserve(int width, int height, SDL_Rect& place) {
    if (width > kAtlasSide || height > kAtlasSide) return false;
    if (rowX + width > kAtlasSide) {
        rowY += rowHeight;
        rowX = rowHeight = 0;
    }
    if (rowY + height > kAtlasSide) return false;
    place = {rowX, rowY, width, height};
    rowX += width;
    rowHeight = std::max(rowHeight, height);
    return true;
}

// As SDL_CreateTextureFromSurface would take the picture: a colour key turns
// into transparency.
bool upload(SDL_Surface* picture, SDL_Rect& place) {
    SDL_Surface* converted = picture;
    if (picture->format->format != SDL_PIXELFORMAT_ARGB8888) {
        converted = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
        if (converted == nullptr) return false;
    }
    bool placed = reserve(converted->w, converted->h, place) &&
                  SDL_UpdateTexture(atlas, &place, converted->pixels, converted->pitch) == 0;
    if (converted != picture) SDL_FreeSurface(converted);
    return placed;
}

// A character of a line and its own UTF-8 bytes.
struct Letter {
    Uint32 character;
    char bytes[5];
};

// Null when the atlas has no room left for the letter.
const Glyph* findGlyph(int size, Colour colour, const Letter& letter) {
    const Uint32 character = letter.character;
    std::uint64_t key = glyphKey(size, colour, character);
    auto found = glyphs.find(key);
    if (found != glyphs.end()) return &found->second;
    SDL_Color ink = {static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                     static_cast<Uint8>(colour), 255};
    Glyph glyph = {{0, 0, 0, 0}, 0};
    SDL_Surface* picture = nullptr;
    if (renderGlyph(size, character, letter.bytes, ink, picture, glyph.advance)) {
        bool placed = upload(picture, glyph.source);
        SDL_FreeSurface(picture);
        if (!placed) return nullptr;
    }
    return &(glyphs[key] = glyph);
}

// UTF-8 to characters; false for anything malformed, left to the whole-line
// renderer to deal with as it always has.
bool decode(const char* text, std::vector<Letter>& letters) {
    letters.clear();
    const auto* byte = reinterpret_cast<const unsigned char*>(text);
    while (*byte != 0) {
        const unsigned char* first = byte;
        const unsigned lead = *byte++;
        int following = 0;
        Uint32 character = lead;
        if (lead >= 0xf5 || (lead >= 0x80 && lead < 0xc2)) return false;
        if (lead >= 0xf0) {
            following = 3;
            character = lead & 0x07;
        } else if (lead >= 0xe0) {
            following = 2;
            character = lead & 0x0f;
        } else if (lead >= 0xc2) {
            following = 1;
            character = lead & 0x1f;
        }
        for (int index = 0; index < following; ++index, ++byte) {
            if ((*byte & 0xc0) != 0x80) return false;
            character = character << 6 | (*byte & 0x3f);
        }
        bool overlong =
            (following == 2 && character < 0x800) || (following == 3 && character < 0x10000);
        bool surrogate = character >= 0xd800 && character < 0xe000;
        // Control characters do their own thing in a line.
        if (overlong || surrogate || character > 0x10ffff || character < 0x20) return false;
        Letter letter = {character, {}};
        std::copy(first, byte, letter.bytes);
        letters.push_back(letter);
    }
    return true;
}

// Draws the line letter by letter; false, with nothing drawn, when it has to
// be rendered whole. Letters only ever add pixels of the one colour, so
// setting them one at a time covers exactly what the whole line would.
bool drawGlyphs(int x, int y, const char* text, Colour colour) {
    static std::vector<Letter> letters;
    static std::vector<Glyph> line;
    if (!decode(text, letters)) return false;
    if (atlas == nullptr && !createAtlas()) return false;
    for (int attempt = 0;; ++attempt) {
        line.clear();
        for (const Letter& letter : letters) {
            const Glyph* glyph = findGlyph(fontSize, colour, letter);
            if (glyph == nullptr) break;
            if (glyph->source.w == 0) return false;
            line.push_back(*glyph);
        }
        if (line.size() == letters.size()) break;
        // A full atlas starts over; a line that alone fills it is rendered whole.
        if (attempt > 0) return false;
        emptyAtlas();
    }
    for (const Glyph& glyph : line) {
        SDL_Rect where = {x, y, glyph.source.w, glyph.source.h};
        SDL_RenderCopy(screen.renderer, atlas, &glyph.source, &where);
        x += glyph.advance;
    }
    return true;
}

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
    if (atlas != nullptr) SDL_DestroyTexture(atlas);
    atlas = nullptr;
    emptyAtlas();
    fontSize = kDefaultFontSize;
}

}  // namespace sdl

void setFontSize(int size) {
    if (sdl::isOffstage()) return;
    sdl::fontSize = std::clamp(size, 1, sdl::kMaxFontSize);
}

void drawText(int x, int y, const char* text, Colour colour) {
    using sdl::cache;
    if (sdl::isOffstage()) return;
    if (sdl::screen.renderer == nullptr || text == nullptr || text[0] == '\0') return;
    sdl::mirrorText(text);
    if (sdl::drawGlyphs(x, y, text, colour)) return;
    std::string key = sdl::cacheKey(sdl::fontSize, colour, text);
    auto found = cache.find(key);
    sdl::RenderedText* entry =
        found != cache.end() ? &found->second : sdl::render(key, text, colour);
    // Without any font on the machine the game still runs, just without words.
    if (entry == nullptr) return;
    entry->lastUse = ++sdl::useCount;
    SDL_Rect where = {x, y, entry->width, entry->height};
    SDL_RenderCopy(sdl::screen.renderer, entry->texture, nullptr, &where);
}

}  // namespace platform
