#pragma once

#include "player/frame_command.h"

// Clock readings of the title page's three timers; 0 at program start, so
// that with the clock already large every timer has run out on the first
// title frame.
extern int lastSelectTime;
extern int lastBlinkTime;
extern int lastMusicTime;

// The three timers back to 0, as at program start.
void resetTitleScreen();

// One frame of the title page: records the clear that just ended (when
// `cleared` is 1, in `elapsedSeconds` with `deaths`), keeps the title music
// going, moves the stage cursor with the command's keys and draws the page.
void titleFrame(int& stageCursor, int cleared, float elapsedSeconds, int deaths,
                const FrameCommand& command);
