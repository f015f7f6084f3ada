#pragma once

#include "player/frame_command.h"
#include "title/best_times.h"

// The title page's own state: three timers as clock readings, 0 at program
// start so that with the clock already large every timer has run out on the
// first title frame, and what the latest frame shows of the blinking prompt.
struct TitleScreen {
    int lastSelectTime = 0;
    int lastBlinkTime = 0;
    int lastMusicTime = 0;
    bool promptShown = false;
};

// One frame of the title page's rules: records the clear that just ended in
// `best` (when `cleared` is 1, in `elapsedSeconds` with `deaths`), keeps the title
// music going, moves the stage cursor with the command's keys and runs the
// prompt's blinking. Draws nothing.
void tickTitle(TitleScreen& title, BestTimes& best, int& stageCursor, int cleared,
               float elapsedSeconds, int deaths, const FrameCommand& command);

// The picture of the title frame just ticked. Changes nothing.
void drawTitle(const TitleScreen& title, const BestTimes& best, int stageCursor);
