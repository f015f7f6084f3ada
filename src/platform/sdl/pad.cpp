// The first game controller, read as held state each frame, as the keyboard
// is. The pad stands in for the keys wherever the game reads them, so a
// player with only a controller can choose, start, play and leave a stage:
// the south button is Space, Back is Backspace, the d-pad and left stick are
// the arrows; Start starts a stage but never jumps, and raw button 9 jumps
// (below). Escape stays on the keyboard.
#include "platform/held_keys.h"
#include "platform/sdl/backend.h"

namespace platform::sdl {
namespace {

// The stick has to be pushed past a third of the way so a worn pad that
// rests slightly off centre does not walk by itself.
constexpr int kStickDeadZone = static_cast<int>(0.35 * SDL_JOYSTICK_AXIS_MAX);
// Raw button 9 jumps as well, whatever the controller mapping calls it,
// unless the mapping makes it Start or Back: those must never jump.
constexpr int kRawJumpButton = 9;

SDL_GameController* controller = nullptr;
bool rawJumpButtonFree = false;

// Presses since the last processMessages(), as for the keyboard: the
// controller's buttons, the stick's two sides and the raw jump button.
struct PadTaps {
    bool buttons[SDL_CONTROLLER_BUTTON_MAX];
    bool stickLeft;
    bool stickRight;
    bool rawJump;
};
PadTaps padTaps = {};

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

int padActions() {
    int actions = 0;
    if (button(SDL_CONTROLLER_BUTTON_A)) actions |= HeldSpace;
    if (button(SDL_CONTROLLER_BUTTON_START)) actions |= HeldStart;
    if (button(SDL_CONTROLLER_BUTTON_BACK)) actions |= HeldBackspace;
    if (padLeft()) actions |= HeldLeft;
    if (padRight()) actions |= HeldRight;
    if (rawJumpButton()) actions |= HeldJump;
    return actions;
}

void forgetPadTaps() { padTaps = {}; }

void closeController() {
    if (controller != nullptr) SDL_GameControllerClose(controller);
    controller = nullptr;
    padTaps = {};
}

}  // namespace platform::sdl
