// A stage time as the game shows it, in the title page's table and in the
// heads-up clock: seconds with three decimals, right-aligned in six
// characters, from the single-precision time widened to double.
#pragma once

#include <cstdio>
#include <string>

inline std::string timeText(float seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%6.3f", static_cast<double>(seconds));
    return text;
}
