// Where the window and the picture in it go. The picture is always drawn
// whole, as large as the window's drawable allows, its shape kept and centred
// between black bars. The drawable's size is read back whenever it may have
// changed, never taken from what the game asked for: window managers grant,
// refuse or alter full-screen requests, and users resize windows.
#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace platform::sdl {
namespace {

bool isFullscreen() { return (SDL_GetWindowFlags(screen.window) & SDL_WINDOW_FULLSCREEN) != 0; }

// Where the window goes back to when full screen ends on an X server that no
// window manager runs on; nobody else would put it back.
SDL_Rect windowedArea;

// Without a window manager the game keeps the window over the whole display
// while full screen, and notes its place while windowed. Elsewhere the
// window manager decides and this does nothing.
void placeWindowIfUnmanaged(bool fullscreenEnded) {
    SDL_Rect area;
    if (!unmanagedWindowArea(screen.window, area)) return;
    if (isFullscreen()) {
        SDL_Rect display;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(screen.window), &display) == 0 &&
            !SDL_RectEquals(&area, &display)) {
            placeUnmanagedWindow(screen.window, display);
        }
    } else if (fullscreenEnded) {
        placeUnmanagedWindow(screen.window, windowedArea);
    } else {
        windowedArea = area;
    }
}

// Scaled to the drawable's height or width, whichever runs out first.
SDL_Rect letterbox(int width, int height) {
    SDL_Rect area;
    if (width * kScreenHeight >= height * kScreenWidth) {
        area.h = height;
        area.w = (height * kScreenWidth + kScreenHeight / 2) / kScreenHeight;
    } else {
        area.w = width;
        area.h = (width * kScreenHeight + kScreenWidth / 2) / kScreenWidth;
    }
    area.x = (width - area.w) / 2;
    area.y = (height - area.h) / 2;
    return area;
}

// The renderer knows the drawable's real size in pixels, but reports the
// size of its draw target, so the window is made the target while it is asked.
void fitPictureToWindow() {
    SDL_Texture* target = SDL_GetRenderTarget(screen.renderer);
    SDL_SetRenderTarget(screen.renderer, nullptr);
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(screen.renderer, &width, &height) == 0 && width > 0 &&
        height > 0) {
        screen.pictureArea = letterbox(width, height);
    }
    SDL_SetRenderTarget(screen.renderer, target);
}

void showCursorWhenWindowed() { SDL_ShowCursor(isFullscreen() ? SDL_DISABLE : SDL_ENABLE); }

}  // namespace

void placeNewWindow(int windowedWidth, int windowedHeight) {
    SDL_Rect display{0, 0, windowedWidth, windowedHeight};
    SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(screen.window), &display);
    windowedArea =
        SDL_Rect{display.x + (display.w - windowedWidth) / 2,
                 display.y + (display.h - windowedHeight) / 2, windowedWidth, windowedHeight};
    placeWindowIfUnmanaged(false);
    showCursorWhenWindowed();
}

void toggleFullscreen() {
    bool fullscreen = isFullscreen();
    if (!fullscreen) placeWindowIfUnmanaged(false);  // notes where the window is
    SDL_SetWindowFullscreen(screen.window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    placeWindowIfUnmanaged(fullscreen);
    fitPictureToWindow();
    showCursorWhenWindowed();
    choosePacing();
}

void followWindowSize() {
    placeWindowIfUnmanaged(false);
    fitPictureToWindow();
}

}  // namespace platform::sdl
