// The game's lettering: a fixed-pitch Japanese gothic face (font_face.cpp
// picks it), opened once per character height in use, turned into pictures
// of text.
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "platform/sdl/backend.h"

namespace platform {
namespace sdl {
namespace {

struct Face {
    bool searched = false;
    FontFace chosen;  // an empty file name when the machine has no usable font at all
};
Face face;
std::map<int, TTF_Font*> fonts;

// Point sizes are pixels at 72 dpi, but faces add different amounts of line
// spacing around the em square. Rescaling by the measured cell makes the cell
// itself the height asked for.
TTF_Font* openFont(int height) {
    TTF_Font* font = TTF_OpenFontIndex(face.chosen.file.c_str(), height, face.chosen.index);
    if (font == nullptr) return nullptr;
    int cell = TTF_FontHeight(font);
    if (cell > 0 && cell != height) {
        TTF_SetFontSize(font, std::max(1, (height * height + cell / 2) / cell));
    }
    return font;
}

TTF_Font* fontForHeight(int height) {
    if (!face.searched) {
        face.chosen = findFontFace();
        face.searched = true;
        if (face.chosen.file.empty()) {
            std::fprintf(stderr, "pyoko: no Japanese font found; text is not drawn\n");
        }
    }
    if (face.chosen.file.empty()) return nullptr;
    auto found = fonts.find(height);
    if (found != fonts.end()) return found->second;
    TTF_Font* font = openFont(height);
    if (font == nullptr) reportUnusable(face.chosen.file, TTF_GetError());
    // A failure is remembered too, so a broken font file is not reread every frame.
    fonts.emplace(height, font);
    return font;
}

// FreeType's emboldening grows with the size and closes up the counters of
// large letters; drawing the thin letters again a pixel or two to the right
// thickens only the vertical strokes and keeps big text legible.
SDL_Surface* strikeAgain(SDL_Surface* thin, int height) {
    int extra = 1 + height / 32;
    SDL_Surface* bold =
        SDL_CreateRGBSurfaceWithFormat(0, thin->w + extra, thin->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (bold == nullptr) return thin;
    SDL_FillRect(bold, nullptr, 0);
    for (int offset = 0; offset <= extra; ++offset) {
        SDL_Rect at = {offset, 0, 0, 0};
        SDL_BlitSurface(thin, nullptr, bold, &at);
    }
    SDL_FreeSurface(thin);
    return bold;
}

}  // namespace

SDL_Surface* renderText(int height, const char* text, SDL_Color ink) {
    if (!TTF_WasInit()) return nullptr;
    TTF_Font* font = fontForHeight(height);
    if (font == nullptr) return nullptr;
    // Solid: no antialiasing, crisp pixels that match the sprites.
    SDL_Surface* surface = TTF_RenderUTF8_Solid(font, text, ink);
    if (surface == nullptr || !face.chosen.needsSyntheticBold) return surface;
    return strikeAgain(surface, height);
}

bool renderGlyph(int height, Uint32 character, const char* letter, SDL_Color ink,
                 SDL_Surface*& picture, int& advance) {
    if (!TTF_WasInit()) return false;
    TTF_Font* font = fontForHeight(height);
    if (font == nullptr) return false;
    int left, right, bottom, top, digit;
    if (TTF_GlyphMetrics32(font, '0', &left, &right, &bottom, &top, &digit) != 0 ||
        TTF_GlyphMetrics32(font, character, &left, &right, &bottom, &top, &advance) != 0) {
        return false;
    }
    // In a fixed-pitch face every letter takes one cell (a digit's width) or
    // two, and its place in a line is the sum of the cells before it. Such
    // faces carry no pair kerning (IPAGothic has neither a kern nor a GPOS
    // table), which is what lets a line be set from letters rendered alone.
    bool fixedPitch = advance > 0 && (advance == digit || advance == 2 * digit);
    // A letter reaching left of its cell or above the ascent moves the whole
    // line when it is rendered, so it cannot be placed on its own.
    if (!fixedPitch || left < 0 || top > TTF_FontAscent(font)) return false;
    picture = renderText(height, letter, ink);
    return picture != nullptr;
}

void closeFonts() {
    for (auto& [height, font] : fonts) {
        if (font != nullptr) TTF_CloseFont(font);
    }
    fonts.clear();
    if (face.searched) forgetFontSearch();
    face = Face{};
}

}  // namespace sdl
}  // namespace platform
