// What the game's backends add for watching, recording and racing runs: the
// game clock pyoko-sim runs on, actions fixed for a whole loop pass, and
// runs played offstage.
// These are plain steps; reading a script into passes and writing passes
// into a recording happen above the platform (src/app/session.cpp). Nothing
// here is switched on until asked for: the backend then reads the machine's
// clock and the live keyboard and pad as ever.
#pragma once

#include <cstdint>

namespace platform {

// From now on clockMs() reads virtualClockMs({start, presents, waited})
// (platform/clock_arithmetic.h), counting present() calls and waitMs()
// arguments from the start of the program as the headless backend does.
// Waits still take their time; a window in the background holds the loop
// and so this clock.
void useGameClock(std::int64_t start);
// The game clock from now on, set to read as it does once `presents` frames
// have been presented since a program start at `start`, with no waits, and
// counting on from there: a script played from the middle of a session (the
// stage editor's demo) sees the very readings it sees from program start.
void setGameClock(std::int64_t start, std::int64_t presents);

enum class PassActions {
    Live,   // one reading of the live keyboard and pad
    Given,  // what setNextPassActions() gave last, plus the keyboard's Escape
};

// From now on actionsHeld() answers the same for a whole loop pass: the
// actions taken from `source` when processMessages() lets the pass go on.
// What a recording holds is then exactly what the game read, and a demo's
// pass exactly what pyoko-sim's pass holds.
void fixActionsPerPass(PassActions source);

// The actions of the next pass to start (a mask of Action), with Given.
void setNextPassActions(int actions);

// Passes that processMessages() has let go on so far, and the actions fixed
// for the latest (kept only once fixActionsPerPass() is on).
long passesStarted();
int passActions();

// A run played out of sight and hearing, as a ghost's run is worked out
// before the player races it. From goOffstage() until comeBackOnstage():
// present(), processMessages() and clearDrawTarget() return 0 at once and
// show nothing; nothing drawn, set or played reaches the screen, the
// speakers or the headless records; actionsHeld() answers what
// setOffstageActions() gave last; clockMs() reads
// virtualClockMs({start, presents, waited}) over the presents and waits made
// offstage, and waits take no time. The game clock, the passes and the
// actions of a demo or a recording see none of it. Images still load.
void goOffstage(std::int64_t start);
void setOffstageActions(int actions);
void comeBackOnstage();

}  // namespace platform
