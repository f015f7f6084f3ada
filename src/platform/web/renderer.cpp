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
// The picture's pixels are read where they lie in the game's memory (a view
// made again when the memory grows) into a canvas of the picture's size, kept
// in the page's memory rather than the graphics card's, as only they are put
// into it; from there the canvas's 2D context scales them to the picture
// area, each pixel a block of one colour as the accelerated renderer draws
// it. The bars around it are filled black again only when the area moves;
// a canvas given a size is cleared, and the page behind it is black.
// clang-format off
EM_JS(void, showPictureOnCanvas,
      (const Uint8* pixels, int width, int height, int x, int y, int areaWidth, int areaHeight), {
    let shown = Module.shownPicture;
    if (!shown || shown.memory !== HEAPU8.buffer || shown.pixels !== pixels) {
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        shown = Module.shownPicture = {
            canvas: canvas,
            context: canvas.getContext('2d', {willReadFrequently: true}),
            image: new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4),
                                 width, height),
            memory: HEAPU8.buffer,
            pixels: pixels,
            area: ''
        };
    }
    shown.context.putImageData(shown.image, 0, 0);
    const target = Module.canvas;
    const context = target.getContext('2d');
    const area = [target.width, target.height, x, y, areaWidth, areaHeight].join();
    // Forgotten, too, whenever the canvas is given a size.
    context.imageSmoothingEnabled = false;
    if (area !== shown.area) {
        shown.area = area;
        context.fillStyle = '#000';
        context.fillRect(0, 0, target.width, target.height);
    }
    context.drawImage(shown.canvas, x, y, areaWidth, areaHeight);
});
// clang-format on
// NOLINTEND

}  // namespace

Uint32 windowGraphicsFlag() { return 0; }

bool createRenderer() {
    picture = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32,
                                             SDL_PIXELFORMAT_ABGR8888);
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
