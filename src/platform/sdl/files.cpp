// The game's files are the machine's own.
#include "platform/platform.h"
#include "platform/posix_files.h"

namespace platform {

// Each function passes its arguments unchanged to its namesake in posix and hands back whatever
// that returns, so handles, results and error values mean here exactly what they mean there.
int openFileToRead(const char* path, int& error) { return posix::openFileToRead(path, error); }
std::int64_t fileSize(int handle) { return posix::fileSize(handle); }
long readFile(int handle, char* buffer, long size, int& error) {
    return posix::readFile(handle, buffer, size, error);
}
// The posix:: qualifier matters: without it the name would resolve to this very function, which
// would call itself without end.
void closeFileToRead(int handle) { posix::closeFileToRead(handle); }

int createRecordingFile(const char* path, bool replace, int& error) {
    return posix::createRecordingFile(path, replace, error);
}
// No file position is kept here; the caller gives the offset with each write.
int writeRecordingFile(int handle, const char* data, std::size_t size, std::int64_t offset) {
    return posix::writeRecordingFile(handle, data, size, offset);
}
int publishRecordingFile(int handle) { return posix::publishRecordingFile(handle); }
int closeRecordingFile(int handle) { return posix::closeRecordingFile(handle); }

}  // namespace platform
