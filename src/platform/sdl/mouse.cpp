// The mouse, read in the picture's own pixels: the window's points go
// through the drawable's density and the letterbox that present() scales
// the picture into, so a pointer on a picture pixel reads as that pixel
// however the window is sized.
#include <cmath>

#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace platform {
namespace sdl {
namespace {

struct MouseEvents {
    int clicked = 0;        // buttons pressed since the last pass began
    SDL_Point clickedAt{};  // where, in window points
    int wheelUp = 0;
    int wheelRight = 0;
};
MouseEvents events;
bool clickedLastPass = false;

int buttonOf(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return MouseLeft;
        case SDL_BUTTON_RIGHT:
            return MouseRight;
        case SDL_BUTTON_MIDDLE:
            return MouseMiddle;
        default:
            return 0;
    }
}

int heldButtons(Uint32 state) {
    int buttons = 0;
    if (state & SDL_BUTTON(SDL_BUTTON_LEFT)) buttons |= MouseLeft;
    if (state & SDL_BUTTON(SDL_BUTTON_RIGHT)) buttons |= MouseRight;
    if (state & SDL_BUTTON(SDL_BUTTON_MIDDLE)) buttons |= MouseMiddle;
    return buttons;
}

// Window points to picture pixels, rounding down so that every pixel of
// the window maps into the picture pixel it shows.
int toPicture(int point, int windowSize, int drawableSize, int areaStart, int areaSize,
              int pictureSize) {
    if (windowSize <= 0 || areaSize <= 0) return -1;
    const double pixel = (point + 0.5) * drawableSize / windowSize;
    return static_cast<int>(std::floor((pixel - areaStart) * pictureSize / areaSize));
}

}  // namespace

void handleMouseEvent(const SDL_Event& event) {
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        if (events.clicked == 0) events.clickedAt = {event.button.x, event.button.y};
        events.clicked |= buttonOf(event.button.button);
    } else if (event.type == SDL_MOUSEWHEEL) {
        const int flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        events.wheelUp += flip * event.wheel.y;
        events.wheelRight += flip * event.wheel.x;
    }
}

// A pass reads one click, where it was made, and a pass with the button up
// comes between two clicks: a quick click on the palette and then on the
// stage (a slow frame makes any two clicks quick) would otherwise be read as
// one press, on the stage.
bool clickWaitsForNextPass(const SDL_Event& event) {
    return event.type == SDL_MOUSEBUTTONDOWN && (events.clicked != 0 || clickedLastPass);
}

void forgetMousePresses() {
    clickedLastPass = events.clicked != 0;
    events = MouseEvents{};
}

}  // namespace sdl

Mouse mouse() {
    using sdl::screen;
    Mouse reading;
    if (screen.window == nullptr) return reading;
    int x = 0;
    int y = 0;
    const Uint32 state = SDL_GetMouseState(&x, &y);
    if (sdl::events.clicked != 0) {
        x = sdl::events.clickedAt.x;
        y = sdl::events.clickedAt.y;
    }
    reading.buttons = sdl::heldButtons(state) | sdl::events.clicked;
    reading.wheelUp = sdl::events.wheelUp;
    reading.wheelRight = sdl::events.wheelRight;
    // While a button is held SDL follows the pointer beyond the window.
    if (SDL_GetMouseFocus() != screen.window && reading.buttons == 0) return reading;
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(screen.window, &windowWidth, &windowHeight);
    const SDL_Rect& area = screen.pictureArea;
    reading.x = sdl::toPicture(x, windowWidth, screen.drawableSize.x, area.x, area.w, kScreenWidth);
    reading.y =
        sdl::toPicture(y, windowHeight, screen.drawableSize.y, area.y, area.h, kScreenHeight);
    reading.overPicture = SDL_GetMouseFocus() == screen.window && reading.x >= 0 &&
                          reading.x < kScreenWidth && reading.y >= 0 && reading.y < kScreenHeight;
    return reading;
}

}  // namespace platform
