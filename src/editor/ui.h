// The few things the editor's picture is built from besides tiles: boxes,
// outlines, lines of text and buttons, in the game's font and colours.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace ui {

inline constexpr platform::Colour kWhite = platform::colour(255, 255, 255);
inline constexpr platform::Colour kBlack = platform::colour(0, 0, 0);
inline constexpr platform::Colour kGrey = platform::colour(150, 150, 150);
inline constexpr platform::Colour kPanel = platform::colour(40, 40, 52);
inline constexpr platform::Colour kYellow = platform::colour(255, 220, 60);
inline constexpr platform::Colour kRed = platform::colour(255, 90, 90);
inline constexpr platform::Colour kGreen = platform::colour(90, 230, 120);
inline constexpr platform::Colour kBlue = platform::colour(110, 170, 255);

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

constexpr bool contains(const Box& box, int x, int y) {
    return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
}

// The game's face is fixed-pitch: a half-width letter takes half the size
// across, any other a whole one.
int textWidth(std::string_view text, int size = 16);

// The longest start of `text` that fits in `width` pixels, cut at a whole
// character, with "…" in place of what is left out.
std::string_view fittingText(std::string_view text, int width, bool& cut, int size = 16);

// Draws `text`, cut to `width` pixels when it is longer.
void drawFitted(int x, int y, std::string_view text, int width, platform::Colour colour);

void outline(const Box& box, platform::Colour colour, int thickness = 1, int alpha = 255);

// A button with its label centred; `lit` while it is the one chosen.
void drawButton(const Box& box, const char* label, bool lit = false);

}  // namespace ui
