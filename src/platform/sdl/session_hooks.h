// Where the backend's own files feed the game clock and the per-pass keys of
// platform/session.h.
#pragma once

namespace platform::sdl {

// game_clock.cpp
void countPresent();
void countWait(int ms);
bool gameClockOn();
int gameClockMs();

// pass_keys.cpp: processMessages() is letting a new loop pass go on.
void startPass();

// input.cpp: the keyboard and pad as processMessages() last brought them up
// to date.
int liveKeyState(int scanCode);
int liveInputState();

}  // namespace platform::sdl
