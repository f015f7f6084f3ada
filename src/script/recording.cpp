#include "script/recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace sim {
namespace {

void writeAt(Recording& recording, const std::string& text, off_t offset) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0 && recording.writeError == 0) {
        const ssize_t written = ::pwrite(recording.fd, data, left, offset);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            recording.writeError = written < 0 ? errno : EIO;
            return;
        }
        data += written;
        offset += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace

int startRecording(Recording& recording, const char* path, bool overwrite,
                   const std::string& header) {
    const int mode = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
    recording = Recording{};
    recording.fd = ::open(path, mode, 0666);
    if (recording.fd < 0) return errno;
    writeAt(recording, header, 0);
    recording.fileEnd = static_cast<off_t>(header.size());
    recording.lastWrite = RecordingClock::now();
    if (recording.writeError != 0) {
        const int error = recording.writeError;
        ::close(recording.fd);
        recording.fd = -1;
        return error;
    }
    return 0;
}

void recordPass(Recording& recording, int keys, RecordingClock::time_point now) {
    addPass(recording.runs, keys, recording.finishedLines);
    if (now - recording.lastWrite >= kRecordingWriteInterval) writeRecording(recording, now);
}

// The finished lines begin with the final form of the run last written as
// open, which is at least as long, so they go over it in place.
void writeRecording(Recording& recording, RecordingClock::time_point now) {
    recording.lastWrite = now;
    const std::string openLine = openRunLine(recording.runs);
    const std::string text = recording.finishedLines + openLine;
    const off_t at = recording.openRunAt >= 0 ? recording.openRunAt : recording.fileEnd;
    writeAt(recording, text, at);
    recording.finishedLines.clear();
    recording.fileEnd = at + static_cast<off_t>(text.size());
    recording.openRunAt =
        openLine.empty() ? -1 : recording.fileEnd - static_cast<off_t>(openLine.size());
}

int finishRecording(Recording& recording) {
    if (recording.fd < 0) return recording.writeError;
    writeRecording(recording);
    if (::close(recording.fd) != 0 && recording.writeError == 0) recording.writeError = errno;
    recording.fd = -1;
    return recording.writeError;
}

}  // namespace sim
