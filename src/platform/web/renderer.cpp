// What the game draws with in a page: SDL's software renderer, drawing the
// picture at its own 640x480 into memory, which the page scales onto the
// canvas through the canvas's 2D context. No WebGL context is made at all:
// under software rendering creating one, and compiling the accelerated
// renderer's shaders, held the first picture up by one to five seconds.
#include <emscripten.h>

#include "platform/sdl/backend.h"

namespace platform::sdl {
namespace {

// What the renderer draws into: the picture, as the canvas takes its pixels
// (red, green, blue, alpha in that order in memory).
SDL_Surface* picture = nullptr;

// NOLINTBEGIN: the page's script, as emscripten takes it.
// The picture's pixels go through a canvas of the picture's size, from which
// the 2D context scales them to the picture area, each pixel a block of the
// same colour as the accelerated renderer draws it; the bars are black.
EM_JS(void, showPictureOnCanvas,
      (const Uint8* pixels, int width, int height, int x, int y, int areaWidth, int areaHeight), {
    let shown = Module.shownPicture;
    if (!shown || shown.image.width != width || shown.image.height != height) {
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        shown = Module.shownPicture = {
            canvas: canvas, context: canvas.getContext('2d'), image: new ImageData(width, height)
        };
    }
    shown.image.data.set(HEAPU8.subarray(pixels, pixels + width * height * 4));
    shown.context.putImageData(shown.image, 0, 0);
    const context = Module.canvas.getContext('2d');
    // A canvas given a new size forgets this.
    context.imageSmoothingEnabled = false;
    context.fillStyle = '#000';
    context.fillRect(0, 0, Module.canvas.width, Module.canvas.height);
    context.drawImage(shown.canvas, x, y, areaWidth, areaHeight);
});
// NOLINTEND

}  // namespace

Uint32 windowGraphicsFlag() { return 0; }

bool createRenderer() {
    picture =
        SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ABGR8888);
    if (picture == nullptr) return false;
    screen.renderer = SDL_CreateSoftwareRenderer(picture);
    return screen.renderer != nullptr;
}

void destroyRenderer() {
    if (screen.renderer != nullptr) SDL_DestroyRenderer(screen.renderer);
    if (picture != nullptr) SDL_FreeSurface(picture);
    picture = nullptr;
}

// The canvas's own pixels, which SDL sizes from the page's layout and the
// display's density.
bool drawableSizeInPixels(int& width, int& height) {
    SDL_GetWindowSizeInPixels(screen.window, &width, &height);
    return true;
}

// The back buffer is opaque throughout (cleared black, drawn over), and so
// the copy is.
void drawPicture() {
    SDL_SetRenderTarget(screen.renderer, nullptr);
    SDL_RenderCopy(screen.renderer, screen.backBuffer, nullptr, nullptr);
}

void showDrawnPicture() {
    // Carries out the drawing SDL has queued up.
    SDL_RenderPresent(screen.renderer);
    const SDL_Rect& area = screen.pictureArea;
    showPictureOnCanvas(static_cast<const Uint8*>(picture->pixels), picture->w, picture->h, area.x,
                        area.y, area.w, area.h);
}

}  // namespace platform::sdl
