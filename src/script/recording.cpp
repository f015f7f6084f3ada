#include "script/recording.h"

#include "platform/platform.h"

namespace script {
namespace {

void writeAt(Recording& recording, const std::string& text, std::int64_t offset) {
    if (recording.writeError != 0) return;
    recording.writeError =
        platform::writeRecordingFile(recording.file, text.data(), text.size(), offset);
}

}  // namespace

int startRecording(Recording& recording, const char* path, bool overwrite,
                   const std::string& header) {
    recording = Recording{};
    int error = 0;
    recording.file = platform::createRecordingFile(path, overwrite, error);
    if (recording.file < 0) return error;
    writeAt(recording, header, 0);
    recording.fileEnd = static_cast<std::int64_t>(header.size());
    if (recording.writeError != 0) {
        const int failure = recording.writeError;
        abandonRecording(recording);
        return failure;
    }
    return 0;
}

void recordPass(Recording& recording, int keys, RecordingClock::time_point now) {
    addPass(recording.runs, keys, recording.finishedLines);
    if (!recording.named || now - recording.lastWrite >= kRecordingWriteInterval) {
        writeRecording(recording, now);
    }
}

// The finished lines begin with the final form of the run last written as
// open, which is at least as long, so they go over it in place. The file
// takes its name only once a write has gone through, so a disk that is full
// from the start leaves the name as it was.
void writeRecording(Recording& recording, RecordingClock::time_point now) {
    recording.lastWrite = now;
    const std::string openLine = openRunLine(recording.runs);
    const std::string text = recording.finishedLines + openLine;
    const std::int64_t at = recording.openRunAt >= 0 ? recording.openRunAt : recording.fileEnd;
    writeAt(recording, text, at);
    recording.finishedLines.clear();
    recording.fileEnd = at + static_cast<std::int64_t>(text.size());
    recording.openRunAt =
        openLine.empty() ? -1 : recording.fileEnd - static_cast<std::int64_t>(openLine.size());
    if (!recording.named && recording.writeError == 0) {
        recording.writeError = platform::publishRecordingFile(recording.file);
        recording.named = recording.writeError == 0;
    }
}

int finishRecording(Recording& recording) {
    if (recording.file < 0) return recording.writeError;
    writeRecording(recording);
    const int closed = platform::closeRecordingFile(recording.file);
    if (recording.writeError == 0) recording.writeError = closed;
    recording.file = -1;
    return recording.writeError;
}

void abandonRecording(Recording& recording) {
    if (recording.file >= 0) platform::closeRecordingFile(recording.file);
    recording.file = -1;
}

}  // namespace script
