// The rules of one play frame: the one step that the game loop runs and that
// pyoko-solve runs for every state it tries, so that a tool can never search
// a game other than the one played.
#pragma once

#include "player/contact.h"
#include "player/player.h"

enum class StageDrawing { Draw, Skip };

// Motion from the held keys, contact with the cells around the player, the
// struck cells written back, the stage drawn (unless skipped, for a search
// that needs no picture) and the struck cells settled. Returns the cells of
// currentMap the frame changed.
StruckCells playStep(Player& player, StageDrawing drawing);
