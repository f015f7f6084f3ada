// The least an SDL2 frame of the game can cost: a window made as the game
// makes it (twice the picture size when the desktop has room, as
// display.cpp decides), a 640x480 target texture cleared, copied to the
// window and presented, paced to 60 frames a second. measure_real.sh runs it next to
// the game as the yardstick. Usage: pyoko_bare_sdl_loop [FRAMES]
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr Uint64 kFramesPerSecond = 60;

// Paced as the game paces itself, so that neither loop burns CPU the other
// does not: sleep to 0.2 ms short of the deadline, yield for the rest.
void sleepUntil(Uint64 target) {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    for (Uint64 now = SDL_GetPerformanceCounter(); now < target;
         now = SDL_GetPerformanceCounter()) {
        const Uint64 leftUs = (target - now) * 1000000 / frequency;
        if (leftUs > 200) {
            std::this_thread::sleep_for(std::chrono::microseconds(leftUs - 200));
        } else {
            std::this_thread::yield();
        }
    }
}

// The same choice as the game's windowed size: without a window manager the
// window stays at this size, and the copy into it is most of a frame's cost.
void windowedSize(int& width, int& height) {
    constexpr int kTitleBar = 64;
    width = kWidth;
    height = kHeight;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * kWidth &&
        usable.h >= 2 * kHeight + kTitleBar) {
        width *= 2;
        height *= 2;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 600;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare loop: %s\n", SDL_GetError());
        return 1;
    }
    int width, height;
    windowedSize(width, height);
    SDL_Window* window = SDL_CreateWindow(
        "Pyoko bare loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window == nullptr ? nullptr : SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    SDL_Texture* target = renderer == nullptr
                              ? nullptr
                              : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                  SDL_TEXTUREACCESS_TARGET, kWidth, kHeight);
    if (target == nullptr) {
        std::fprintf(stderr, "bare loop: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetLogicalSize(renderer, kWidth, kHeight);
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);

    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    for (long frame = 1; frame <= frames; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_SetRenderTarget(renderer, target);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, target, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        sleepUntil(start + static_cast<Uint64>(frame) * frequency / kFramesPerSecond);
    }
    SDL_DestroyTexture(target);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
