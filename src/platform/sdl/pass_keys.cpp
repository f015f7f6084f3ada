// Keys fixed for a whole loop pass: from a script during a demo, from one
// reading of the live keyboard and pad while a session is recorded. Live play
// without either reads keys as input.cpp has them.
#include <cstddef>
#include <utility>

#include "platform/held_keys.h"
#include "platform/platform.h"
#include "platform/sdl/session_hooks.h"
#include "platform/session.h"

namespace platform {
namespace sdl {
namespace {

enum class KeySource { Live, Script, LiveOncePerPass };

struct PassKeys {
    KeySource source = KeySource::Live;
    sim::ScriptSteps steps;
    sim::ScriptSteps::Iterator step = steps.end();
    long passesIntoStep = 0;
    long passes = 0;
    int keys = 0;
};
PassKeys passKeys;

int nextScriptedKeys() {
    while (passKeys.step != passKeys.steps.end() &&
           passKeys.passesIntoStep == passKeys.step->passes) {
        ++passKeys.step;
        passKeys.passesIntoStep = 0;
    }
    if (passKeys.step == passKeys.steps.end()) return 0;
    ++passKeys.passesIntoStep;
    return passKeys.step->keys;
}

int escapeKey() { return liveKeyState(KeyEscape) ? HeldEscape : 0; }

// What the frame loop would read live, folded into the five keys a script
// can hold: the pad's stick and jump button count as the arrows and Space.
int liveKeys() {
    const int input = liveInputState();
    int keys = escapeKey();
    if (liveKeyState(KeyLeft) || (input & InputLeft)) keys |= HeldLeft;
    if (liveKeyState(KeyRight) || (input & InputRight)) keys |= HeldRight;
    if (liveKeyState(KeySpace) || (input & InputJump)) keys |= HeldSpace;
    if (liveKeyState(KeyBackspace)) keys |= HeldBackspace;
    return keys;
}

}  // namespace

void startPass() {
    ++passKeys.passes;
    switch (passKeys.source) {
        case KeySource::Live:
            break;
        case KeySource::Script:
            passKeys.keys = nextScriptedKeys() | escapeKey();
            break;
        case KeySource::LiveOncePerPass:
            passKeys.keys = liveKeys();
            break;
    }
}

}  // namespace sdl

void playScriptedKeys(sim::ScriptSteps steps) {
    sdl::passKeys.source = sdl::KeySource::Script;
    sdl::passKeys.steps = std::move(steps);
    sdl::passKeys.step = sdl::passKeys.steps.begin();
    sdl::passKeys.passesIntoStep = 0;
}

void readLiveKeysOncePerPass() { sdl::passKeys.source = sdl::KeySource::LiveOncePerPass; }

long passesStarted() { return sdl::passKeys.passes; }
int passKeys() { return sdl::passKeys.keys; }

int keyState(int scanCode) {
    if (sdl::passKeys.source == sdl::KeySource::Live) return sdl::liveKeyState(scanCode);
    return heldKeyState(sdl::passKeys.keys, scanCode);
}

int inputState() {
    if (sdl::passKeys.source == sdl::KeySource::Live) return sdl::liveInputState();
    return heldInputState(sdl::passKeys.keys);
}

}  // namespace platform
