// Where the backend's own files feed the game clock and the per-pass actions
// of platform/session.h.
#pragma once

namespace platform::sdl {

// game_clock.cpp
void countPresent();
void countWait(int ms);
bool gameClockOn();
int gameClockMs();

// pass_actions.cpp: processMessages() is letting a new loop pass go on.
void startPass();
// The keyboard's and the pad's actions as processMessages() last brought
// them up to date; none without a window.
int liveActions();

}  // namespace platform::sdl
