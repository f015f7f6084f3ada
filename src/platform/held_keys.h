// The keys and buttons the game knows, as the actions each stands for: the
// real game's keyboard and pad read through these sets, a script line holds
// them for its passes (one letter each), and the headless backend reports
// them. The keys hold in a set what the game reads together, so every
// reading the real game makes is one a script can hold, and a recorded run
// replays exactly.
#pragma once

#include "platform/platform.h"

namespace platform {

enum HeldKey : int {
    // The keyboard's keys, and the pad's d-pad or stick, south button and Back
    // that stand in for them.
    HeldLeft = ChooseLeft | RunLeft,
    HeldRight = ChooseRight | RunRight,
    HeldSpace = Start | Jump,
    HeldBackspace = Back,
    HeldEscape = Quit,
    // What only some inputs do: keypad 4 and 6 run without moving the title
    // page's cursor, a pad's Start starts a stage without jumping, and the
    // pad's raw jump button jumps without starting one.
    HeldRunLeft = RunLeft,
    HeldRunRight = RunRight,
    HeldStart = Start,
    HeldJump = Jump,
};

}  // namespace platform
