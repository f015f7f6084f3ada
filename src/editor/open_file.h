// The file `pyoko --edit FILE` names, opened before the window: the stage
// in it, or a new one when there is no such file yet.
#pragma once

#include <string>

#include "editor/document.h"

// A new file starts from built-in stage `fromStage` (1 to 3), or with 0
// from an empty stage with a floor. False with a one-line `error` when the
// file cannot be read or is no stage, or exists although `fromStage` asks
// for a new one.
bool openDocument(const std::string& path, int fromStage, Document& document, std::string& error);

// 0 when a save could write the file at `path`, else the errno that tells
// why not (ENOENT when its folder is missing), to say so at once.
int whyNotWritable(const std::string& path);
