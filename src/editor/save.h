// Writing the document and the proof beside it, as one record: the stage
// goes to a new file beside its name, which takes the name only once it is
// complete, and the proof script is changed only around a stage that was
// written, so that a failure at any point leaves the old pair as it was.
#pragma once

#include <string>

#include "editor/editor.h"

// Writes the stage and its proof. 0, or the errno of what failed, with
// everything on disk as it was; `leftBehind` names a proof script that
// could not be put back after a failure (empty when all is as it was).
int saveStageAndProof(Editor& editor, std::string& leftBehind);

// Whether the file is still as the document last saw it (false also when it
// cannot be read); another program may have changed it since.
bool fileUnchangedOnDisk(const Document& document);

// The whole of a file's bytes: 0, ENOENT when there is none, or the errno
// of what failed.
int readWhole(const std::string& path, std::string& text);

// Why a save failed, in words for the screen.
std::string failureReason(int error);
