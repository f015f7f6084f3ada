// Playing the stage being edited with the game's own frame, clock and death
// count: from its start, or from one column as a practice run, where every
// death comes back to that column. Backspace (or Escape) returns to the
// editor as it was; so does the end of a clear.
#pragma once

#include "editor/editor.h"
#include "game/game.h"

// The nearest column at or left of `pointerColumn` where a chick let go at
// the start row lands on footing and lives; -1 when there is none.
int practiceColumnFrom(const StageMap& map, int pointerColumn);

// A practice run starts from the column practiceColumnFrom gives, or is
// refused with a note.
void startTestPlay(Editor& editor, Game& game, bool practice, int startColumn);

// One loop pass of play. False when the window is gone.
bool runPlayPass(Editor& editor, Game& game);
