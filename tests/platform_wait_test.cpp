// The real SDL backend, in-process on SDL's offscreen video driver: a quit
// that arrives during one of the game's pauses ends the pause at once, and
// the next present reports the window gone so the loop ends.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "offscreen_platform.h"
#include "platform/platform.h"

namespace {

struct QuitCase {
    const char* name;
    std::function<void()> send;
};

void pushWindowClose() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(SDL_GetWindowFromID(1));
    SDL_PushEvent(&event);
}

void pushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

using PlatformWait = OffscreenPlatform;

TEST_F(PlatformWait, AQuitDuringAPauseEndsItAndTheLoop) {
    const QuitCase cases[] = {
        {"SIGTERM", [] { std::raise(SIGTERM); }},
        {"window closed", pushWindowClose},
        {"quit event", pushQuit},
    };
    for (const QuitCase& quit : cases) {
        SCOPED_TRACE(quit.name);
        ASSERT_EQ(platform::initialise(), 0);
        ASSERT_EQ(platform::present(), 0);
        ASSERT_EQ(platform::processMessages(), 0);
        std::thread sender([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            quit.send();
        });
        // A pause far longer than a busy machine could delay the quit, so
        // that ending well short of it can only be the quit's doing.
        const auto started = std::chrono::steady_clock::now();
        platform::waitMs(60000);
        const auto waited = std::chrono::steady_clock::now() - started;
        sender.join();
        EXPECT_LT(waited, std::chrono::seconds(30));
        EXPECT_NE(platform::present(), 0);
        EXPECT_EQ(platform::processMessages(), -1);
        platform::shutdown();
    }
}

TEST_F(PlatformWait, WithoutAQuitAPauseLastsItsTime) {
    ASSERT_EQ(platform::initialise(), 0);
    const auto started = std::chrono::steady_clock::now();
    platform::waitMs(300);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
    EXPECT_EQ(platform::present(), 0);
    EXPECT_EQ(platform::processMessages(), 0);
    platform::shutdown();
}

}  // namespace
