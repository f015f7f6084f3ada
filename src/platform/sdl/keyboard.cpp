// The keyboard, read as held state each frame: the state is as
// processMessages() last brought it up to date, with no trip to the display
// server per key asked. Which key stands for which actions is held_keys.h's.
#include "platform/held_keys.h"
#include "platform/sdl/backend.h"

namespace platform::sdl {
namespace {

struct KeyActions {
    SDL_Scancode key;
    int actions;
};

// The keypad's 4 and 6 run, as the arrows do, but leave the title page's
// cursor alone.
constexpr KeyActions kKeys[] = {
    {SDL_SCANCODE_ESCAPE, HeldEscape},       {SDL_SCANCODE_SPACE, HeldSpace},
    {SDL_SCANCODE_BACKSPACE, HeldBackspace}, {SDL_SCANCODE_LEFT, HeldLeft},
    {SDL_SCANCODE_RIGHT, HeldRight},         {SDL_SCANCODE_KP_4, HeldRunLeft},
    {SDL_SCANCODE_KP_6, HeldRunRight},
};

// Keys pressed since the last processMessages(). A tap shorter than a frame
// would otherwise fall between two readings of the held state and be lost.
bool tapped[SDL_NUM_SCANCODES] = {};

// A list's keys pressed since the last processMessages(). A held arrow's
// repeats count, so that it runs down the list; Enter's and Escape's do
// not, so that the Escape that left a stage does not go on to leave the list.
int menuKeys = 0;

int menuKeyOf(SDL_Scancode key) {
    switch (key) {
        case SDL_SCANCODE_UP:
            return MenuUp;
        case SDL_SCANCODE_DOWN:
            return MenuDown;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return MenuEnter;
        case SDL_SCANCODE_ESCAPE:
            return MenuEscape;
        default:
            return 0;
    }
}

}  // namespace

int keyboardActions() {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    int actions = 0;
    for (const KeyActions& entry : kKeys) {
        if (keys[entry.key] || tapped[entry.key]) actions |= entry.actions;
    }
    return actions;
}

void noteKeyPressed(SDL_Scancode key) {
    if (key > SDL_SCANCODE_UNKNOWN && key < SDL_NUM_SCANCODES) tapped[key] = true;
}

void noteMenuKey(SDL_Scancode key, bool repeat) {
    const int menuKey = menuKeyOf(key);
    if (!repeat || menuKey == MenuUp || menuKey == MenuDown) menuKeys |= menuKey;
}

void forgetKeyTaps() {
    for (bool& tap : tapped) tap = false;
    menuKeys = 0;
}

}  // namespace platform::sdl

namespace platform {

int menuKeysPressed() { return sdl::menuKeys; }

}  // namespace platform
