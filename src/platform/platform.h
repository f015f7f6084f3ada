// The game's only window on the machine: one free function per operation the
// game relies on. Two backends implement it at link time: `sdl` for the real
// game (and, with src/platform/web, the browser page) and `headless` for tests
// and tools. Game code includes nothing else that touches the operating
// system. Only what the game tests is returned: initialise() and the loop's
// three conditions (present, processMessages, clearDrawTarget), an image's
// handle and the clock; the rest cannot fail in a way the game would act on.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// What the player asks of the game, each read only where the game acts on
// it: the loop reads Quit, Start and Back; the title page Back, ChooseLeft
// and ChooseRight; the player's motion RunLeft, RunRight and Jump. A key or
// button may stand for several (Space both starts and jumps, the arrows both
// choose and run) and two inputs for different sets (keypad 4 runs without
// choosing, a pad's Start starts without jumping), which is why they are
// apart. held_keys.h names the sets the keys and buttons stand for.
enum Action : int {
    Quit = 1 << 0,
    Start = 1 << 1,
    Back = 1 << 2,
    ChooseLeft = 1 << 3,
    ChooseRight = 1 << 4,
    RunLeft = 1 << 5,
    RunRight = 1 << 6,
    Jump = 1 << 7,
};

inline constexpr int kAllActions = (1 << 8) - 1;

// 0xRRGGBB.
using Colour = std::uint32_t;

constexpr Colour colour(int red, int green, int blue) {
    return static_cast<Colour>((red & 0xff) << 16 | (green & 0xff) << 8 | (blue & 0xff));
}

// 0 on success, -1 on failure (no display, another instance running, ...).
// Drawing goes to an off-screen back buffer from then on.
int initialise();
// Shows the back buffer and paces the loop at 60 Hz; non-zero once the
// window is gone. Presenting twice without drawing shows the same picture.
int present();
// Handles pending window events; -1 from the moment a quit was requested.
// While the window is inactive it does not return until it is active again
// or closed.
int processMessages();
// Fills the back buffer with black; non-zero when there is none.
int clearDrawTarget();
// The actions held, as a mask of Action: the keyboard and the first game
// controller together, or whatever platform/session.h has fixed for the pass.
int actionsHeld();
// Milliseconds since the operating system started, masked to 31 bits
// (platform/clock_arithmetic.h takes differences of readings across the wrap).
int clockMs();
// Returns after `ms` milliseconds; nothing is presented meanwhile.
void waitMs(int ms);
// An image handle, or -1 when the file is missing or unreadable. The name is
// relative to the working directory (then the installed data folder).
int loadImage(const char* fileName);
// Draws at the image's own size, clipped to the screen, alpha blended, with
// exact black left out of images without alpha; handle -1 draws nothing.
void drawImage(int x, int y, int handle);
// As drawImage(), but half transparent: the ghost of a run raced against,
// seen through.
void drawImageAsGhost(int x, int y, int handle);
// The character height in pixels of later text (16 until set).
void setFontSize(int size);
// UTF-8 text with the top-left corner of its first character cell at (x, y).
void drawText(int x, int y, const char* text, Colour colour);
// One sound slot: stops and frees the previous sound, then plays this file
// once in the background. A missing or undecodable file leaves silence.
void playSoundFile(const char* fileName);
// Releases everything and restores the display.
void shutdown();

}  // namespace platform
