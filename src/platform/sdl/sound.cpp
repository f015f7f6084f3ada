// The game's single sound slot. Sounds are streamed as music so a long tune
// starts at once instead of being decoded whole before it plays.
#include <SDL_mixer.h>

#include <string>

#include "platform/asset_path.h"
#include "platform/platform.h"
#include "platform/sdl/backend.h"

namespace platform {
namespace sdl {
namespace {

bool audioOpen = false;
bool mixerStarted = false;
Mix_Music* playing = nullptr;

void stopSound() {
    if (playing == nullptr) return;
    Mix_HaltMusic();
    Mix_FreeMusic(playing);
    playing = nullptr;
}

}  // namespace

void openAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    Mix_Init(MIX_INIT_MP3);
    mixerStarted = true;
    audioOpen = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) == 0;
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
}

}  // namespace sdl

int playSoundFile(const char* fileName) {
    if (!sdl::audioOpen) return -1;
    // The slot is emptied even when the new file turns out to be unplayable.
    sdl::stopSound();
    std::string path = findAsset(fileName);
    if (path.empty()) return -1;
    sdl::playing = Mix_LoadMUS(path.c_str());
    if (sdl::playing == nullptr) return -1;
    // Once through, no looping.
    if (Mix_PlayMusic(sdl::playing, 1) != 0) {
        sdl::stopSound();
        return -1;
    }
    return 0;
}

}  // namespace platform
