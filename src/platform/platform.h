// The game's only window on the machine: one free function per operation the
// game relies on. Two backends implement it at link time: `sdl` for the real
// game and `headless` for tests and tools. Game code includes nothing else
// that touches the operating system.
#pragma once

#include <cstdint>

namespace platform {

// Key scan codes in the DirectInput numbering the game was designed around.
enum ScanCode : int {
    KeyEscape = 0x01,
    KeyBackspace = 0x0E,
    KeySpace = 0x39,
    KeyLeft = 0xCB,
    KeyRight = 0xCD,
};

// Bits of the joypad-style input state (pad 1 merged with the keyboard).
enum InputBit : int {
    InputLeft = 0x2,
    InputRight = 0x4,
    InputJump = 0x2000,
};

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

using Colour = std::uint32_t;

// 0 on success, -1 on failure (no display, another instance running, ...).
int initialise();
// Later drawing goes to the off-screen back buffer that present() shows.
int setDrawTargetToBackBuffer();
// Shows the back buffer and paces the loop at 60 Hz; non-zero once the
// window is gone. Presenting twice without drawing shows the same picture.
int present();
// Handles pending window events; -1 from the moment a quit was requested.
// While the window is inactive it does not return until it is active again
// or closed.
int processMessages();
// Fills the back buffer with black.
int clearDrawTarget();
// 1 while the key with this scan code is held, else 0.
int keyState(int scanCode);
// Held controls as a mask of InputBit values.
int inputState();
// Milliseconds since the operating system started, masked to 31 bits.
int clockMs();
// Returns after `ms` milliseconds; nothing is presented meanwhile.
int waitMs(int ms);
// An image handle, or -1 when the file is missing or unreadable. The name is
// relative to the working directory (then the installed data folder).
int loadImage(const char* fileName);
// Draws at the image's own size, clipped to the screen; handle -1 draws
// nothing. With transparency, alpha blends and exact black is left out of
// images without alpha.
int drawImage(int x, int y, int handle, bool transparent);
Colour colour(int red, int green, int blue);
// The character height in pixels of later text (16 until set).
int setFontSize(int size);
// UTF-8 text with the top-left corner of its first character cell at (x, y).
int drawText(int x, int y, const char* text, Colour colour, Colour edgeColour);
// printf-formatted text (at most 2047 bytes of result), drawn as drawText.
int drawFormattedText(int x, int y, Colour colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// One sound slot: stops and frees the previous sound, then plays this file
// once in the background. A missing or undecodable file leaves silence.
int playSoundFile(const char* fileName);
// Releases everything and restores the display.
int shutdown();

}  // namespace platform
