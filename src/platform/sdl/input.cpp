// Keyboard and the first game controller, read as held state each frame.
// The state is as processMessages() last brought it up to date: one reading
// for the whole loop pass, and no trip to the display server per key asked.
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/session_hooks.h"

namespace platform {
namespace sdl {
namespace {

// The stick has to be pushed past a third of the way so a worn pad that
// rests slightly off centre does not walk by itself.
constexpr int kStickDeadZone = static_cast<int>(0.35 * SDL_JOYSTICK_AXIS_MAX);
// Raw button 9 jumps as well, whatever the controller mapping calls it.
constexpr int kRawJumpButton = 9;

SDL_GameController* controller = nullptr;

// Keys pressed since the last processMessages(). A tap shorter than a frame
// would otherwise fall between two readings of the held state and be lost.
bool tapped[SDL_NUM_SCANCODES] = {};

bool isDown(const Uint8* keys, SDL_Scancode key) { return keys[key] || tapped[key]; }

SDL_Scancode toSdl(int scanCode) {
    switch (scanCode) {
        case KeyEscape:
            return SDL_SCANCODE_ESCAPE;
        case KeyBackspace:
            return SDL_SCANCODE_BACKSPACE;
        case KeySpace:
            return SDL_SCANCODE_SPACE;
        case KeyLeft:
            return SDL_SCANCODE_LEFT;
        case KeyRight:
            return SDL_SCANCODE_RIGHT;
    }
    return SDL_SCANCODE_UNKNOWN;
}

void openFirstController() {
    for (int index = 0; controller == nullptr && index < SDL_NumJoysticks(); ++index) {
        if (SDL_IsGameController(index)) controller = SDL_GameControllerOpen(index);
    }
}

int controllerState() {
    if (controller == nullptr) return 0;
    int state = 0;
    int x = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    if (x < -kStickDeadZone ||
        SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) {
        state |= InputLeft;
    }
    if (x > kStickDeadZone ||
        SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) {
        state |= InputRight;
    }
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
    if (SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_A) ||
        SDL_JoystickGetButton(joystick, kRawJumpButton)) {
        state |= InputJump;
    }
    return state;
}

}  // namespace

void handleControllerEvent(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEREMOVED && controller != nullptr &&
        event.cdevice.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))) {
        closeController();
    }
    // Connected pads are announced as added at start-up too, so this also
    // picks the first one then.
    openFirstController();
}

void forgetTaps() {
    for (bool& tap : tapped) tap = false;
}

void noteKeyPressed(SDL_Scancode key) {
    if (key > SDL_SCANCODE_UNKNOWN && key < SDL_NUM_SCANCODES) tapped[key] = true;
}

void closeController() {
    if (controller != nullptr) SDL_GameControllerClose(controller);
    controller = nullptr;
}

}  // namespace sdl

int sdl::liveKeyState(int scanCode) {
    SDL_Scancode key = sdl::toSdl(scanCode);
    if (sdl::screen.window == nullptr || key == SDL_SCANCODE_UNKNOWN) return 0;
    return sdl::isDown(SDL_GetKeyboardState(nullptr), key) ? 1 : 0;
}

int sdl::liveInputState() {
    if (sdl::screen.window == nullptr) return 0;
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    int state = 0;
    using sdl::isDown;
    if (isDown(keys, SDL_SCANCODE_LEFT) || isDown(keys, SDL_SCANCODE_KP_4)) state |= InputLeft;
    if (isDown(keys, SDL_SCANCODE_RIGHT) || isDown(keys, SDL_SCANCODE_KP_6)) state |= InputRight;
    if (isDown(keys, SDL_SCANCODE_SPACE)) state |= InputJump;
    return state | sdl::controllerState();
}

}  // namespace platform
