// Stage files: a player's own stage, read once, whole, at start, to replace
// one of the run's three stages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stage/stage_map.h"

// Reads the stage file at `path`. False with a one-line `error` naming the
// file (and the line and column where they apply) when it cannot be read,
// is not a file, is larger than a stage file can be, or is not a stage.
bool readStageFile(const std::string& path, StageMap& map, std::string& error);

// A stage file as it was read, for saying which one a run was played on.
struct StageFileText {
    int stage;  // 1 to 3
    std::string path;
    std::string text;
};

// Each of `choices` is `N=FILE`, N 1 to 3 and each N at most once: stage N
// of this run becomes the stage in FILE. Either every choice is taken (and
// the files' texts kept in `texts` when given) or, with a one-line `error`,
// none is.
bool useStageFiles(const std::vector<std::string>& choices, std::string& error,
                   std::vector<StageFileText>* texts = nullptr);
