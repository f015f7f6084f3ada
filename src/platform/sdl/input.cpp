// Keyboard and the first game controller, read as held state each frame.
// The state is as processMessages() last brought it up to date: one reading
// for the whole loop pass, and no trip to the display server per key asked.
//
// The pad stands in for the keys wherever the game reads them, so a player
// with only a controller can choose, start, play and leave a stage: the south
// button is Space, Start is Space too but never jumps, Back is Backspace, and
// the d-pad and left stick are Left and Right. Escape stays on the keyboard.
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/session_hooks.h"

namespace platform {
namespace sdl {
namespace {

// The stick has to be pushed past a third of the way so a worn pad that
// rests slightly off centre does not walk by itself.
constexpr int kStickDeadZone = static_cast<int>(0.35 * SDL_JOYSTICK_AXIS_MAX);
// Raw button 9 jumps as well, whatever the controller mapping calls it,
// unless the mapping makes it Start or Back: those must never jump.
constexpr int kRawJumpButton = 9;

SDL_GameController* controller = nullptr;
bool rawJumpButtonFree = false;

// Keys pressed since the last processMessages(). A tap shorter than a frame
// would otherwise fall between two readings of the held state and be lost.
bool tapped[SDL_NUM_SCANCODES] = {};

// The same for the controller: its buttons, the stick's two sides and the
// raw jump button.
struct PadTaps {
    bool buttons[SDL_CONTROLLER_BUTTON_MAX];
    bool stickLeft;
    bool stickRight;
    bool rawJump;
};
PadTaps padTaps = {};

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

SDL_JoystickID controllerId() {
    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
}

bool mapsRawButton(SDL_GameControllerButton button, int rawButton) {
    SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForButton(controller, button);
    return bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON && bind.value.button == rawButton;
}

void readMapping() {
    rawJumpButtonFree = !mapsRawButton(SDL_CONTROLLER_BUTTON_START, kRawJumpButton) &&
                        !mapsRawButton(SDL_CONTROLLER_BUTTON_BACK, kRawJumpButton);
}

void openFirstController() {
    for (int index = 0; controller == nullptr && index < SDL_NumJoysticks(); ++index) {
        if (SDL_IsGameController(index)) controller = SDL_GameControllerOpen(index);
    }
    if (controller != nullptr) readMapping();
}

void noteButtonPressed(int button) {
    if (button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX) padTaps.buttons[button] = true;
}

void noteStickMoved(const SDL_ControllerAxisEvent& motion) {
    if (motion.axis != SDL_CONTROLLER_AXIS_LEFTX) return;
    if (motion.value < -kStickDeadZone) padTaps.stickLeft = true;
    if (motion.value > kStickDeadZone) padTaps.stickRight = true;
}

// Taps are only ever noted for the controller in use, and forgotten with it.
bool button(SDL_GameControllerButton which) {
    return padTaps.buttons[which] ||
           (controller != nullptr && SDL_GameControllerGetButton(controller, which));
}

int stickX() {
    return controller == nullptr ? 0
                                 : SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
}

bool padLeft() {
    return button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || stickX() < -kStickDeadZone ||
           padTaps.stickLeft;
}

bool padRight() {
    return button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || stickX() > kStickDeadZone ||
           padTaps.stickRight;
}

bool rawJumpButton() {
    if (controller == nullptr || !rawJumpButtonFree) return false;
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
    return SDL_JoystickGetButton(joystick, kRawJumpButton) || padTaps.rawJump;
}

// The key the controller stands in for is held.
bool padHolds(int scanCode) {
    switch (scanCode) {
        case KeySpace:
            return button(SDL_CONTROLLER_BUTTON_A) || button(SDL_CONTROLLER_BUTTON_START);
        case KeyBackspace:
            return button(SDL_CONTROLLER_BUTTON_BACK);
        case KeyLeft:
            return padLeft();
        case KeyRight:
            return padRight();
    }
    return false;
}

int padInputState() {
    int state = 0;
    if (padLeft()) state |= InputLeft;
    if (padRight()) state |= InputRight;
    if (button(SDL_CONTROLLER_BUTTON_A) || rawJumpButton()) state |= InputJump;
    return state;
}

}  // namespace

void handleControllerEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEREMOVED:
            if (controller != nullptr && event.cdevice.which == controllerId()) closeController();
            // Another pad still plugged in takes over.
            openFirstController();
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // Connected pads are announced as added at start-up too, so this
            // also picks the first one then.
            openFirstController();
            break;
        case SDL_CONTROLLERDEVICEREMAPPED:
            if (controller != nullptr && event.cdevice.which == controllerId()) readMapping();
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (controller != nullptr && event.cbutton.which == controllerId()) {
                noteButtonPressed(event.cbutton.button);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (controller != nullptr && event.caxis.which == controllerId()) {
                noteStickMoved(event.caxis);
            }
            break;
        case SDL_JOYBUTTONDOWN:
            if (controller != nullptr && event.jbutton.which == controllerId() &&
                event.jbutton.button == kRawJumpButton) {
                padTaps.rawJump = true;
            }
            break;
    }
}

void forgetTaps() {
    for (bool& tap : tapped) tap = false;
    padTaps = {};
}

void noteKeyPressed(SDL_Scancode key) {
    if (key > SDL_SCANCODE_UNKNOWN && key < SDL_NUM_SCANCODES) tapped[key] = true;
}

void closeController() {
    if (controller != nullptr) SDL_GameControllerClose(controller);
    controller = nullptr;
    padTaps = {};
}

}  // namespace sdl

int sdl::liveKeyState(int scanCode) {
    SDL_Scancode key = sdl::toSdl(scanCode);
    if (sdl::screen.window == nullptr || key == SDL_SCANCODE_UNKNOWN) return 0;
    return sdl::isDown(SDL_GetKeyboardState(nullptr), key) || sdl::padHolds(scanCode) ? 1 : 0;
}

int sdl::liveInputState() {
    if (sdl::screen.window == nullptr) return 0;
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    int state = 0;
    using sdl::isDown;
    if (isDown(keys, SDL_SCANCODE_LEFT) || isDown(keys, SDL_SCANCODE_KP_4)) state |= InputLeft;
    if (isDown(keys, SDL_SCANCODE_RIGHT) || isDown(keys, SDL_SCANCODE_KP_6)) state |= InputRight;
    if (isDown(keys, SDL_SCANCODE_SPACE)) state |= InputJump;
    return state | sdl::padInputState();
}

}  // namespace platform
