// Where the window and the picture in it go. The picture is always drawn
// whole, as large as the window's drawable allows, its shape kept and centred
// between black bars. The drawable's size is read back whenever it may have
// changed, never taken from what the game asked for: window managers grant,
// refuse or alter full-screen requests, and users resize windows.
//
// Full screen, the window's inside must cover the monitor it is on. A modern
// window manager does that when asked; without one, or with one that only
// frames windows, the game places the window itself. Either way the game
// looks again once the window has held still, and corrects what is wrong:
// requests get lost, window managers miss a screen that changed size, and
// frames push windows down by their title bar.
#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace platform::sdl {
namespace {

bool isFullscreen() { return (SDL_GetWindowFlags(screen.window) & SDL_WINDOW_FULLSCREEN) != 0; }

// Where the window goes back to when full screen ends, where the game places
// the window itself; nobody else would put it back.
SDL_Rect windowedArea;

// How long the window must hold still before its place is checked: a window
// manager may move and resize it in several steps.
constexpr Uint64 kSettleMs = 400;
// Corrections of one placement before the game leaves the window as it is;
// the picture is whole in the window's drawable whatever its size.
constexpr int kMaxCorrections = 3;

struct PlacementCheck {
    bool pending = false;
    Uint64 due = 0;
    int corrections = 0;
    // Where the window's inside belongs when windowed; full screen it is
    // the monitor, read again at each check.
    SDL_Rect windowed{};
};
PlacementCheck check;

void checkLater() {
    check.pending = true;
    check.due = SDL_GetTicks64() + kSettleMs;
}

void startCheck(const SDL_Rect& windowed) {
    check = PlacementCheck{};
    check.windowed = windowed;
    checkLater();
}

bool placesItself(Management management) { return management != Management::fullScreen; }

// An area of the windowed size that lies on the monitor, as near as it can
// to where it was.
SDL_Rect keptOn(const SDL_Rect& monitor, SDL_Rect area) {
    area.w = SDL_min(area.w, monitor.w);
    area.h = SDL_min(area.h, monitor.h);
    area.x = SDL_clamp(area.x, monitor.x, monitor.x + monitor.w - area.w);
    area.y = SDL_clamp(area.y, monitor.y, monitor.y + monitor.h - area.h);
    return area;
}

// Full screen: the window over its monitor. Without a window manager the
// request is carried out at once, so it is placed now; otherwise the check
// that follows finds out.
void placeFullScreen() {
    WindowPlace place;
    if (!x11WindowPlace(screen.window, place)) return;
    if (placesItself(place.management) && !SDL_RectEquals(&place.inside, &place.monitor)) {
        placeX11Window(screen.window, place, place.monitor);
    }
    startCheck(windowedArea);
}

// Windowed, the window goes back where it was, where the game places it.
// Without a window manager that is done at once, and the window is the
// player's from then on; one that frames it may still move it.
void placeWindowed() {
    check.pending = false;
    WindowPlace place;
    if (!x11WindowPlace(screen.window, place) || !placesItself(place.management)) return;
    windowedArea = keptOn(place.monitor, windowedArea);
    placeX11Window(screen.window, place, windowedArea);
    if (place.management == Management::placementOnly) startCheck(windowedArea);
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
        screen.drawableSize = {width, height};
    }
    SDL_SetRenderTarget(screen.renderer, target);
}

// The stage editor is worked with the mouse, full screen too.
void showCursorWhenWindowed() {
    SDL_ShowCursor(isFullscreen() && !screen.editing ? SDL_DISABLE : SDL_ENABLE);
}

}  // namespace

void placeNewWindow(int windowedWidth, int windowedHeight) {
    SDL_Rect display{0, 0, windowedWidth, windowedHeight};
    SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(screen.window), &display);
    WindowPlace place;
    if (x11WindowPlace(screen.window, place)) display = place.monitor;
    windowedArea =
        SDL_Rect{display.x + (display.w - windowedWidth) / 2,
                 display.y + (display.h - windowedHeight) / 2, windowedWidth, windowedHeight};
    watchScreenSize(screen.window);
    if (isFullscreen()) placeFullScreen();
    showCursorWhenWindowed();
}

void toggleFullscreen() {
    bool fullscreen = isFullscreen();
    WindowPlace place;
    if (!fullscreen && x11WindowPlace(screen.window, place) && placesItself(place.management)) {
        windowedArea = place.inside;
    }
    SDL_SetWindowFullscreen(screen.window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (fullscreen) {
        placeWindowed();
    } else {
        placeFullScreen();
    }
    fitPictureToWindow();
    showCursorWhenWindowed();
    choosePacing();
}

void showCursorForEditing() { showCursorWhenWindowed(); }

void followWindowSize() {
    fitPictureToWindow();
    // Looked at once it settles; a window manager's own change counts
    // against the same corrections, so the game never fights it for good.
    if (check.pending || isFullscreen()) checkLater();
}

void followScreenSize() {
    if (isFullscreen()) placeFullScreen();
}

bool placementCheckPending() { return check.pending; }

void keepWindowPlaced() {
    if (!check.pending || SDL_GetTicks64() < check.due) return;
    check.pending = false;
    WindowPlace place;
    if (!x11WindowPlace(screen.window, place)) return;
    bool fullscreen = isFullscreen();
    if (!fullscreen && !placesItself(place.management)) return;
    SDL_Rect wanted = fullscreen ? place.monitor : check.windowed;
    if (SDL_RectEquals(&place.inside, &wanted) || check.corrections == kMaxCorrections) return;
    // A modern window manager is first asked again, as F11 twice would;
    // when that does not do, the window is placed as any other.
    if (fullscreen && !placesItself(place.management) && check.corrections == 0) {
        requestFullScreenAgain(screen.window);
    } else {
        placeX11Window(screen.window, place, wanted);
    }
    ++check.corrections;
    checkLater();
}

}  // namespace platform::sdl
