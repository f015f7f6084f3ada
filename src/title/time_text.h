// A stage time as the game shows it, in the title page's table and in the
// heads-up clock: printf's "%6.3f" of the single-precision time widened to
// double, three decimals right-aligned in six characters.
#pragma once

#include <cmath>
#include <cstdio>

#include "platform/text_line.h"

struct StageTime {
    float seconds;
};

// Written without printf, which would cost more than the rest of a title
// frame. A float times 1000 is exact in a double (24 + 10 bits), and
// nearbyint() rounds half to even as printf does, so the digits are
// printf's; times too large for that go through printf itself.
inline platform::TextLine& operator<<(platform::TextLine& line, StageTime time) {
    const double seconds = static_cast<double>(time.seconds);
    const std::size_t start = line.size();
    if (!(std::fabs(seconds) < 1e12)) {
        char text[64];
        std::snprintf(text, sizeof text, "%6.3f", seconds);
        return line << text;
    }
    const auto thousandths = static_cast<long long>(std::fabs(std::nearbyint(seconds * 1000.0)));
    if (std::signbit(seconds)) line << "-";
    line << thousandths / 1000 << ".";
    const long long fraction = thousandths % 1000;
    if (fraction < 100) line << "0";
    if (fraction < 10) line << "0";
    return (line << fraction).padFrom(start, 6);
}
