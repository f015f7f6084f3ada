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
// be written (the document is then as it was, unsaved), and false when the
// file has changed on disk since it was opened or saved, which is asked
// about first unless `overwrite`.
bool saveNow(Editor& editor, bool overwrite = false);

// Save as: the path typed in, then a save there, after which the editor
// edits that file. One that fails or is called off leaves the editor on
// the file it had (endSaveAs with `saved` false).
void openSaveAs(Editor& editor);
void saveAs(Editor& editor, const std::string& path);
void endSaveAs(Editor& editor, bool saved);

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
