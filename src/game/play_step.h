// The rules of one play frame: the one step that the game loop runs and that
// pyoko-solve runs for every state it tries, so that a tool can never search
// a game other than the one played.
#pragma once

#include "player/contact.h"
#include "player/frame_command.h"
#include "player/player.h"

struct StepOutcome {
    StruckCells struck;  // the cells of currentMap the frame changed
    // How long the picture stands still after the frame: the deaths' pauses.
    // The clock runs on meanwhile, so whatever the frame reads of the clock
    // after its deaths is the command's reading plus this.
    int pauseMs = 0;
};

// Motion from the command, contact with the cells around the player, the
// struck cells written back and settled. Draws nothing.
StepOutcome playStep(Player& player, const FrameCommand& command);
