// What the SDL backend's files share with one another. Game code never sees
// this: it talks to platform.h only.
#pragma once

#include <SDL.h>

#include <string>

namespace platform::sdl {

struct Screen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The 640x480 picture the game draws into; present() scales it to the window.
    SDL_Texture* backBuffer = nullptr;
    bool quitRequested = false;
};
extern Screen screen;

// display.cpp
void toggleFullscreen();

// present.cpp: picks vsync or a timed sleep for the window's current display.
void choosePacing();

// input.cpp: a key pressed since the last processMessages() reads as held
// for the rest of that loop pass, however short the press.
void forgetTaps();
void noteKeyPressed(SDL_Scancode key);
void handleControllerEvent(const SDL_Event& event);
void closeController();

// images.cpp
void freeImages();

// font_face.cpp: the face to letter with; an empty file name when the
// machine has none. forgetFontSearch() lets go of what the search kept.
struct FontFace {
    std::string file;
    int index = 0;
    bool needsSyntheticBold = false;
};
FontFace findFontFace();
void forgetFontSearch();

// font.cpp: one line of text whose character cells are `height` pixels tall;
// nullptr when the machine has no usable font.
SDL_Surface* renderText(int height, const char* text, SDL_Color ink);
// One letter as renderText() draws it inside a line, and the distance to the
// next letter's picture. False when the letter cannot be set on its own and
// come out as it would in the line; the caller then renders the whole line.
// `letter` is the character's own UTF-8 bytes, NUL-terminated.
bool renderGlyph(int height, Uint32 character, const char* letter, SDL_Color ink,
                 SDL_Surface*& picture, int& advance);
void closeFonts();

// text.cpp
void freeTextCache();

// sound.cpp: without an audio device the game simply runs silently.
void openAudio();
void pauseSound(bool paused);
void closeAudio();

// instance_lock.cpp
bool acquireInstanceLock();
void releaseInstanceLock();

}  // namespace platform::sdl
