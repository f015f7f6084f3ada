// The stage editor's input, scripted by tests: a pointer that stays where it
// is put and presses that last one pass, as a real window's do.
#include <string>

#include "platform/headless/headless.h"
#include "platform/headless/pass_input.h"
#include "platform/platform.h"

namespace {

struct Presses {
    int keys = 0;
    int menuKeys = 0;
    int paletteKey = 0;
    int wheelUp = 0;
    int wheelRight = 0;
    std::string typed;
    bool windowClosed = false;
};

struct EditorState {
    bool editing = false;
    platform::Mouse mouse;
    int held = 0;
    Presses next;  // set by the test, taken by the next pass
    Presses now;   // this pass's
};

EditorState state;

}  // namespace

namespace headless {

void setMouse(int x, int y, int buttons) {
    state.mouse.x = x;
    state.mouse.y = y;
    state.mouse.buttons = buttons;
    state.mouse.overPicture =
        x >= 0 && x < platform::kScreenWidth && y >= 0 && y < platform::kScreenHeight;
}

void setMouseOffPicture() {
    state.mouse.overPicture = false;
    state.mouse.x = -1;
    state.mouse.y = -1;
}

void turnWheel(int up, int right) {
    state.next.wheelUp += up;
    state.next.wheelRight += right;
}

void pressEditorKeys(int keys) { state.next.keys |= keys; }
void pressMenuKeys(int keys) { state.next.menuKeys |= keys; }
void holdEditorKeys(int keys) { state.held = keys; }
void pressPaletteKey(int key) { state.next.paletteKey = key; }
void typeText(const std::string& text) { state.next.typed += text; }
void closeWindow() { state.next.windowClosed = true; }
bool editing() { return state.editing; }

namespace detail {

bool takeNextPassInput() {
    state.now = std::move(state.next);
    state.next = Presses{};
    if (!state.now.windowClosed) return true;
    if (!state.editing) return false;
    state.now.keys |= platform::EditClose;
    return true;
}

void resetEditorInput() { state = EditorState{}; }

}  // namespace detail

}  // namespace headless

namespace platform {

void beginEditing() { state.editing = true; }

Mouse mouse() {
    Mouse reading = state.mouse;
    reading.wheelUp = state.now.wheelUp;
    reading.wheelRight = state.now.wheelRight;
    return reading;
}

int menuKeysPressed() { return state.now.menuKeys; }

EditorInput editorInput() {
    EditorInput input;
    input.pressed = state.now.keys;
    input.held = state.held;
    input.paletteKey = state.now.paletteKey;
    input.typed = state.now.typed.c_str();
    return input;
}

}  // namespace platform
