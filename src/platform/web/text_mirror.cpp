// The lines of text in the picture the page shows, also kept as text in
// Module.shownText (one string a line, in the order drawn), where a script
// on the page (the browser test) reads what the game says, which a canvas
// keeps only as pixels.
#include <emscripten.h>

#include <string>

#include "platform/sdl/backend.h"

namespace platform::sdl {
namespace {

// The lines of the picture being drawn, each ended by a newline, and of the
// one shown, which the page already has.
std::string drawing;
std::string shown;

// NOLINTBEGIN: the page's script, as emscripten takes it.
EM_JS(void, publishShownText, (const char* lines), {
    const text = UTF8ToString(lines);
    Module.shownText = text ? text.slice(0, -1).split('\n') : [];
});
// NOLINTEND

}  // namespace

void mirrorText(const char* text) {
    drawing += text;
    drawing += '\n';
}

// Told only when the picture says something else, so that a frame costs
// the page nothing.
void mirrorShown() {
    if (drawing != shown) {
        shown = drawing;
        publishShownText(shown.c_str());
    }
    drawing.clear();
}

}  // namespace platform::sdl
