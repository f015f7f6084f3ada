// Filled rectangles, blended over the picture: the stage editor's marks.
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/session_hooks.h"

namespace platform {

// Fills the current render target, which present() sets to the back buffer again after showing a
// frame.
void fillRectangle(int x, int y, int width, int height, Colour colour, int alpha) {
    if (sdl::isOffstage()) return;
    if (sdl::screen.renderer == nullptr || width <= 0 || height <= 0 || alpha <= 0) return;
    // At 255 or more the fill replaces the pixels outright.
    SDL_SetRenderDrawBlendMode(sdl::screen.renderer,
                               alpha >= 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Red sits in the high byte: 0xff8000 gives 255, 128, 0. Alpha is capped because 256 cast to
    // Uint8 would wrap to 0.
    SDL_SetRenderDrawColor(sdl::screen.renderer, static_cast<Uint8>(colour >> 16 & 0xff),
                           static_cast<Uint8>(colour >> 8 & 0xff),
                           static_cast<Uint8>(colour & 0xff),
                           static_cast<Uint8>(alpha > 255 ? 255 : alpha));
    const SDL_Rect area{x, y, width, height};
    SDL_RenderFillRect(sdl::screen.renderer, &area);
}

}  // namespace platform
