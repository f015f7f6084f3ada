// Where the backend's own files feed the game clock, the per-pass actions
// and the offstage runs of platform/session.h.
#pragma once

namespace platform::sdl {

// game_clock.cpp
void countPresent();
void countWait(int ms);
bool gameClockOn();
int gameClockMs();

// pass_actions.cpp: processMessages() is letting a new loop pass go on.
void startPass();
// The keyboard's, the pad's and the page's on-screen buttons' actions as
// processMessages() last brought them up to date; none without a window.
int liveActions();

// offstage.cpp: while a run is played offstage, every operation that would
// show, play, wait or read the player's inputs asks these instead.
bool isOffstage();
void countOffstagePresent();
void countOffstageWait(int ms);
int offstageClockMs();
int offstageActions();

}  // namespace platform::sdl
