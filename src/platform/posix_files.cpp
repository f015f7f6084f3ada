#include "platform/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace platform::posix {
namespace {

// A recording until it is closed. `temporary` is empty once the file has its
// name, or when it is written in place.
struct RecordingFile {
    int fd = -1;
    std::string path;
    std::string temporary;
    bool replace = false;
};
std::vector<RecordingFile> recordingFiles;

// Renames without replacing; file systems without that kind of rename get a
// link and an unlink, which cannot replace either.
int renameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    if (::link(from, to) != 0) return errno;
    ::unlink(from);
    return 0;
}

RecordingFile* recordingFile(int handle) {
    if (handle < 0 || handle >= static_cast<int>(recordingFiles.size())) return nullptr;
    RecordingFile& file = recordingFiles[handle];
    return file.fd >= 0 ? &file : nullptr;
}

}  // namespace

int createBeside(const std::string& path, std::string& temporary, int& error) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    // Short enough for any file system's name limit, whatever `path` is.
    const std::string name = path.substr(folder.size()).substr(0, 160);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder;
        temporary += '.';
        temporary += name;
        temporary += ".pyoko-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    error = errno;
    temporary.clear();
    return -1;
}

int openFileToRead(const char* path, int& error) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        error = errno;
        if (fd >= 0) ::close(fd);
        return -1;
    }
    if (S_ISDIR(status.st_mode)) {
        ::close(fd);
        error = EISDIR;
        return -1;
    }
    return fd;
}

std::int64_t fileSize(int handle) {
    struct stat status {};
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return status.st_size;
}

long readFile(int handle, char* buffer, long size, int& error) {
    for (;;) {
        const ssize_t got = ::read(handle, buffer, static_cast<std::size_t>(size));
        if (got >= 0) return got;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

void closeFileToRead(int handle) { ::close(handle); }

int createRecordingFile(const char* path, bool replace, int& error) {
    RecordingFile file;
    file.path = path;
    file.replace = replace;
    struct stat status {};
    const bool exists = ::lstat(path, &status) == 0;
    // A link counts as what it leads to; one leading nowhere is replaced.
    if (exists && S_ISLNK(status.st_mode)) ::stat(path, &status);
    if (exists && S_ISDIR(status.st_mode)) {
        error = EISDIR;
        return -1;
    }
    if (exists && !replace) {
        error = EEXIST;
        return -1;
    }
    if (exists && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
        file.fd = ::open(path, O_WRONLY | O_CLOEXEC);
        if (file.fd < 0) error = errno;
    } else {
        file.fd = createBeside(file.path, file.temporary, error);
    }
    if (file.fd < 0) return -1;
    for (std::size_t handle = 0; handle < recordingFiles.size(); ++handle) {
        if (recordingFiles[handle].fd < 0) {
            recordingFiles[handle] = file;
            return static_cast<int>(handle);
        }
    }
    recordingFiles.push_back(file);
    return static_cast<int>(recordingFiles.size()) - 1;
}

int writeRecordingFile(int handle, const char* data, std::size_t size, std::int64_t offset) {
    const RecordingFile* file = recordingFile(handle);
    if (file == nullptr) return EBADF;
    while (size > 0) {
        const ssize_t written = ::pwrite(file->fd, data, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : EIO;
        data += written;
        offset += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int publishRecordingFile(int handle) {
    RecordingFile* file = recordingFile(handle);
    if (file == nullptr) return EBADF;
    if (file->temporary.empty()) return 0;
    const int failure =
        file->replace ? (std::rename(file->temporary.c_str(), file->path.c_str()) == 0 ? 0 : errno)
                      : renameNoReplace(file->temporary.c_str(), file->path.c_str());
    if (failure == 0) file->temporary.clear();
    return failure;
}

int closeRecordingFile(int handle) {
    RecordingFile* file = recordingFile(handle);
    if (file == nullptr) return EBADF;
    const int failure = ::close(file->fd) == 0 ? 0 : errno;
    if (!file->temporary.empty()) ::unlink(file->temporary.c_str());
    *file = RecordingFile{};
    return failure;
}

}  // namespace platform::posix
