// The page's on-screen buttons (web/index.html), which its script follows
// finger by finger: each button is bit 1 << index of the masks it keeps, held
// while a finger is on it and noted as pressed until the game takes the note.
// They stand for the keys, so a touch is read exactly as a key press is.
#include <emscripten.h>

#include <iterator>

#include "platform/held_keys.h"
#include "platform/sdl/backend.h"

namespace platform::sdl {
namespace {

// By index: the page's Left, Right, Jump and Title buttons. On the title
// page the arrows choose a stage and Jump starts it, as the keys do.
constexpr int kButtonKeys[] = {HeldLeft, HeldRight, HeldSpace, HeldBackspace};

// NOLINTBEGIN: the page's script, as emscripten takes it.
EM_JS(int, buttonsHeld, (), { return Module.touchButtonsHeld | 0; });
EM_JS(int, takeButtonsPressed, (), {
    const pressed = Module.touchButtonsPressed | 0;
    Module.touchButtonsPressed = 0;
    return pressed;
});
// NOLINTEND

int buttonsTapped = 0;

}  // namespace

int touchActions() {
    int buttons = buttonsHeld() | buttonsTapped;
    int actions = 0;
    for (int index = 0; index < static_cast<int>(std::size(kButtonKeys)); ++index) {
        if ((buttons & (1 << index)) != 0) actions |= kButtonKeys[index];
    }
    return actions;
}

void takeTouchTaps() { buttonsTapped = takeButtonsPressed(); }

}  // namespace platform::sdl
