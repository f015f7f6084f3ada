// The real SDL backend in a demo or a recording, in-process on SDL's
// offscreen video driver: the clock pyoko-sim counts, and keys fixed for a
// whole loop pass, from a script or from one reading of the live keys. Each
// test runs in a process of its own (ctest), as the switches hold for good.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "offscreen_platform.h"
#include "platform/held_keys.h"
#include "platform/platform.h"
#include "platform/session.h"

namespace {

using namespace platform;

void pressKey(SDL_Scancode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = key;
    event.key.windowID = SDL_GetWindowID(SDL_GetWindowFromID(1));
    SDL_PushEvent(&event);
}

// keyState() and inputState() folded back into a HeldKey mask.
int keysRead() {
    int keys = 0;
    if (keyState(KeyLeft)) keys |= HeldLeft;
    if (keyState(KeyRight)) keys |= HeldRight;
    if (keyState(KeySpace)) keys |= HeldSpace;
    if (keyState(KeyBackspace)) keys |= HeldBackspace;
    if (keyState(KeyEscape)) keys |= HeldEscape;
    EXPECT_EQ(inputState(), heldInputState(keys));
    return keys;
}

class PlatformSession : public OffscreenPlatform {
protected:
    void TearDown() override {
        platform::shutdown();
        OffscreenPlatform::TearDown();
    }
};

TEST_F(PlatformSession, TheGameClockCountsPresentsAndWaitsLikePyokoSim) {
    std::int64_t start = 10000000;
    useGameClock(start);
    ASSERT_EQ(initialise(), 0);
    std::int64_t presents = 0;
    std::int64_t waited = 0;
    const auto expected = [&] {
        return static_cast<int>((start + presents * 50 / 3 + waited) & 0x7fffffff);
    };
    EXPECT_EQ(clockMs(), expected());
    // Thirds of a millisecond carry over from frame to frame; waits add whole.
    const int steps[] = {0, 0, 0, 50, 0, 0, 5000, 0, 0, 0, 0};
    for (int wait : steps) {
        if (wait == 0) {
            present();
            ++presents;
        } else {
            waitMs(wait);
            waited += wait;
        }
        EXPECT_EQ(clockMs(), expected()) << presents << " presents, " << waited << " ms waited";
    }
    EXPECT_EQ(clockMs(), 10000000 + 150 + 5050);  // nine frames and two waits
    // Masked to 31 bits like the machine's clock.
    start = 2147483647 - 10;
    useGameClock(start);
    EXPECT_EQ(clockMs(), expected());
    EXPECT_EQ(clockMs(), 5200 - 11);
}

TEST_F(PlatformSession, ADemoHoldsEachPassOfItsScriptThenNothing) {
    playScriptedKeys({{2, HeldRight}, {1, HeldLeft | HeldSpace}, {1, HeldBackspace}});
    ASSERT_EQ(initialise(), 0);
    const int expected[] = {HeldRight, HeldRight, HeldLeft | HeldSpace, HeldBackspace, 0, 0};
    for (int pass = 0; pass < 6; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass + 1));
        ASSERT_EQ(present(), 0);
        if (pass == 1) pressKey(SDL_SCANCODE_LEFT);  // the live keyboard has no say
        ASSERT_EQ(processMessages(), 0);
        EXPECT_EQ(keysRead(), expected[pass]);
        EXPECT_EQ(passKeys(), expected[pass]);
        EXPECT_EQ(passesStarted(), pass + 1);
    }
    // ... but Escape does, at once.
    present();
    pressKey(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(processMessages(), 0);
    EXPECT_EQ(keysRead(), HeldEscape);
}

TEST_F(PlatformSession, ARecordingReadsTheLiveKeysOncePerPass) {
    readLiveKeysOncePerPass();
    ASSERT_EQ(initialise(), 0);
    struct Pass {
        std::vector<SDL_Scancode> pressed;
        int keys;
    } passes[] = {
        {{}, 0},
        {{SDL_SCANCODE_RIGHT, SDL_SCANCODE_SPACE}, HeldRight | HeldSpace},
        {{SDL_SCANCODE_KP_4}, HeldLeft},  // the keypad runs as the arrows do
        {{SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_ESCAPE}, HeldBackspace | HeldEscape},
        {{}, 0},  // a tap is held for its own pass only
    };
    long pass = 0;
    for (const Pass& expected : passes) {
        SCOPED_TRACE("pass " + std::to_string(++pass));
        ASSERT_EQ(present(), 0);
        for (SDL_Scancode key : expected.pressed) pressKey(key);
        ASSERT_EQ(processMessages(), 0);
        EXPECT_EQ(keysRead(), expected.keys);
        EXPECT_EQ(passKeys(), expected.keys);
        EXPECT_EQ(passesStarted(), pass);
    }
}

}  // namespace
