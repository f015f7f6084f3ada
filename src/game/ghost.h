// Racing a ghost: an earlier run of a stage, shown beside the player's own as
// a half-transparent chick. The ghost's run is worked out before play from a
// script of held keys (a solver's clear, a recording, any pyoko-sim script):
// the game's own loop plays the script offstage (platform/session.h) from
// program start, exactly as pyoko-sim plays it, and keeps where the chick was
// after each play frame. The game is then put back as the program starts, so
// nothing of the ghost's run (its broken blocks, revealed blocks, its clock)
// reaches the player's; the ghost is only ever drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "game/game.h"
#include "platform/platform.h"
#include "platform/text_line.h"
#include "script/script.h"

// Plays `steps` offstage on a clock starting at `clockStart` and keeps the
// run to race: the script's first run that clears its stage, else its first
// run, from its stage start to its return to the title page, its Escape or
// the script's end. Called after startGame() and before the first loop pass,
// with `game` as startGame() left it; the game's state is as at program
// start afterwards. False, with no ghost, when the script starts no run.
bool prepareGhost(const script::ScriptSteps& steps, std::int64_t clockStart, const Game& game);

// No ghost from now on.
void forgetGhost();

// In a play frame of the ghost's stage, after the stage is drawn: the ghost
// where its run was at the same play frame since its stage start, seen from
// the player's scroll. Deaths restart neither count. Once its run is over the
// ghost stays where it ended.
void drawGhost(const Game& game);

// In the frame that clears the ghost's stage, when the ghost's run cleared
// it too: beside the player's clock, the ghost's time and how far ahead (-)
// or behind (+) the player is.
void drawRaceResult(const Game& game, platform::Colour colour);

// `+0.350 s`, `-0.117 s`: the player's time less the ghost's, each as the
// clock shows it (to the thousandth).
platform::TextLine& writeRaceDifference(platform::TextLine& line, float yours, float ghosts);
