// The stage editor's keys, as editor_keys.h gives them. Commands are read
// from key presses; a held Ctrl+Z undoes step by step and a held Page Down
// walks the palette, but no other command repeats (Escape still held after
// leaving play must not go on to close the editor). Letters are taken by
// what they say (the key's symbol), so Ctrl+Z is where the keyboard's layout
// puts Z; the number keys by their place in the top row, where every layout
// has them.
#include "platform/editor_keys.h"

#include <string>

#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace platform {
namespace sdl {
namespace {

struct EditorPresses {
    int keys = 0;
    int paletteKey = 0;
    std::string typed;
};
// Gathered while processMessages() handles the events, so they are this
// pass's until the next one.
EditorPresses presses;

constexpr int kRepeating = KeyUndo | KeyRedo | KeyPageDown | KeyPageUp;

int withControl(SDL_Keycode key, bool shift) {
    switch (key) {
        case SDLK_z:
            return shift ? KeyRedo : KeyUndo;
        case SDLK_y:
            return KeyRedo;
        case SDLK_s:
            return shift ? KeySaveAs : KeySave;
        default:
            return 0;
    }
}

int onItsOwn(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyEnter;
        case SDLK_ESCAPE:
            return KeyEscape;
        case SDLK_BACKSPACE:
            return KeyBackspace;
        case SDLK_p:
            return KeyP;
        case SDLK_y:
            return KeyY;
        case SDLK_n:
            return KeyN;
        case SDLK_t:
            return KeyT;
        case SDLK_f:
            return KeyF;
        case SDLK_c:
            return KeyC;
        case SDLK_d:
            return KeyD;
        case SDLK_l:
            return KeyL;
        case SDLK_PAGEDOWN:
        case SDLK_RIGHTBRACKET:
            return KeyPageDown;
        case SDLK_PAGEUP:
        case SDLK_LEFTBRACKET:
            return KeyPageUp;
        case SDLK_HOME:
            return KeyHome;
        case SDLK_END:
            return KeyEnd;
        default:
            return 0;
    }
}

// 1 to 9 for the keys 1 to 9, 10 for 0.
int paletteKeyOf(SDL_Scancode key) {
    if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_0) return key - SDL_SCANCODE_1 + 1;
    return 0;
}

}  // namespace

namespace {

// The command a key press gives, or 0: Alt goes with the platform's own keys
// (Alt+Enter: full screen), and a held key repeats only the commands that
// step.
int commandOf(const SDL_KeyboardEvent& key) {
    const Uint16 mod = key.keysym.mod;
    if (mod & KMOD_ALT) return 0;
    const int command = (mod & KMOD_CTRL) ? withControl(key.keysym.sym, (mod & KMOD_SHIFT) != 0)
                                          : onItsOwn(key.keysym.sym);
    return key.repeat == 0 || (command & kRepeating) != 0 ? command : 0;
}

}  // namespace

void handleEditorKey(const SDL_KeyboardEvent& key) {
    presses.keys |= commandOf(key);
    if ((key.keysym.mod & (KMOD_ALT | KMOD_CTRL)) != 0 || key.repeat != 0) return;
    if (const int place = paletteKeyOf(key.keysym.scancode); place != 0) {
        presses.paletteKey = place;
    }
}

bool editorKeyWaitsForNextPass(const SDL_Event& event) {
    // A pass sees which commands were pressed, not how often: a second
    // Enter or Backspace within one frame would be lost.
    return event.type == SDL_KEYDOWN && (presses.keys & commandOf(event.key)) != 0;
}

void handleTextInput(const SDL_TextInputEvent& text) {
    // A letter typed with Ctrl is a command (Ctrl+Shift+S opening the path
    // box), never text for the box it opens.
    if (SDL_GetModState() & KMOD_CTRL) return;
    presses.typed += text.text;
}

void pressEditorClose() { presses.keys |= EditClose; }

void forgetEditorPresses() {
    presses.keys = 0;
    presses.paletteKey = 0;
    presses.typed.clear();
}

}  // namespace sdl

void beginEditing() {
    sdl::screen.editing = true;
    // The close button is then a question for the editor to ask, not the
    // end: SDL must not add a quit of its own when the last window closes.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_StartTextInput();
    if (sdl::screen.window != nullptr) sdl::showCursorForEditing();
}

EditorInput editorInput() {
    EditorInput input;
    if (sdl::screen.window == nullptr) return input;
    input.pressed = sdl::presses.keys;
    input.paletteKey = sdl::presses.paletteKey;
    input.typed = sdl::presses.typed.c_str();
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    if (keys[SDL_SCANCODE_LEFT]) input.held |= KeyLeft;
    if (keys[SDL_SCANCODE_RIGHT]) input.held |= KeyRight;
    if (keys[SDL_SCANCODE_SPACE]) input.held |= KeySpace;
    if (SDL_GetModState() & KMOD_SHIFT) input.held |= KeyShift;
    return input;
}

}  // namespace platform
