// The window's events. The game only learns whether to quit, the stage
// editor also of its mouse, keys and text; the keys that switch between
// fullscreen and a window belong to the platform.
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
    bool waiting = false;  // holding still in the background
};
Activity activity;

bool isFullscreenKey(const SDL_KeyboardEvent& key) {
    if (key.repeat != 0) return false;
    if (key.keysym.scancode == SDL_SCANCODE_F11) return true;
    bool enter =
        key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
    return enter && (key.keysym.mod & KMOD_ALT) != 0;
}

// SDL turns SIGINT and SIGTERM into the same quit request as the end of the
// desktop session.
constexpr const char* kAskedToQuit = "asked to quit (SIGINT, SIGTERM or the session ending)";
constexpr const char* kWindowClosed = "the window was closed";
constexpr const char* kHungUp = "hung up (SIGHUP: the terminal or session closed)";

const char* askedToQuitReason() { return hungUp() ? kHungUp : kAskedToQuit; }

void requestQuit(const char* reason) {
    sayWhyEnding(reason);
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
        case SDL_WINDOWEVENT_MOVED:
            followWindowSize();
            if (activity.waiting) showPictureAgain();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            if (activity.waiting) showPictureAgain();
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            choosePacing();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            if (screen.editing) {
                pressEditorClose();
            } else {
                requestQuit(kWindowClosed);
            }
            break;
    }
}

void handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            requestQuit(askedToQuitReason());
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == SDL_GetWindowID(screen.window)) {
                handleWindowEvent(event.window);
            }
            break;
        case SDL_KEYDOWN:
            if (isFullscreenKey(event.key)) {
                toggleFullscreen();
                break;
            }
            if (event.key.repeat == 0) noteKeyPressed(event.key.keysym.scancode);
            noteMenuKey(event.key.keysym.scancode, event.key.repeat != 0);
            if (screen.editing) handleEditorKey(event.key);
            break;
        case SDL_TEXTINPUT:
            if (screen.editing) handleTextInput(event.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEWHEEL:
            handleMouseEvent(event);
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

// The X server's own events reach the game only to tell it the screen
// changed size; the rest are dropped before they queue up.
bool screenSizeChanged = false;

int filterEvent(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) return 1;
    if (isScreenSizeEvent(*event)) screenSizeChanged = true;
    return 0;
}

bool inactive() { return !screen.quitRequested && (activity.focusLost || activity.minimised); }

// What the desktop did since the last look: the screen resized, the window
// not yet where it was placed.
void followDesktop() {
    if (screenSizeChanged) {
        screenSizeChanged = false;
        followScreenSize();
    }
    keepWindowPlaced();
}

// While in the background the game draws nothing new, but the window may
// still be resized and placed: the last picture is shown again at its new
// place, and a placement still to be checked is waited for, not forgotten.
void waitInBackground() {
    constexpr int kCheckPollMs = 50;
    activity.waiting = true;
    showPictureAgain();  // the window may have changed since the last frame
    while (inactive()) {
        SDL_Event event;
        bool got = placementCheckPending() ? SDL_WaitEventTimeout(&event, kCheckPollMs) != 0
                                           : SDL_WaitEvent(&event) != 0;
        if (got) {
            handleEvent(event);
        } else if (!placementCheckPending()) {
            break;  // SDL cannot wait for events: better to run on than hang
        }
        followDesktop();
    }
    activity.waiting = false;
}

}  // namespace

void watchEvents() { SDL_SetEventFilter(filterEvent, nullptr); }

bool quitArrived() {
    if (screen.quitRequested) return true;
    if (hungUp()) {
        requestQuit(kHungUp);
        return true;
    }
    constexpr int kPeekLimit = 64;
    SDL_Event events[kPeekLimit];
    bool asked = SDL_PeepEvents(events, kPeekLimit, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
    bool closed = false;
    int count = SDL_PeepEvents(events, kPeekLimit, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int index = 0; index < count; ++index) {
        // While editing, closing is a question the editor asks first.
        closed =
            closed || (!screen.editing && events[index].window.event == SDL_WINDOWEVENT_CLOSE &&
                       events[index].window.windowID == SDL_GetWindowID(screen.window));
    }
    if (asked || closed) requestQuit(closed ? kWindowClosed : askedToQuitReason());
    return asked || closed;
}

}  // namespace sdl

int processMessages() {
    using sdl::screen;
    if (sdl::isOffstage()) return 0;
    if (screen.window == nullptr) return -1;
    SDL_Event event;
    sdl::forgetKeyTaps();
    sdl::forgetPadTaps();
    sdl::takeTouchTaps();
    sdl::forgetMousePresses();
    sdl::forgetEditorPresses();
    SDL_PumpEvents();
    if (sdl::hungUp() && !screen.quitRequested) sdl::requestQuit(sdl::kHungUp);
    while (!screen.quitRequested &&
           SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
           !sdl::clickWaitsForNextPass(event) && !sdl::editorKeyWaitsForNextPass(event)) {
        SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        sdl::handleEvent(event);
    }
    sdl::followDesktop();
    if (sdl::inactive()) {
        // The game holds still in the background, sound included.
        sdl::pauseSound(true);
        sdl::waitInBackground();
        sdl::pauseSound(false);
    }
    if (screen.quitRequested) return -1;
    sdl::startPass();
    return 0;
}

}  // namespace platform
