// Time as the game measures it: milliseconds of the machine's uptime.
#include <time.h>

#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/session_hooks.h"

namespace platform {

// CLOCK_BOOTTIME counts from boot, suspend included, and needs nothing
// initialised, so the clock works before the window exists.
int clockMs() {
    if (sdl::gameClockOn()) return sdl::gameClockMs();
    timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    long long ms = static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    return static_cast<int>(ms & 0x7fffffff);
}

// Events are pumped meanwhile so the desktop does not think the game hung;
// they stay queued for processMessages(). A quit ends the wait at once: the
// next present then ends the loop.
int waitMs(int ms) {
    constexpr int kPumpIntervalMs = 10;
    sdl::countWait(ms);
    if (ms <= 0) return 0;
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 end = SDL_GetPerformanceCounter() + static_cast<Uint64>(ms) * frequency / 1000;
    for (;;) {
        if (sdl::screen.window != nullptr) {
            SDL_PumpEvents();
            if (sdl::quitArrived()) return 0;
        }
        Uint64 now = SDL_GetPerformanceCounter();
        if (now >= end) return 0;
        Uint64 leftMs = ((end - now) * 1000 + frequency - 1) / frequency;
        SDL_Delay(static_cast<Uint32>(leftMs < kPumpIntervalMs ? leftMs : kPumpIntervalMs));
    }
}

}  // namespace platform
