/*
 * Keeps a single recording in the file's own `recording`: startPageRecording resets it,
 * recordPagePass adds passes to its key runs, and pageRecordingText joins header and runs into a
 * script. Until the first start, recordPagePass does nothing.
 */
#include "app/page_recording.h"

#include <cstdint>

#include "platform/session.h"
#include "script/key_runs.h"

#ifndef PYOKO_VERSION
#define PYOKO_VERSION "unknown"
#endif

namespace {

// pyoko-sim's default, which the exchange replays with.
constexpr std::int64_t kClockStart = 10000000;

struct PageRecording {
    bool on = false;
    long passesDone = 0;
    script::KeyRuns runs;
    std::string lines;
};
PageRecording recording;

}  // namespace

void startPageRecording() {
    platform::setGameClock(kClockStart, 0);
    platform::fixActionsPerPass(platform::PassActions::Live);
    recording = PageRecording{};
    recording.on = true;
    // Starts from the platform's count, not 0, so that passes begun earlier are not taken for a
    // new one.
    recording.passesDone = platform::passesStarted();
}

void recordPagePass() {
    if (!recording.on || platform::passesStarted() == recording.passesDone) return;
    recording.passesDone = platform::passesStarted();
    script::addPass(recording.runs, platform::passActions(), recording.lines);
}

// Leaves recording.lines as it is and adds the run still open only to the returned text.
std::string pageRecordingText(const std::vector<script::RecordedStageFile>& stages) {
    return script::recordingHeader(PYOKO_VERSION, kClockStart, stages) + recording.lines +
           script::openRunLine(recording.runs);
}
