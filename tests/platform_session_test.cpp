// The real SDL backend in a demo or a recording, in-process on SDL's
// offscreen video driver: the clock pyoko-sim counts, and actions fixed for
// a whole loop pass, given from above or from one reading of the live
// keyboard and pad. Each test runs in a process of its own (ctest), as the
// switches hold for good.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "offscreen_platform.h"
#include "platform/editor_keys.h"
#include "platform/held_keys.h"
#include "platform/platform.h"
#include "platform/session.h"

namespace {

using namespace platform;

// As the keyboard gives it: the key's place, and the key it is there.
void pressKey(SDL_Scancode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    event.key.windowID = SDL_GetWindowID(SDL_GetWindowFromID(1));
    SDL_PushEvent(&event);
}

// A pad in SDL's own layout (raw button i is controller button i), plugged
// in before the window opens so that the game picks it up at its first
// events. Raw button 9 is a shoulder button here, so it jumps.
SDL_Joystick* plugInPad() {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return nullptr;
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.name = "recorded pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    return index < 0 ? nullptr : SDL_JoystickOpen(index);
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

TEST_F(PlatformSession, GivenActionsHoldForTheirPassAndEscapeStillQuits) {
    fixActionsPerPass(PassActions::Given);
    ASSERT_EQ(initialise(), 0);
    const int given[] = {HeldRight, HeldRight, HeldLeft | HeldSpace, HeldStart, 0};
    for (int pass = 0; pass < 5; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass + 1));
        ASSERT_EQ(present(), 0);
        setNextPassActions(given[pass]);
        if (pass == 1) pressKey(SDL_SCANCODE_LEFT);  // the live keyboard has no say
        ASSERT_EQ(processMessages(), 0);
        // Given later in the pass, the next pass's actions leave this one's alone.
        setNextPassActions(HeldBackspace);
        EXPECT_EQ(actionsHeld(), given[pass]);
        EXPECT_EQ(passActions(), given[pass]);
        EXPECT_EQ(passesStarted(), pass + 1);
    }
    // ... but Escape does, at once.
    present();
    setNextPassActions(HeldRight);
    pressKey(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(processMessages(), 0);
    EXPECT_EQ(actionsHeld(), HeldRight | HeldEscape);
}

// Each pass holds what the game acted on: the keypad's 4 runs but does not
// choose a stage, a pad's Start starts but does not jump, its raw button 9
// jumps but does not start, so that a replay of the recording does the same.
TEST_F(PlatformSession, ARecordingReadsTheLiveKeysAndPadOncePerPass) {
    SDL_Joystick* pad = plugInPad();
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    fixActionsPerPass(PassActions::Live);
    ASSERT_EQ(initialise(), 0);
    struct Pass {
        std::vector<SDL_Scancode> pressed;
        std::vector<int> padButtons;
        int actions;
    } passes[] = {
        {{}, {}, 0},
        {{SDL_SCANCODE_RIGHT, SDL_SCANCODE_SPACE}, {}, HeldRight | HeldSpace},
        {{SDL_SCANCODE_KP_4}, {}, HeldRunLeft},
        {{SDL_SCANCODE_KP_6, SDL_SCANCODE_LEFT}, {}, HeldRunRight | HeldLeft},
        {{SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_ESCAPE}, {}, HeldBackspace | HeldEscape},
        {{}, {}, 0},  // a tap is held for its own pass only
        {{}, {SDL_CONTROLLER_BUTTON_START}, HeldStart},
        {{}, {SDL_CONTROLLER_BUTTON_A}, HeldSpace},
        {{}, {9}, HeldJump},
        {{},
         {SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
         HeldBackspace | HeldLeft},
        {{SDL_SCANCODE_KP_6}, {SDL_CONTROLLER_BUTTON_START, 9}, HeldRunRight | HeldSpace},
        {{}, {}, 0},
    };
    long pass = 0;
    for (const Pass& expected : passes) {
        SCOPED_TRACE("pass " + std::to_string(++pass));
        ASSERT_EQ(present(), 0);
        for (SDL_Scancode key : expected.pressed) pressKey(key);
        for (int button = 0; button < SDL_JoystickNumButtons(pad); ++button) {
            const bool down = std::find(expected.padButtons.begin(), expected.padButtons.end(),
                                        button) != expected.padButtons.end();
            SDL_JoystickSetVirtualButton(pad, button, down ? SDL_PRESSED : SDL_RELEASED);
        }
        ASSERT_EQ(processMessages(), 0);
        EXPECT_EQ(actionsHeld(), expected.actions);
        EXPECT_EQ(passActions(), expected.actions);
        EXPECT_EQ(passesStarted(), pass);
    }
    SDL_JoystickClose(pad);
}

// A ghost's run is played offstage in the middle of a session: on a clock
// and actions of its own, at full speed, and leaving the session's clock,
// passes and the keys the player pressed meanwhile as they were.
TEST_F(PlatformSession, AnOffstageRunLeavesTheSessionAsItWas) {
    useGameClock(10000000);
    fixActionsPerPass(PassActions::Given);
    ASSERT_EQ(initialise(), 0);
    ASSERT_EQ(present(), 0);
    setNextPassActions(HeldRight);
    ASSERT_EQ(processMessages(), 0);
    const int clockBefore = clockMs();

    goOffstage(5000);
    setOffstageActions(HeldLeft | HeldSpace);
    pressKey(SDL_SCANCODE_ESCAPE);
    const Uint64 started = SDL_GetTicks64();
    std::int64_t presents = 0;
    std::int64_t waited = 0;
    for (int pass = 0; pass < 100; ++pass) {
        ASSERT_EQ(present(), 0);
        ASSERT_EQ(processMessages(), 0);
        ASSERT_EQ(clearDrawTarget(), 0);
        ++presents;
        EXPECT_EQ(actionsHeld(), HeldLeft | HeldSpace);
        drawText(0, 0, "offstage", colour(255, 255, 255));
        playSoundFile("jump01.mp3");
        waitMs(pass == 50 ? 5000 : 50);
        waited += pass == 50 ? 5000 : 50;
        EXPECT_EQ(clockMs(), static_cast<int>(5000 + presents * 50 / 3 + waited));
    }
    // Ten seconds of waits and frames in far less: nothing waits offstage.
    EXPECT_LT(SDL_GetTicks64() - started, Uint64{8000});
    comeBackOnstage();

    EXPECT_EQ(clockMs(), clockBefore);
    EXPECT_EQ(passesStarted(), 1);
    EXPECT_EQ(passActions(), HeldRight);
    ASSERT_EQ(present(), 0);
    setNextPassActions(0);
    ASSERT_EQ(processMessages(), 0);
    EXPECT_EQ(actionsHeld(), HeldEscape) << "the key pressed meanwhile is the player's";
    EXPECT_EQ(passesStarted(), 2);
}

// The editor sees which commands were pressed in a pass, so a second press
// of the same key within one frame (a quick Enter, Enter past the title box;
// two Backspaces) waits for the next pass instead of being lost.
TEST_F(PlatformSession, AnEditorKeyPressedTwiceInOneFrameCountsInTwoPasses) {
    ASSERT_EQ(initialise(), 0);
    beginEditing();
    for (SDL_Scancode key : {SDL_SCANCODE_RETURN, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_RETURN,
                             SDL_SCANCODE_C, SDL_SCANCODE_BACKSPACE}) {
        pressKey(key);
    }
    const int expected[] = {KeyEnter | KeyBackspace, KeyEnter | KeyC | KeyBackspace, 0};
    for (int pressed : expected) {
        ASSERT_EQ(processMessages(), 0);
        EXPECT_EQ(editorInput().pressed, pressed);
    }
}

}  // namespace
