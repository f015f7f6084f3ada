// What the editor does on a designer's request, whichever key, button or
// question asked for it.
#pragma once

#include <string>

#include "editor/editor.h"

// A line shown for a few seconds.
void showNote(Editor& editor, std::string note);

// Saves, first offering a title and an author when the file has neither and
// they have not been offered yet.
void requestSave(Editor& editor);
// Saves at once; false, with the reason on screen, when the file could not
// be written (the document is then as it was, unsaved).
bool saveNow(Editor& editor);

// Closes the editor, asking first when there is unsaved work.
void requestClose(Editor& editor);

// The title and author, typed; saving after them when `saveAfter`.
void openNaming(Editor& editor, bool saveAfter);
void finishNaming(Editor& editor, bool keep);

// The paint of a held button: the palette's choice, or Empty.
int paintCode(const Editor& editor, int button);
// Ends what a held button was doing: a stroke becomes a step, a rectangle
// is filled.
void finishStroke(Editor& editor);
