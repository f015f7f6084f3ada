// Time as the game measures it in a browser: the page's monotonic clock.
#include <emscripten.h>

#include "platform/clock_arithmetic.h"
#include "platform/platform.h"
#include "platform/sdl/session_hooks.h"

namespace platform {

namespace {

// A page's clock starts near zero when it loads. The game expects a reading
// that is large already at start-up, as a machine's uptime is, so the page's
// clock is read from this far along (the headless tools start there too).
constexpr double kStartMs = 10000000.0;

}  // namespace

// A demo's keys (the editor's D) are played on the game clock, counted in
// frames and waits as pyoko-sim counts them, for the very frames the solver
// found, however slowly the browser runs them.
int clockMs() {
    if (sdl::isOffstage()) return sdl::offstageClockMs();
    if (sdl::gameClockOn()) return sdl::gameClockMs();
    return clockReading(static_cast<std::int64_t>(kStartMs + emscripten_get_now()));
}

// The page must not hang, so the wait hands control back to the browser
// (asyncify) and the frame loop resumes where it was; the browser's events
// queue up meanwhile, as they do during the desktop's wait.
void waitMs(int ms) {
    if (sdl::isOffstage()) {
        sdl::countOffstageWait(ms);
        return;
    }
    sdl::countWait(ms);
    if (ms > 0) emscripten_sleep(static_cast<unsigned>(ms));
}

}  // namespace platform
