// What a recording says about the stages it was played on, so that it is
// replayed on the same ones: its first line names the version and the clock
// start, and one line per stage names where the stage came from and the
// SHA-256 of it (docs/recordings.md):
//
//   # pyoko 1.0.0, clock start 10000000; replay with pyoko-sim ... FILE
//   # stage 1: sha256 6f1e...(64 hex digits), file warp.txt
//   # stage 2: sha256 3417...(64 hex digits), built-in
//   # stage 3: sha256 9687...(64 hex digits), built-in
//
// Older recordings name only the stage files and links given; a stage they
// do not name was the built-in one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace script {

struct RecordedStageFile {
    int stage = 0;         // 1 to 3
    bool link = false;     // given by --stage-link, else by --stage-file
    std::string name;      // for people: as given, or as a header shows it
    std::string sha256;    // 64 lowercase hex digits
    bool builtIn = false;  // the game's own stage; no link, no name
};

// A stage file or link of this run, as a header names it: with the SHA-256
// of its contents in lowercase hex.
RecordedStageFile recordedStageFile(int stage, bool link, const std::string& name,
                                    std::string_view contents);

// The SHA-256 of built-in stage `stage` (1 to 3) written as a stage file:
// its 15 rows of 140 tile letters, each ending in a line feed. A test holds
// it to the stage, so a changed stage cannot pass for the old one.
std::string_view builtInStageSha256(int stage);

// The header of a recording made by `version` with this clock start and these
// stage files: a line for each of the three stages, the built-in ones too.
std::string recordingHeader(std::string_view version, std::int64_t clockStart,
                            const std::vector<RecordedStageFile>& stageFiles);

enum class StageLine {
    None,       // any other comment
    Read,       // a stage line, read into the file
    Malformed,  // begins as a stage line, "# stage N", but is not one
};

// The stage named on a header line such as the second above.
StageLine readStageLine(std::string_view line, RecordedStageFile& file);

// Empty when the stages given now (files and links; a stage not among them
// is built in) are those a script was recorded with; otherwise one line
// saying which stage is missing or differs. A script that names no stage
// takes any, as scripts always have.
std::string stageFilesMismatch(const std::vector<RecordedStageFile>& recorded,
                               const std::vector<RecordedStageFile>& given);

// A file name fit for one line of text: as text::shownName() shows it, and
// cut short (ending in "...") past 1000 bytes so that a header line stays
// well within a script line.
std::string shownFileName(std::string_view name);

}  // namespace script
