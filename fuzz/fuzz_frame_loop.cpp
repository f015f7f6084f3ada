// Runs the real frame loop from a fresh start on keys taken from the input.
// Byte 0 picks the clock start: below 128 the usual one, else up to two
// minutes before the 31-bit platform clock wraps, so that the timers and the
// stage clock get driven across the wrap. Every later byte is one stretch of
// held keys: the low nibble holds Left, Right, Space and Backspace (all four
// at once stands for Escape, which quits), the high nibble how many passes
// the keys stay held. Every pass is checked as pyoko-soak checks it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/game.h"
#include "platform/headless/headless.h"
#include "soak/invariants.h"

namespace {

// Keeps every input to a bounded run however long it is.
constexpr long kMostPasses = 20000;
// The keys of the low nibble's bits, lowest first; all four at once is Escape.
constexpr int kNibbleKeys[4] = {headless::HeldLeft, headless::HeldRight, headless::HeldSpace,
                                headless::HeldBackspace};
constexpr int kEscapeNibble = 0xf;
constexpr int kPassesByNibble[16] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 24, 32, 64, 128, 256};
constexpr std::int64_t kClockWrap = std::int64_t{1} << 31;

int keysOfNibble(int nibble) {
    if (nibble == kEscapeNibble) return headless::HeldEscape;
    int keys = 0;
    for (int bit = 0; bit < 4; ++bit) {
        if (nibble & (1 << bit)) keys |= kNibbleKeys[bit];
    }
    return keys;
}

[[noreturn]] void fail(long pass, const std::string& broken) {
    std::fprintf(stderr, "fuzz_frame_loop: pass %ld: %s\n", pass, broken.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::int64_t clockStart =
        data[0] < 128 ? headless::kDefaultClockStart : kClockWrap - 1000 * (data[0] - 127);
    soak::resetGame(clockStart);
    Game game{};
    if (startGame(game) != 0) fail(0, "the headless platform did not start");
    soak::Watch watch = soak::startWatch(game);

    long pass = 0;
    for (std::size_t index = 1; index < size && pass < kMostPasses; ++index) {
        const int keys = keysOfNibble(data[index] & 0xf);
        headless::setHeldKeys(keys);
        for (int repeat = 0; repeat < kPassesByNibble[data[index] >> 4] && pass < kMostPasses;
             ++repeat) {
            headless::clearRecords();
            ++pass;
            const bool running = runLoopPass(game);
            if (running == (keys == headless::HeldEscape)) {
                fail(pass, running ? "the loop went on with Escape held"
                                   : "the loop ended without Escape");
            }
            if (!running) {
                endGame();
                return 0;
            }
            const std::string broken = soak::checkPass(watch, game);
            if (!broken.empty()) fail(pass, broken);
        }
    }
    endGame();
    return 0;
}
