// The machine's files, with files served from memory in front of them so
// that a test can hand the game a stage or a script without a folder.
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/posix_files.h"

namespace {

// An open file: the machine's (`fd`) or one served from memory.
struct OpenFile {
    // False marks a free slot, which openFileToRead() hands out again.
    bool open = false;
    // Stays -1 for a file served from memory; the functions below tell the two kinds apart by fd
    // >= 0.
    int fd = -1;
    std::string served;
    std::size_t at = 0;
};

// Keyed by the path exactly as given: another spelling of the same path is not found here and goes
// to the machine's files.
std::map<std::string, std::string> servedFiles;
// A handle is an index into this list. Slots are emptied but never erased, so closing one file
// leaves the other handles valid.
std::vector<OpenFile> openFiles;

OpenFile* openFile(int handle) {
    if (handle < 0 || handle >= static_cast<int>(openFiles.size())) return nullptr;
    return openFiles[handle].open ? &openFiles[handle] : nullptr;
}

}  // namespace

namespace headless {

void serveFile(const std::string& path, std::string contents) {
    servedFiles[path] = std::move(contents);
}

void stopServingFiles() { servedFiles.clear(); }

}  // namespace headless

namespace platform {

int openFileToRead(const char* path, int& error) {
    OpenFile file;
    file.open = true;
    if (const auto served = servedFiles.find(path); served != servedFiles.end()) {
        // A copy, so serveFile() or stopServingFiles() called later does not change what an open
        // file reads.
        file.served = served->second;
    } else {
        file.fd = posix::openFileToRead(path, error);
        if (file.fd < 0) return -1;
    }
    // The lowest free slot is taken first: with 0, 1 and 2 open, closing 1 makes the next file
    // opened 1 again.
    for (std::size_t handle = 0; handle < openFiles.size(); ++handle) {
        if (!openFiles[handle].open) {
            openFiles[handle] = std::move(file);
            return static_cast<int>(handle);
        }
    }
    openFiles.push_back(std::move(file));
    return static_cast<int>(openFiles.size()) - 1;
}

std::int64_t fileSize(int handle) {
    const OpenFile* file = openFile(handle);
    if (file == nullptr) return -1;
    if (file->fd >= 0) return posix::fileSize(file->fd);
    return static_cast<std::int64_t>(file->served.size());
}

long readFile(int handle, char* buffer, long size, int& error) {
    OpenFile* file = openFile(handle);
    if (file == nullptr) {
        error = EBADF;
        return -1;
    }
    if (file->fd >= 0) return posix::readFile(file->fd, buffer, size, error);
    // copy() stops at the end of the text: 10 bytes read 8 at a time give 8, then 2, then 0 for
    // the end. `at` never passes the size, which would make copy() throw.
    const std::size_t count = file->served.copy(buffer, static_cast<std::size_t>(size), file->at);
    file->at += count;
    return static_cast<long>(count);
}

void closeFileToRead(int handle) {
    OpenFile* file = openFile(handle);
    if (file == nullptr) return;
    if (file->fd >= 0) posix::closeFileToRead(file->fd);
    *file = OpenFile{};
}

// Recording handles come straight from the posix functions and are not indexes into openFiles, so
// the two kinds must not be mixed.
int createRecordingFile(const char* path, bool replace, int& error) {
    return posix::createRecordingFile(path, replace, error);
}
int writeRecordingFile(int handle, const char* data, std::size_t size, std::int64_t offset) {
    return posix::writeRecordingFile(handle, data, size, offset);
}
int publishRecordingFile(int handle) { return posix::publishRecordingFile(handle); }
int closeRecordingFile(int handle) { return posix::closeRecordingFile(handle); }

}  // namespace platform
