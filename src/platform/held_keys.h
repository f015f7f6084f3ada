// The five keys the game reads, as one mask of held keys: what a script line
// holds for its passes, what the headless backend reports, and what the real
// game answers from while it plays a demo or records a run. Both backends
// answer keyState() and inputState() from a mask the same way, so a run plays
// the same on either.
#pragma once

#include "platform/platform.h"

namespace platform {

enum HeldKey : int {
    HeldLeft = 1 << 0,
    HeldRight = 1 << 1,
    HeldSpace = 1 << 2,
    HeldBackspace = 1 << 3,
    HeldEscape = 1 << 4,
};

inline constexpr int kAllHeldKeys = HeldLeft | HeldRight | HeldSpace | HeldBackspace | HeldEscape;

// keyState() while exactly the keys in `held` are down.
inline int heldKeyState(int held, int scanCode) {
    switch (scanCode) {
        case KeyEscape:
            return (held & HeldEscape) != 0;
        case KeySpace:
            return (held & HeldSpace) != 0;
        case KeyBackspace:
            return (held & HeldBackspace) != 0;
        case KeyLeft:
            return (held & HeldLeft) != 0;
        case KeyRight:
            return (held & HeldRight) != 0;
        default:
            return 0;
    }
}

// inputState() while exactly the keys in `held` are down and no pad is.
inline int heldInputState(int held) {
    int input = 0;
    if (held & HeldLeft) input |= InputLeft;
    if (held & HeldRight) input |= InputRight;
    if (held & HeldSpace) input |= InputJump;
    return input;
}

}  // namespace platform
