// The real SDL backend in-process, on SDL's offscreen video driver and the
// dummy audio driver: no X server needed. Each test gets a private runtime
// folder, the home of the one-instance lock.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class OffscreenPlatform : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        runtime = std::filesystem::temp_directory_path() /
                  ("pyoko-offscreen-" + std::to_string(getpid()));
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(runtime); }

    std::filesystem::path runtime;
};
