// Shows the back buffer, scaled into the window, once per loop pass.
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/session_hooks.h"

namespace platform {
namespace sdl {
namespace {

// The back buffer is only read here, so presenting again without drawing
// shows the same picture.
void drawPicture() {
    SDL_SetRenderTarget(screen.renderer, nullptr);
    SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen.renderer);
    SDL_RenderCopy(screen.renderer, screen.backBuffer, nullptr, &screen.pictureArea);
}

}  // namespace

void showPictureAgain() {
    if (screen.renderer == nullptr) return;
    drawPicture();
    SDL_RenderPresent(screen.renderer);
    SDL_SetRenderTarget(screen.renderer, screen.backBuffer);
}

}  // namespace sdl

int present() {
    using sdl::screen;
    if (sdl::isOffstage()) {
        sdl::countOffstagePresent();
        return 0;
    }
    sdl::countPresent();
    if (screen.renderer == nullptr || screen.quitRequested) return 1;
    sdl::drawPicture();
    sdl::mirrorShown();
    sdl::paceFrame();
    SDL_RenderPresent(screen.renderer);
    SDL_SetRenderTarget(screen.renderer, screen.backBuffer);
    sdl::openAudioWhenDue();
    return 0;
}

}  // namespace platform
