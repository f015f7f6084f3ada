// The game's single sound slot. Sounds are streamed as music so a long tune
// starts at once instead of being decoded whole before it plays.
#include <SDL_mixer.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/asset_path.h"
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/session_hooks.h"

namespace platform {
namespace sdl {
namespace {

bool audioOpen = false;
bool audioTried = false;  // openAudio() has run, whether or not the device opened
bool mixerStarted = false;
Mix_Music* playing = nullptr;
// The last sound asked for before openAudio() ran, played once it opens.
std::string waiting;

void stopSound() {
    if (playing == nullptr) return;
    Mix_HaltMusic();
    Mix_FreeMusic(playing);
    playing = nullptr;
}

}  // namespace

void openAudio() {
    audioTried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "pyoko: playing without sound: %s\n", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3);
    mixerStarted = true;
    audioOpen = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) == 0;
    if (!audioOpen) std::fprintf(stderr, "pyoko: playing without sound: %s\n", Mix_GetError());
    if (audioOpen && !waiting.empty()) playSoundFile(waiting.c_str());
    waiting.clear();
}

void pauseSound(bool paused) {
    if (!audioOpen) return;
    if (paused) {
        Mix_PauseMusic();
    } else {
        Mix_ResumeMusic();
    }
}

void closeAudio() {
    stopSound();
    if (audioOpen) Mix_CloseAudio();
    if (mixerStarted) Mix_Quit();
    audioOpen = mixerStarted = false;
    waiting.clear();
}

}  // namespace sdl

void playSoundFile(const char* fileName) {
    if (sdl::isOffstage()) return;
    if (!sdl::audioOpen) {
        if (!sdl::audioTried) sdl::waiting = fileName;
        return;
    }
    // The slot is emptied even when the new file turns out to be unplayable.
    sdl::stopSound();
    std::vector<std::string> candidates = assetCandidates(fileName);
    if (candidates.empty()) sdl::reportMissing(fileName);
    for (const std::string& path : candidates) {
        sdl::playing = Mix_LoadMUS(path.c_str());
        // Once through, no looping.
        if (sdl::playing != nullptr && Mix_PlayMusic(sdl::playing, 1) == 0) return;
        sdl::reportUnusable(path, Mix_GetError());
        sdl::stopSound();
    }
}

}  // namespace platform
