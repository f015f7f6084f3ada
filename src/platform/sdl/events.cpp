// The window's events. The game only learns whether to quit; the keys that
// switch between fullscreen and a window belong to the platform.
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/session_hooks.h"

namespace platform {
namespace sdl {
namespace {

// Tracked from events rather than window flags: without a window manager
// (a bare X server) the window may never be told it has focus.
struct Activity {
    bool focusLost = false;
    bool minimised = false;
};
Activity activity;

bool isFullscreenKey(const SDL_KeyboardEvent& key) {
    if (key.repeat != 0) return false;
    if (key.keysym.scancode == SDL_SCANCODE_F11) return true;
    bool enter =
        key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
    return enter && (key.keysym.mod & KMOD_ALT) != 0;
}

void requestQuit() {
    screen.quitRequested = true;
    SDL_HideWindow(screen.window);
}

void handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            activity.focusLost = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            activity.focusLost = false;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            activity.minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            activity.minimised = false;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            followWindowSize();
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            choosePacing();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            requestQuit();
            break;
    }
}

void handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            requestQuit();
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == SDL_GetWindowID(screen.window)) {
                handleWindowEvent(event.window);
            }
            break;
        case SDL_KEYDOWN:
            if (isFullscreenKey(event.key)) {
                toggleFullscreen();
            } else if (event.key.repeat == 0) {
                noteKeyPressed(event.key.keysym.scancode);
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERDEVICEREMAPPED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_JOYBUTTONDOWN:
            handleControllerEvent(event);
            break;
    }
}

bool inactive() { return !screen.quitRequested && (activity.focusLost || activity.minimised); }

}  // namespace

bool quitArrived() {
    if (screen.quitRequested) return true;
    constexpr int kPeekLimit = 64;
    SDL_Event events[kPeekLimit];
    bool quit = SDL_PeepEvents(events, kPeekLimit, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
    int count = SDL_PeepEvents(events, kPeekLimit, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int index = 0; index < count; ++index) {
        quit = quit || (events[index].window.event == SDL_WINDOWEVENT_CLOSE &&
                        events[index].window.windowID == SDL_GetWindowID(screen.window));
    }
    if (quit) requestQuit();
    return quit;
}

}  // namespace sdl

int processMessages() {
    using sdl::screen;
    if (screen.window == nullptr) return -1;
    SDL_Event event;
    sdl::forgetKeyTaps();
    sdl::forgetPadTaps();
    while (!screen.quitRequested && SDL_PollEvent(&event)) sdl::handleEvent(event);
    if (sdl::inactive()) {
        // The game holds still in the background, sound included.
        sdl::pauseSound(true);
        while (sdl::inactive() && SDL_WaitEvent(&event)) sdl::handleEvent(event);
        sdl::pauseSound(false);
    }
    if (screen.quitRequested) return -1;
    sdl::startPass();
    return 0;
}

}  // namespace platform
