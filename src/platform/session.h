// What the real game's backend adds for watching and recording runs: the
// game clock pyoko-sim runs on, and keys taken once per loop pass, from a
// script or from the live keyboard and pad. Nothing here is switched on until
// asked for: the backend then reads the machine's clock and the live keys as
// ever.
#pragma once

#include <cstdint>

#include "script/script.h"

namespace platform {

// From now on clockMs() reads start + floor(presents * 50 / 3) + waited,
// masked to 31 bits, counting present() calls and waitMs() arguments from
// the start of the program as the headless backend does. Waits still take
// their time; a window in the background holds the loop and so this clock.
void useGameClock(std::int64_t start);

// Each loop pass from now on holds the keys of the next pass of `steps`,
// switched when processMessages() lets the pass go on; after the last pass,
// none. Escape on the keyboard still counts, so a demo can be left at once.
void playScriptedKeys(sim::ScriptSteps steps);

// The live keyboard and pad are read once per pass, when processMessages()
// lets it go on, into a mask of HeldKey, and keyState() and inputState()
// answer from that mask for the whole pass: what a recording holds is then
// exactly what the game read.
void readLiveKeysOncePerPass();

// Passes that processMessages() has let go on so far, and the keys held in
// the latest (a mask of HeldKey; kept only once one of the two above is on).
long passesStarted();
int passKeys();

}  // namespace platform
