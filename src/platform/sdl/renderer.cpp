// What the game draws with on the desktop: SDL's accelerated renderer, which
// scales the back buffer into the window's picture area itself.
#include "platform/sdl/backend.h"

namespace platform::sdl {

// Made for OpenGL, the renderer SDL tries first, so that SDL need not
// replace the window while it makes the renderer: the window is placed
// once, before anything is drawn into it.
Uint32 windowGraphicsFlag() { return SDL_WINDOW_OPENGL; }

bool createRenderer() {
    screen.renderer = SDL_CreateRenderer(screen.window, -1, SDL_RENDERER_TARGETTEXTURE);
    return screen.renderer != nullptr;
}

void destroyRenderer() {
    if (screen.renderer != nullptr) SDL_DestroyRenderer(screen.renderer);
}

// The renderer knows the drawable's real size in pixels, but reports the
// size of its draw target, so the window is made the target while it is asked.
bool drawableSizeInPixels(int& width, int& height) {
    SDL_Texture* target = SDL_GetRenderTarget(screen.renderer);
    SDL_SetRenderTarget(screen.renderer, nullptr);
    const bool known = SDL_GetRendererOutputSize(screen.renderer, &width, &height) == 0;
    SDL_SetRenderTarget(screen.renderer, target);
    return known;
}

// The back buffer is only read here, so presenting again without drawing
// shows the same picture.
void drawPicture() {
    SDL_SetRenderTarget(screen.renderer, nullptr);
    SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen.renderer);
    SDL_RenderCopy(screen.renderer, screen.backBuffer, nullptr, &screen.pictureArea);
}

void showDrawnPicture() { SDL_RenderPresent(screen.renderer); }

}  // namespace platform::sdl
