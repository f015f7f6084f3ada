// The clock of a demo or a recording: virtual time counted in presented
// frames and waits, as pyoko-sim counts it, so the real window computes the
// very frames pyoko-sim computes from the same keys.
#include <cstdint>

#include "platform/clock_arithmetic.h"
#include "platform/sdl/session_hooks.h"
#include "platform/session.h"

namespace platform {
namespace sdl {
namespace {

struct GameClock {
    bool on = false;
    VirtualClock clock;
};
GameClock gameClock;

}  // namespace

// Counted from the start of the program whether the clock is on or not, so
// switching it on before the window opens or later reads the same.
void countPresent() { gameClock.clock.presents += 1; }
void countWait(int ms) { gameClock.clock.waited += ms; }
bool gameClockOn() { return gameClock.on; }

int gameClockMs() { return virtualClockMs(gameClock.clock); }

}  // namespace sdl

void useGameClock(std::int64_t start) {
    sdl::gameClock.on = true;
    sdl::gameClock.clock.start = start;
}

void setGameClock(std::int64_t start, std::int64_t presents) {
    sdl::gameClock.on = true;
    sdl::gameClock.clock = {start, presents, 0};
}

}  // namespace platform
