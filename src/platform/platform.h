// The game's only window on the machine: one free function per operation the
// game relies on. Two backends implement it at link time: `sdl` for the real
// game and `headless` for tests and tools. Game code includes nothing else
// that touches the operating system.
#pragma once

#include <cstddef>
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

// Files the player names: stage files and scripts are read a piece at a
// time, so that no file, pipe or device makes a reader hold more than it
// asks for; a recording is written beside its name and takes the name only
// once published, so that nothing there changes before play has started.
// Failures are errno values, for std::strerror().

// A handle for reading the file at `path`, or -1 with `error` set (EISDIR
// for a folder).
int openFileToRead(const char* path, int& error);
// The size of a regular file in bytes; -1 for a pipe, a device or anything
// else whose size says nothing of what reading it gives.
std::int64_t fileSize(int handle);
// Up to `size` more bytes into `buffer`: how many, 0 at the end, or -1 with
// `error` set.
long readFile(int handle, char* buffer, long size, int& error);
void closeFileToRead(int handle);

// A file on its way to `path`, created in the same folder and written there
// while `path` stays as it was. A handle, or -1 with `error` set: EISDIR when
// `path` is a folder, EEXIST when something is there and `replace` is false.
// A device such as /dev/null, which no file can replace, is written in place
// (only with `replace`).
int createRecordingFile(const char* path, bool replace, int& error);
// Writes `size` bytes at `offset`: 0, or the errno of the failure.
int writeRecordingFile(int handle, const char* data, std::size_t size, std::int64_t offset);
// Gives the file its name in one step, replacing what is there only when
// `replace` was asked for (EEXIST if something has appeared meanwhile).
// Later writes go on in the same file. 0, or the errno of the failure.
int publishRecordingFile(int handle);
// Closes the file; one never published is removed, leaving `path` as it was.
// 0, or the errno of the close.
int closeRecordingFile(int handle);

// Releases everything and restores the display.
int shutdown();

}  // namespace platform
