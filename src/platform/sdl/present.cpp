// Shows the back buffer, scaled into the window, once per loop pass.
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/session_hooks.h"

namespace platform {
namespace sdl {

void showPictureAgain() {
    if (screen.renderer == nullptr) return;
    drawPicture();
    showDrawnPicture();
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
    sdl::paceFrame();
    sdl::showDrawnPicture();
    SDL_SetRenderTarget(screen.renderer, screen.backBuffer);
    sdl::openAudioWhenDue();
    return 0;
}

}  // namespace platform
