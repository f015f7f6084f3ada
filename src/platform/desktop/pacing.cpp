// Paces the presents at a steady 60 frames a second. Everything in the
// game is counted in frames, so the pace has to hold on any monitor: vsync is
// trusted only on a 60 Hz display. Anywhere else the loop sleeps to a
// deadline that advances by exactly 1/60 s a frame, so it never drifts.
#include <chrono>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace platform::sdl {
namespace {

constexpr Uint64 kFramesPerSecond = 60;
// Further behind than this (after a long wait, say) the deadlines restart
// from now instead of rushing the missed frames out.
constexpr Uint64 kMaxFramesBehind = 4;
// A vsync pace is checked over windows of this many presents, after a few
// presents that may return at once while the driver's queue fills up.
constexpr int kVsyncWarmUpFrames = 30;
constexpr int kVsyncCheckFrames = 120;
// A 59-61 Hz display never shows frames faster than this. SDL's own stand-in
// for a missing vsync waits whole milliseconds (62.5 Hz), which must not pass.
constexpr Uint64 kMaxVsyncMilliHertz = 61500;

struct Pacing {
    bool vsync = false;
    Uint64 start = 0;  // counter at the first deadline; 0 until the first present
    Uint64 frames = 0;
    Uint64 checkStart = 0;
    int checkFrames = 0;
};
Pacing pacing;

// Sleeps take a tenth of a millisecond longer than asked, sometimes more, so
// the loop sleeps to this much short of the deadline and yields for the rest:
// exact to the deadline, yet without a core spinning a millisecond a frame.
constexpr Uint64 kYieldMicroseconds = 200;

void sleepUntil(Uint64 target) {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    for (;;) {
        Uint64 now = SDL_GetPerformanceCounter();
        if (now >= target) return;
        Uint64 leftUs = (target - now) * 1000000 / frequency;
        if (leftUs > kYieldMicroseconds) {
            std::this_thread::sleep_for(std::chrono::microseconds(leftUs - kYieldMicroseconds));
        } else {
            std::this_thread::yield();
        }
    }
}

void waitForDeadline() {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 now = SDL_GetPerformanceCounter();
    if (pacing.start != 0) {
        ++pacing.frames;
        // Computed from the start each time so the 1/60 s never accumulates rounding.
        Uint64 target = pacing.start + pacing.frames * frequency / kFramesPerSecond;
        if (now <= target + kMaxFramesBehind * frequency / kFramesPerSecond) {
            sleepUntil(target);
            return;
        }
    }
    pacing.start = now;
    pacing.frames = 0;
}

// Some drivers accept vsync and never block (virtual X servers), or stop
// blocking while the window is covered (some compositors). Presents coming
// faster than any 60 Hz display could show them give that away, and the timed
// sleep takes over for good.
void checkVsyncBlocks() {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 now = SDL_GetPerformanceCounter();
    if (++pacing.checkFrames == kVsyncWarmUpFrames) pacing.checkStart = now;
    if (pacing.checkFrames < kVsyncWarmUpFrames + kVsyncCheckFrames) return;
    bool tooFast =
        (now - pacing.checkStart) * kMaxVsyncMilliHertz < kVsyncCheckFrames * frequency * 1000;
    pacing.checkFrames = kVsyncWarmUpFrames;
    pacing.checkStart = now;
    if (tooFast) {
        SDL_RenderSetVSync(screen.renderer, 0);
        pacing.vsync = false;
        pacing.start = 0;
    }
}

}  // namespace

void choosePacing() {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(screen.window);
    bool sixtyHertz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 &&
                      mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
    pacing.vsync = sixtyHertz && SDL_RenderSetVSync(screen.renderer, 1) == 0;
    if (!pacing.vsync) SDL_RenderSetVSync(screen.renderer, 0);
    pacing.start = 0;
    pacing.checkFrames = 0;
}

void paceFrame() {
    if (pacing.vsync) {
        checkVsyncBlocks();
    } else {
        waitForDeadline();
    }
}

}  // namespace platform::sdl
