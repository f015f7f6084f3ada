// Time as the game measures it: milliseconds of the machine's uptime.
#include <time.h>

#include "platform/clock_arithmetic.h"
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/session_hooks.h"

namespace platform {

// CLOCK_BOOTTIME counts from boot, suspend included, and needs nothing
// initialised, so the clock works before the window exists.
int clockMs() {
    if (sdl::isOffstage()) return sdl::offstageClockMs();
    if (sdl::gameClockOn()) return sdl::gameClockMs();
    timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    return clockReading(std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000);
}

// Events are pumped meanwhile so the desktop does not think the game hung;
// they stay queued for processMessages(). A quit ends the wait at once: the
// next present then ends the loop.
void waitMs(int ms) {
    constexpr int kPumpIntervalMs = 10;
    if (sdl::isOffstage()) {
        sdl::countOffstageWait(ms);
        return;
    }
    sdl::countWait(ms);
    if (ms <= 0) return;
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 end = SDL_GetPerformanceCounter() + static_cast<Uint64>(ms) * frequency / 1000;
    for (;;) {
        if (sdl::screen.window != nullptr) {
            SDL_PumpEvents();
            if (sdl::quitArrived()) return;
        }
        Uint64 now = SDL_GetPerformanceCounter();
        if (now >= end) return;
        Uint64 leftMs = ((end - now) * 1000 + frequency - 1) / frequency;
        SDL_Delay(static_cast<Uint32>(leftMs < kPumpIntervalMs ? leftMs : kPumpIntervalMs));
    }
}

}  // namespace platform
