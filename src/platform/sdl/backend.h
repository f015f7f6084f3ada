// What the SDL backend's files share with one another. Game code never sees
// this: it talks to platform.h only.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/platform.h"

namespace platform::sdl {

struct Screen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The 640x480 picture the game draws into; present() scales it to the window.
    SDL_Texture* backBuffer = nullptr;
    // Where present() puts the back buffer, in the drawable's pixels.
    SDL_Rect pictureArea{0, 0, kScreenWidth, kScreenHeight};
    // The drawable's size in pixels, which on a high-density display is
    // larger than the window's size in the points the mouse is measured in.
    SDL_Point drawableSize{kScreenWidth, kScreenHeight};
    bool quitRequested = false;
    bool editing = false;  // beginEditing() was called
};
extern Screen screen;

// window_layout.cpp: where the window and the picture in it go. A new
// window is full screen; windowed it would be this size.
void placeNewWindow(int windowedWidth, int windowedHeight);
void toggleFullscreen();
// After beginEditing(): the pointer shows full screen too.
void showCursorForEditing();
// After the window's drawable may have changed size, or the window moved.
void followWindowSize();
// After the screen itself changed size.
void followScreenSize();
// Called every loop pass: checks, once the window has held still for a
// moment, that it ended up where it was placed, and corrects it if not.
void keepWindowPlaced();
bool placementCheckPending();

// x11_window.cpp: the window's real place, read from the X server; false
// anywhere else (Wayland, a build without X), where the compositor places
// the window and SDL hears of it.
enum class Management {
    none,           // no window manager: the game places the window itself
    placementOnly,  // one that frames windows but ignores full-screen requests
    fullScreen,     // one that makes windows full screen when asked
};
struct WindowPlace {
    Management management = Management::none;
    SDL_Rect inside{};         // the window's drawable area on the screen
    SDL_Point insideOffset{};  // from its frame's top-left corner to the inside's
    SDL_Rect monitor{};        // the monitor showing most of it, as it is now
};
bool x11WindowPlace(SDL_Window* window, WindowPlace& place);
// Asks for the window's inside to be at `inside`, frame or not.
void placeX11Window(SDL_Window* window, const WindowPlace& place, const SDL_Rect& inside);
// Asks the window manager to make the window full screen once more.
void requestFullScreenAgain(SDL_Window* window);
// Screen size changes arrive as events that isScreenSizeEvent() tells apart.
void watchScreenSize(SDL_Window* window);
bool isScreenSizeEvent(const SDL_Event& event);

// events.cpp: true once a quit has been asked for (SIGTERM, the window
// closed), looking at the pending events without taking them. Waits end
// early on it, so a quit during a pause is not kept waiting.
bool quitArrived();
// Lets through the events the game looks at; called once the window is up.
void watchEvents();

// pacing.cpp (web/pacing.cpp in a browser): picks vsync or a timed sleep
// for the window's current display, and keeps present() to 60 a second.
void choosePacing();
void paceFrame();

// present.cpp: shows the last picture again, as it is now laid out, outside
// the frame pace.
void showPictureAgain();

// window_mode.cpp (web/window_mode.cpp): the new window's full-screen flag.
Uint32 firstWindowMode();

// keyboard.cpp and pad.cpp: the actions of the keys and buttons held, as
// held_keys.h gives them. A key or button pressed since the last
// processMessages() reads as held for the rest of that loop pass, however
// short the press.
int keyboardActions();
void noteKeyPressed(SDL_Scancode key);
void noteMenuKey(SDL_Scancode key, bool repeat);
void forgetKeyTaps();
int padActions();
// Controllers coming and going, remapped, and their presses.
void handleControllerEvent(const SDL_Event& event);
void forgetPadTaps();
void closeController();
// touch.cpp (web/touch.cpp in a browser): the page's on-screen buttons,
// read as the keys they stand for. takeTouchTaps() is called by
// processMessages(): a button pressed since the one before reads as held for
// the rest of the pass, as a key does. A desktop window has no such buttons.
int touchActions();
void takeTouchTaps();

// mouse.cpp and editor_keys.cpp: the stage editor's input, from the events
// processMessages() hands on; what was pressed is forgotten as a pass starts.
void handleMouseEvent(const SDL_Event& event);
// A click that must wait for the next pass, and the events after it too.
bool clickWaitsForNextPass(const SDL_Event& event);
void forgetMousePresses();
void handleEditorKey(const SDL_KeyboardEvent& key);
// A key press that repeats a command already pressed this pass waits for the
// next pass, and the events after it with it, in their order.
bool editorKeyWaitsForNextPass(const SDL_Event& event);
void handleTextInput(const SDL_TextInputEvent& text);
void forgetEditorPresses();
// The window's close button while editing.
void pressEditorClose();

// report.cpp: a file the game cannot use is told on stderr once, with the
// reason, never on screen; the game plays on without it.
void reportUnusable(const std::string& file, const std::string& reason);
// A name found nowhere it is looked for.
void reportMissing(const char* fileName);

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

// text_mirror.cpp: each line of text drawn, then the picture shown. Only
// the page keeps them (src/platform/web/text_mirror.cpp).
void mirrorText(const char* text);
void mirrorShown();

// sound.cpp: without an audio device the game simply runs silently. A sound
// asked for before the device is opened plays once it is.
void openAudio();
void pauseSound(bool paused);
void closeAudio();

// sound_start.cpp: when the sound device is opened: at start-up, or where
// opening it stalls the first picture (a page), after that picture.
void openAudioAtStart();
void openAudioWhenDue();

// last_words.cpp: a line on stderr for every end the player did not ask for
// with Escape: fatal signals from initialise() on, and sayWhyEnding().
void prepareLastWords();
void sayWhyEnding(const char* reason);
// True once SIGHUP has arrived: the quit request it became is worded so.
bool hungUp();

// instance_lock.cpp
bool acquireInstanceLock();
void releaseInstanceLock();

}  // namespace platform::sdl
