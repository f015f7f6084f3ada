// Differences of the platform's millisecond clock. The clock wraps to 0
// after 2^31 - 1 ms (24.8 days of uptime), so every difference is taken
// modulo 2^31: a timer then neither stalls nor runs backwards across the wrap.
#pragma once

#include "platform/platform.h"

inline int clockDifference(int later, int earlier) {
    return static_cast<int>((static_cast<unsigned>(later) - static_cast<unsigned>(earlier)) &
                            0x7fffffffu);
}

// Milliseconds from `reading` to now.
inline int millisecondsSince(int reading) { return clockDifference(platform::clockMs(), reading); }
