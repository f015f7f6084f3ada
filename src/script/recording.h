// A session's held keys written to a script file while it is played. The
// file is brought up to date at least once a second, so a crash or a kill
// loses at most the last second of play, and it is a valid script at every
// moment: the run still going on is written as it stands and written over
// in place once it has grown, its count only ever getting longer.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "script/key_runs.h"

namespace sim {

using RecordingClock = std::chrono::steady_clock;
inline constexpr RecordingClock::duration kRecordingWriteInterval = std::chrono::seconds(1);

struct Recording {
    int fd = -1;
    KeyRuns runs;
    std::string finishedLines;  // not yet in the file
    off_t fileEnd = 0;
    off_t openRunAt = -1;  // where the open run's line was last written, or -1
    RecordingClock::time_point lastWrite{};
    int writeError = 0;  // errno of the first failed write; later writes are skipped
};

// Creates `path` and writes `header` to it at once. An existing file is
// refused (EEXIST) unless `overwrite`. Returns 0 or the errno of the failure.
int startRecording(Recording& recording, const char* path, bool overwrite,
                   const std::string& header);

// One loop pass holding `keys`; writes to the file when the last write is
// a second old.
void recordPass(Recording& recording, int keys,
                RecordingClock::time_point now = RecordingClock::now());

// Writes every pass recorded so far.
void writeRecording(Recording& recording, RecordingClock::time_point now = RecordingClock::now());

// Writes the rest and closes the file. Returns 0, or the errno of the first
// write that failed.
int finishRecording(Recording& recording);

}  // namespace sim
