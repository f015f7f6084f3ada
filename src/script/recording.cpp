#include "script/recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace sim {
namespace {

void writeOut(Recording& recording, RecordingClock::time_point now) {
    recording.lastWrite = now;
    const char* data = recording.unwritten.data();
    std::size_t left = recording.unwritten.size();
    while (left > 0 && recording.writeError == 0) {
        const ssize_t written = ::write(recording.fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            recording.writeError = written < 0 ? errno : EIO;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    recording.unwritten.clear();
}

}  // namespace

int startRecording(Recording& recording, const char* path, bool overwrite,
                   const std::string& header) {
    const int mode = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
    recording = Recording{};
    recording.fd = ::open(path, mode, 0666);
    if (recording.fd < 0) return errno;
    recording.unwritten = header;
    writeOut(recording, RecordingClock::now());
    if (recording.writeError != 0) {
        const int error = recording.writeError;
        ::close(recording.fd);
        recording.fd = -1;
        return error;
    }
    return 0;
}

void recordPass(Recording& recording, int keys, RecordingClock::time_point now) {
    addPass(recording.runs, keys, recording.unwritten);
    if (now - recording.lastWrite >= kRecordingWriteInterval) {
        closeRun(recording.runs, recording.unwritten);
        writeOut(recording, now);
    }
}

void writeRecording(Recording& recording) {
    closeRun(recording.runs, recording.unwritten);
    writeOut(recording, RecordingClock::now());
}

int finishRecording(Recording& recording) {
    if (recording.fd < 0) return recording.writeError;
    writeRecording(recording);
    if (::close(recording.fd) != 0 && recording.writeError == 0) recording.writeError = errno;
    recording.fd = -1;
    return recording.writeError;
}

}  // namespace sim
