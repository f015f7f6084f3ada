// What a recording says about the stages it was played on, so that it is
// replayed on the same ones: its first line names the version and the clock
// start, and one line per stage file given names the file and the SHA-256 of
// its contents:
//
//   # pyoko 1.0.0, clock start 10000000; replay with pyoko-sim --clock-start 10000000 --stage-file
//   1=warp.txt FILE # stage 1: sha256 6f1e...(64 hex digits), file warp.txt
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace script {

struct RecordedStageFile {
    int stage = 0;       // 1 to 3
    bool link = false;   // given by --stage-link, else by --stage-file
    std::string name;    // for people: as given, or as a header shows it
    std::string sha256;  // 64 lowercase hex digits
};

// A stage file or link of this run, as a header names it: with the SHA-256
// of its contents in lowercase hex.
RecordedStageFile recordedStageFile(int stage, bool link, const std::string& name,
                                    std::string_view contents);

// The header of a recording made by `version` with this clock start and these
// stage files.
std::string recordingHeader(std::string_view version, std::int64_t clockStart,
                            const std::vector<RecordedStageFile>& stageFiles);

// The stage file named on a header line such as the second above; false for
// any other line.
bool readStageFileLine(std::string_view line, RecordedStageFile& file);

// Empty when the stage files `given` now are those a script was recorded
// with; otherwise one line saying which stage is missing or differs. A script
// that names no stage file takes any, as scripts always have.
std::string stageFilesMismatch(const std::vector<RecordedStageFile>& recorded,
                               const std::vector<RecordedStageFile>& given);

// A file name fit for one line of text: as text::shownName() shows it, and
// cut short (ending in "...") past 1000 bytes so that a header line stays
// well within a script line.
std::string shownFileName(std::string_view name);

}  // namespace script
