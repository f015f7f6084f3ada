/*
 * Measures, cuts and draws the editor's text, and draws its outlines and buttons, by filling
 * rectangles and drawing strings through the platform. Widths are reckoned from code points, not
 * asked of the platform, and both cutting and centring rest on that.
 */
#include "editor/ui.h"

#include <string>

#include "text/utf8.h"

namespace ui {

int textWidth(std::string_view text, int size) {
    int width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const text::Utf8Character character = text::firstCharacter(text.substr(at));
        // At size 16, two ASCII letters and one kana make 8 + 8 + 16 = 32.
        width += character.codePoint < 0x80 ? size / 2 : size;
        at += character.length;
    }
    return width;
}

std::string_view fittingText(std::string_view text, int width, bool& cut, int size) {
    cut = false;
    if (textWidth(text, size) <= width) return text;
    cut = true;
    const int room = width - size;  // for the "…"
    int used = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const text::Utf8Character character = text::firstCharacter(text.substr(at));
        const int letter = character.codePoint < 0x80 ? size / 2 : size;
        // Width 40 at size 16 leaves room for 24, so "abcdef" (48) is cut after "abc". If text
        // must be cut to a width below `size`, nothing is kept.
        if (used + letter > room) break;
        used += letter;
        at += character.length;
    }
    return text.substr(0, at);
}

void drawFitted(int x, int y, std::string_view text, int width, platform::Colour colour) {
    bool cut = false;
    std::string shown(fittingText(text, width, cut));
    if (cut) shown += "…";
    platform::drawText(x, y, shown.c_str(), colour);
}

void outline(const Box& box, platform::Colour colour, int thickness, int alpha) {
    platform::fillRectangle(box.x, box.y, box.width, thickness, colour, alpha);
    platform::fillRectangle(box.x, box.y + box.height - thickness, box.width, thickness, colour,
                            alpha);
    // The sides stop short of the top and bottom strips, so that with `alpha` under 255 no corner
    // is blended twice.
    platform::fillRectangle(box.x, box.y + thickness, thickness, box.height - 2 * thickness, colour,
                            alpha);
    platform::fillRectangle(box.x + box.width - thickness, box.y + thickness, thickness,
                            box.height - 2 * thickness, colour, alpha);
}

void drawButton(const Box& box, const char* label, bool lit) {
    platform::fillRectangle(box.x, box.y, box.width, box.height,
                            lit ? platform::colour(90, 90, 40) : platform::colour(70, 70, 90), 255);
    outline(box, lit ? kYellow : kGrey);
    const int x = box.x + (box.width - textWidth(label)) / 2;
    const int y = box.y + (box.height - 16) / 2;
    platform::drawText(x, y, label, kWhite);
}

}  // namespace ui
