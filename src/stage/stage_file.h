// Stage files: a player's own stage, read once, whole, at start, to replace
// one of the run's three stages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stage/stage_map.h"
#include "stage/stage_text.h"

// Reads the stage file at `path`. False with a one-line `error` naming the
// file (and the line and column where they apply) when it cannot be read,
// is not a file, is larger than a stage file can be, or is not a stage.
bool readStageFile(const std::string& path, StageMap& map, std::string& error);

// The same, keeping the file's comment lines too.
bool readStageFile(const std::string& path, StageTextRead& read, std::string& error);

// The same, also giving the file's whole text, as a stage editor keeps it.
bool readStageFile(const std::string& path, StageTextRead& read, std::string& text,
                   std::string& error);

// Where a run's stage came from, for saying which one it was played on.
struct ChosenStage {
    int stage;             // 1 to 3
    bool link;             // from --stage-link, else from --stage-file
    std::string name;      // the file's path, or the link's bare text
    std::string contents;  // the file's bytes, or the link's bare text
};

// Each of `files` is `N=FILE` and each of `links` `N=TEXT`, N 1 to 3 and each
// N at most once in all: stage N of this run becomes the stage in FILE or in
// the link's TEXT. Either every choice is taken (and, when `chosen` is given,
// where each came from kept there) or, with a one-line `error`, none is.
bool useStages(const std::vector<std::string>& files, const std::vector<std::string>& links,
               std::string& error, std::vector<ChosenStage>* chosen = nullptr);
