// The window, its renderer and the back buffer the game draws into.
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/session_hooks.h"

namespace platform {
namespace sdl {

Screen screen;

namespace {

// Twice the picture size when the desktop has room for it (title bar
// included), so a windowed game is not tiny on a large monitor.
void windowedSize(int& width, int& height) {
    constexpr int kTitleBar = 64;
    width = kScreenWidth;
    height = kScreenHeight;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * kScreenWidth &&
        usable.h >= 2 * kScreenHeight + kTitleBar) {
        width *= 2;
        height *= 2;
    }
}

// When no screen is reachable SDL falls back on drivers that show nothing
// (offscreen, dummy); a game nobody can see is no use, so those run only when
// named in SDL_VIDEODRIVER. Wayland is left out when there is no compositor to
// reach, or libwayland complains about it on stderr.
void chooseVideoDrivers() {
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return;
    bool waylandPossible =
        SDL_getenv("WAYLAND_DISPLAY") != nullptr || SDL_getenv("XDG_RUNTIME_DIR") != nullptr;
    std::string drivers;
    for (int index = 0; index < SDL_GetNumVideoDrivers(); ++index) {
        std::string_view name = SDL_GetVideoDriver(index);
        if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
        if (name == "wayland" && !waylandPossible) continue;
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.empty() ? "none" : drivers.c_str());
}

// SDL 2.26 lists the monitors of every X screen, those of screen 0 first, and
// opens its window on the first, so a game started on another screen
// (DISPLAY=:0.1) would show on screen 0. Without XRandR SDL knows only the
// screen DISPLAY names; the monitors on it are read from the X server when the
// window is placed (x11_window.cpp).
void keepToNamedXScreen() {
    const char* name = SDL_getenv("DISPLAY");
    if (name == nullptr) return;
    std::string_view display = name;
    std::string_view::size_type colon = display.rfind(':');
    if (colon == std::string_view::npos) return;
    std::string_view::size_type dot = display.find('.', colon);
    if (dot == std::string_view::npos) return;
    std::string_view screenNumber = display.substr(dot + 1);
    if (screenNumber.find_first_not_of('0') != std::string_view::npos) {
        SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    }
}

bool fail(const char* reason) {
    std::fprintf(stderr, "pyoko: %s: %s\n", reason, SDL_GetError());
    return false;
}

SDL_Window* createWindow(int width, int height, Uint32 flags) {
    return SDL_CreateWindow(
        "Pyoko", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        firstWindowMode() | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | flags);
}

bool createScreen() {
    int width, height;
    windowedSize(width, height);
    // Made for OpenGL, the renderer SDL tries first, so that SDL need not
    // replace the window while it makes the renderer: the window is placed
    // once, before anything is drawn into it. Without OpenGL any window does.
    screen.window = createWindow(width, height, SDL_WINDOW_OPENGL);
    if (screen.window == nullptr) screen.window = createWindow(width, height, 0);
    if (screen.window == nullptr) return fail("cannot create the window");
    placeNewWindow(width, height);
    screen.renderer = SDL_CreateRenderer(screen.window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (screen.renderer == nullptr) return fail("cannot create a renderer");
    followWindowSize();
    screen.backBuffer = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, kScreenWidth, kScreenHeight);
    if (screen.backBuffer == nullptr) return fail("cannot create the back buffer");
    SDL_SetTextureBlendMode(screen.backBuffer, SDL_BLENDMODE_NONE);
    return true;
}

// Black from the very first frame, before the game has drawn anything.
void blankScreen() {
    SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen.renderer);
    SDL_RenderPresent(screen.renderer);
    SDL_SetRenderTarget(screen.renderer, screen.backBuffer);
    SDL_RenderClear(screen.renderer);
}

}  // namespace

}  // namespace sdl

int initialise() {
    using sdl::screen;
    if (screen.window != nullptr) return 0;
    if (!sdl::acquireInstanceLock()) {
        std::fprintf(stderr, "pyoko: another instance is already running\n");
        return -1;
    }
    sdl::prepareLastWords();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "Pyoko");
    // SDL drops pad input while none of its windows has the keyboard focus,
    // which on an X server without a window manager may never come: a
    // pad-only cabinet would be stuck. The game stands still by itself when
    // it knows it is in the background.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    sdl::chooseVideoDrivers();
    sdl::keepToNamedXScreen();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        sdl::fail("no display available");
        sdl::releaseInstanceLock();
        return -1;
    }
    if (!sdl::createScreen()) {
        shutdown();
        return -1;
    }
    sdl::blankScreen();
    sdl::watchEvents();
    sdl::choosePacing();
    // A missing controller or sound device is no reason not to play.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    sdl::openAudioAtStart();
    TTF_Init();
    return 0;
}

int clearDrawTarget() {
    if (sdl::isOffstage()) return 0;
    if (sdl::screen.renderer == nullptr) return -1;
    SDL_SetRenderTarget(sdl::screen.renderer, sdl::screen.backBuffer);
    SDL_SetRenderDrawColor(sdl::screen.renderer, 0, 0, 0, 255);
    return SDL_RenderClear(sdl::screen.renderer);
}

void shutdown() {
    using sdl::screen;
    stopSolver();
    sdl::closeAudio();
    sdl::freeTextCache();
    sdl::closeFonts();
    if (TTF_WasInit()) TTF_Quit();
    sdl::freeImages();
    sdl::closeController();
    if (screen.backBuffer != nullptr) SDL_DestroyTexture(screen.backBuffer);
    if (screen.renderer != nullptr) SDL_DestroyRenderer(screen.renderer);
    if (screen.window != nullptr) SDL_DestroyWindow(screen.window);
    screen = sdl::Screen{};
    IMG_Quit();
    SDL_Quit();
    sdl::releaseInstanceLock();
}

}  // namespace platform
