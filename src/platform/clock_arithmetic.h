// Arithmetic of the platform's millisecond clock. Readings are masked to 31
// bits and so wrap to 0 after 2^31 - 1 ms (24.8 days of uptime): every
// difference is taken modulo 2^31, so a timer neither stalls nor runs
// backwards across the wrap.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {

inline constexpr std::uint32_t kClockMask = 0x7fffffff;

// A count of milliseconds as clockMs() reports it.
constexpr int clockReading(std::int64_t ms) { return static_cast<int>(ms & kClockMask); }

// The clock of the headless backend, of the real game during a demo or a
// recording, and of a run played offstage: every present is one frame of a
// 60 Hz display (50/3 ms, the thirds carried over), every wait adds its
// length at once.
struct VirtualClock {
    std::int64_t start = 0;
    std::int64_t presents = 0;
    std::int64_t waited = 0;
};

constexpr int virtualClockMs(const VirtualClock& clock) {
    return clockReading(clock.start + clock.presents * 50 / 3 + clock.waited);
}

constexpr int clockDifference(int later, int earlier) {
    return static_cast<int>(
        (static_cast<std::uint32_t>(later) - static_cast<std::uint32_t>(earlier)) & kClockMask);
}

// Milliseconds from `reading` to now.
inline int millisecondsSince(int reading) { return clockDifference(clockMs(), reading); }

}  // namespace platform
