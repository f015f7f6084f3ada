// Lines of text the game puts together itself: the stage time as printf's
// "%6.3f" would write it, digit for digit, and lines that never overflow.
#include "platform/text_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "title/time_text.h"

namespace {

std::string printfTime(float seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%6.3f", static_cast<double>(seconds));
    return text;
}

std::string lineTime(float seconds) {
    platform::TextLine line;
    line << "[" << StageTime{seconds} << "]";
    return line.c_str();
}

TEST(StageTimeText, IsPrintfsSixPointThreeForEveryKindOfTime) {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> times = {0.0f,    -0.0f,   5.25f,    999.999f, 14.383f,  1.0625f,
                                2.0625f, 0.0005f, -0.0004f, -3.5f,    99999.9f, 1e9f,
                                1e12f,   3.4e38f, -3.4e38f, inf,      -inf,     std::nanf("")};
    // Halfway cases, where rounding half to even and half up part ways.
    for (int sixteenths = 0; sixteenths < 4000; ++sixteenths)
        times.push_back(static_cast<float>(sixteenths) / 16.0f);
    // And any float a stage clock could hold, or not.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> anyTime(0.0f, 2000000.0f);
    for (int count = 0; count < 100000; ++count) times.push_back(anyTime(random));
    for (float time : times) {
        ASSERT_EQ(lineTime(time), "[" + printfTime(time) + "]") << time;
    }
}

TEST(TextLine, CutsWhatItCannotHold) {
    platform::TextLine line;
    line << std::string(100, 'a') << 1234567890 << std::string(100, 'b');
    EXPECT_EQ(line.size(), 127u);
    EXPECT_EQ(std::string(line.c_str()),
              std::string(100, 'a') + "1234567890" + std::string(17, 'b'));
    line.padFrom(0, 200);
    EXPECT_EQ(line.size(), 127u) << "no room to pad: left as it is";
}

}  // namespace
