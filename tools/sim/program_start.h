// Puts the game (resetGameToProgramStart, beside the frame loop) and the
// headless platform back as they are when the program starts, so that tools
// and tests can run many games in one process, each as if it were the first.
#pragma once

#include <cstdint>

#include "platform/headless/headless.h"

namespace sim {

void resetToProgramStart(std::int64_t clockStart = headless::kDefaultClockStart);

}  // namespace sim
