// A session's held keys written to a script file while it is played. The
// file is brought up to date at least once a second, so a crash or a kill
// loses at most the last second of play, and it is a valid script at every
// moment: the run still going on is written as it stands and written over
// in place once it has grown, its count only ever getting longer.
//
// Nothing at the file's name changes before play starts: the recording is
// written beside it and takes the name at its first write from play, so a
// start that fails leaves an old file, or the lack of one, as it was.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "script/key_runs.h"

namespace script {

using RecordingClock = std::chrono::steady_clock;
inline constexpr RecordingClock::duration kRecordingWriteInterval = std::chrono::seconds(1);

struct Recording {
    int file = -1;       // the platform's recording file
    bool named = false;  // the file has its name
    KeyRuns runs;
    std::string finishedLines;  // not yet in the file
    std::int64_t fileEnd = 0;
    std::int64_t openRunAt = -1;  // where the open run's line was last written, or -1
    RecordingClock::time_point lastWrite{};
    int writeError = 0;  // errno of the first failed write; later writes are skipped
};

// Prepares to record to `path`, writing `header` beside it. An existing
// file is refused (EEXIST) unless `overwrite`, a folder always (EISDIR).
// Returns 0 or the errno of the failure, after which nothing is left behind.
int startRecording(Recording& recording, const char* path, bool overwrite,
                   const std::string& header);

// One loop pass holding `keys`; writes to the file at the first pass, then
// when the last write is a second old.
void recordPass(Recording& recording, int keys,
                RecordingClock::time_point now = RecordingClock::now());

// Writes every pass recorded so far.
void writeRecording(Recording& recording, RecordingClock::time_point now = RecordingClock::now());

// Writes the rest and closes the file. Returns 0, or the errno of the first
// write that failed; `named` then tells whether the file got its name.
int finishRecording(Recording& recording);

// For a start that failed before play: removes what startRecording() wrote.
void abandonRecording(Recording& recording);

}  // namespace script
