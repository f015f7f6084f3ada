// Work the editor could not ask about: when the program is ended from
// outside (SIGTERM, SIGHUP, the desktop session ending) with unsaved
// changes, the stage goes to a recovery file of its own, and the next
// `--edit` of the same file offers it back.
#pragma once

#include <string>

#include "editor/editor.h"

// Where the recovery of the stage file at `path` is kept:
// $XDG_STATE_HOME/pyoko/ (else ~/.local/state/pyoko/), under a name made of
// the file's name and a hash of its absolute path, letters that are safe in
// any file name only. Empty when there is no home to keep it in.
std::string recoveryPath(const std::string& path);

// Writes the document as it stands, a stage file, to its recovery file.
// 0, or the errno of what failed; `where` is the recovery file's path.
int keepRecovery(const Document& document, std::string& where);

// The kept stage of the file at `path`, when there is one.
bool readRecovery(const std::string& path, std::string& text);
void forgetRecovery(const std::string& path);

// After the editor's loop: unsaved work of an editor that did not close by
// itself is kept, and said so on stderr; otherwise nothing is kept.
void keepUnsavedWork(const Editor& editor);

// Puts the recovered stage and names into the document as one step of
// undo, unsaved; false (and nothing changed) when the text is no stage.
bool restoreRecovery(Editor& editor, const std::string& text);
